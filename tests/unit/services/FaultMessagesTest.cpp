#include <gtest/gtest.h>

#include "platform/remoting/Fault.h"
#include "services/FaultMessages.h"

using namespace Qt::StringLiterals;
using platform::remoting::Fault;
namespace codes = platform::remoting::faultcodes;

namespace {

struct FaultCase
{
    const char* name;
    QString code;
    QString text; // as the layer that raised it wrote it
    bool mayHaveArrived;
    FaultKind kind;
    const char16_t* message;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultMessageTest : public ::testing::TestWithParam<FaultCase>
{ };

// The user reads one Spanish sentence per kind of failure, never the layer's own words, and hears when
// the bank may have the call.
TEST_P(FaultMessageTest, IsTheKindsSpanishSentence)
{
    const FaultCase& c = GetParam();
    Fault fault {c.code, c.text, u"https://127.0.0.1:1/Kestra/gateway.php: detail"_s, {}, c.mayHaveArrived};
    EXPECT_EQ(faultKind(fault), c.kind);
    const QString message = faultMessage(fault);
    EXPECT_EQ(message, QString::fromUtf16(c.message));
    EXPECT_FALSE(message.contains(c.text)) << "the technical text goes to the log only";
}

const QString kLost = u"The connection to the server was lost; the server may have received the call"_s;

INSTANTIATE_TEST_SUITE_P(Cases, FaultMessageTest,
    ::testing::Values(
        FaultCase {"refused_connect", QString::fromUtf16(codes::ConnectFailed), u"Could not connect to the server"_s,
            false, FaultKind::NoConnection, u"No hay conexión con el banco. Revise la red e intente de nuevo."},
        FaultCase {"lost_before_the_request_went_out", QString::fromUtf16(codes::ConnectFailed),
            u"The connection to the server was lost"_s, false, FaultKind::NoConnection,
            u"No hay conexión con el banco. Revise la red e intente de nuevo."},
        FaultCase {"lost_after_the_request_went_out", QString::fromUtf16(codes::ConnectFailed), kLost, true,
            FaultKind::ConnectionLost,
            u"Se perdió la conexión con el banco. Es posible que el banco la haya recibido."},
        FaultCase {"timed_out", QString::fromUtf16(codes::RequestTimeout), u"The request timed out"_s, true,
            FaultKind::TimedOut, u"El banco no respondió a tiempo. Es posible que el banco la haya recibido."},
        FaultCase {"unreadable", QString::fromUtf16(codes::MalformedReply), u"The reply could not be read"_s, true,
            FaultKind::UnreadableReply,
            u"No se pudo leer la respuesta del banco. Es posible que el banco la haya recibido."},
        FaultCase {"not_the_declared_type", QString::fromUtf16(codes::ResultConversion), u"Expected a list"_s, false,
            FaultKind::UnreadableReply, u"No se pudo leer la respuesta del banco."},
        FaultCase {"certificate_refused", QString::fromUtf16(codes::SecurityError),
            u"The server's certificate was refused"_s, false, FaultKind::CertificateRefused,
            u"No se pudo verificar la identidad del servidor del banco; por seguridad no se envió nada."},
        FaultCase {"http_500", QString::fromUtf16(codes::CallFailed), u"HTTP status 500"_s, true,
            FaultKind::ServerError, u"El servidor del banco tuvo un error. Es posible que el banco la haya recibido."},
        FaultCase {"http_404", QString::fromUtf16(codes::CallFailed), u"HTTP status 404"_s, false,
            FaultKind::ServerError, u"El servidor del banco tuvo un error."},
        FaultCase {"gateway_fault", u"Server.Processing"_s, u"java.sql.SQLException: pool exhausted"_s, false,
            FaultKind::ServerError, u"El servidor del banco tuvo un error."},
        FaultCase {"no_endpoint", QString::fromUtf16(codes::InvokeFailed), u"No endpoint set"_s, false,
            FaultKind::NotSent, u"La aplicación no pudo enviar la solicitud."},
        FaultCase {"no_network_module", QString::fromUtf16(codes::NetworkUnavailable),
            u"The network module could not be loaded"_s, false, FaultKind::AppIncomplete,
            u"La aplicación no puede conectarse: falta su componente de red. Reinstale la aplicación."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultMessageWordsTest, FollowWhatFailed)
{
    const Fault fault {QString::fromUtf16(codes::RequestTimeout), u"The request timed out"_s, {}, {}, false};
    EXPECT_EQ(
        faultMessage(u"Error cargando Sucursal", fault), u"Error cargando Sucursal. El banco no respondió a tiempo."_s);
    EXPECT_EQ(
        faultMessage(u"Error Guardando Cheque: ", fault), u"Error Guardando Cheque: El banco no respondió a tiempo."_s);
}

} // namespace
