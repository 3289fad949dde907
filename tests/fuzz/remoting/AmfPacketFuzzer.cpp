/*
 * Drives the packet decoder with arbitrary bytes and passes what it decodes on to the message
 * readers and the encoder. Before the first input is decoded, three record classes go into the
 * process-wide alias registry, so that objects named after them in the input can become records. A
 * packet that fails to decode ends the run quietly; a decoded one has its message bodies read as
 * four message types and is then encoded whole. The results are thrown away, so a run fails only
 * by crashing, hanging or tripping a sanitizer.
 */
#include <cstddef>
#include <cstdint>

#include <QByteArrayView>

#include "platform/model/RecordArena.h"
#include "platform/model/RecordBase.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/CommandMessage.h"
#include "platform/remoting/ErrorMessage.h"
#include "platform/remoting/RemotingMessage.h"

using namespace platform;

namespace {

std::shared_ptr<model::RecordBase> make(const model::RecordClass& cls)
{
    return std::make_shared<model::RecordBase>(cls);
}

// Record classes of every field kind, so that typed objects in the input become records.
const model::RecordClass& branchClass()
{
    static const model::RecordClass cls = [] {
        model::RecordClass c;
        c.alias = QStringLiteral("VOSucursal");
        for (const char* name :
            {"in_tipo_captra", "co_usuar", "in_relacn_cheq", "co_sucurs", "fe_regist_usuar", "nb_sucurs",
                "fe_creacn_sucurs", "tx_escaner", "co_emprsa", "in_aprobc_automt", "co_escaner", "nu_rif_sucurs"})
            c.fields.push_back({QString::fromLatin1(name), model::FieldKind::Text});
        c.fields.push_back({QStringLiteral("resultado"), model::FieldKind::Untyped});
        // The closures call branchClass() again instead of capturing c, which is a local of the
        // initialiser. They must not run before that initialiser has returned, since re-entering a
        // static's initialisation is undefined.
        c.create = [] { return make(branchClass()); };
        // Branches are made in the decoder's arena, as the app's records are.
        c.createIn = [](model::RecordArena& arena) {
            return std::shared_ptr<model::RecordBase>(arena.make<model::RecordBase>(branchClass()));
        };
        return c;
    }();
    return cls;
}

const model::RecordClass& relationClass()
{
    static const model::RecordClass cls {QStringLiteral("VORelacionCheque"),
        {{QStringLiteral("mo_monto_relacn"), model::FieldKind::Number},
            {QStringLiteral("nu_seq_cheq"), model::FieldKind::Number},
            {QStringLiteral("co_client_relacn"), model::FieldKind::Text}},
        [] { return make(relationClass()); }};
    return cls;
}

const model::RecordClass& chequeClass()
{
    static const model::RecordClass cls {QStringLiteral("VOCheques"),
        {{QStringLiteral("nu_seq_cheq"), model::FieldKind::Number},
            {QStringLiteral("usuario"), model::FieldKind::Untyped},
            {QStringLiteral("relacion"), model::FieldKind::Collection},
            {QStringLiteral("co_banco"), model::FieldKind::Text}},
        [] { return make(chequeClass()); }};
    return cls;
}

bool registerClasses()
{
    auto& registry = remoting::ClassAliasRegistry::instance();
    // The registry is given the addresses of function-local statics, which stay valid until the
    // process exits.
    for (const model::RecordClass* cls : {&branchClass(), &relationClass(), &chequeClass()})
        registry.registerClassAlias(cls->alias, cls);
    return true;
}

} // namespace

// The packet decoder over any input, then what the client and the gateway read of it, then the
// encoder over whatever was decoded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Initialising a static runs the registration once per process, on the first input, and later
    // inputs reuse it.
    static const bool registered = registerClasses();
    (void)registered;
    remoting::DecodeLimits limits;
    limits.maxPacketBytes = 1u << 20;
    auto packet = remoting::AmfPacketCodec::decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), limits);
    if (!packet)
        return 0;
    for (const auto& message : packet->messages) {
        model::Value body = message.body;
        // A body that is a non-empty list is replaced by its first element, so [x, y] is read as
        // x; an empty list goes to the readers as it is.
        if (const auto list = body.asList(); list && !list->empty())
            body = list->front();
        (void)remoting::AcknowledgeMessage::fromValue(body);
        (void)remoting::ErrorMessage::fromValue(body);
        (void)remoting::RemotingMessage::fromValue(body);
        (void)remoting::CommandMessage::fromValue(body);
    }
    (void)remoting::AmfPacketCodec::encode(*packet);
    return 0;
}
