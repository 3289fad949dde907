#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "platform/model/Value.h"
#include "platform/remoting/CallResponder.h"
#include "services/cheques/Cheques.h"
#include "services/deposito/Deposito.h"

class UserSession;

namespace platform::ui {
class NavigatorApplication;
}
namespace valueObjects {
class VOCheques;
}

// The open deposit of the signed-in user, owned by the application: the deposit's number, the number
// of the cheque being sent (counting it) and the running total of its saved cheques, and the send of
// one cheque (the deposit header created or updated, then the cheque with both pictures).
//
// The three numbers live in the parameter store under "nroSeqDeposito", "cantCheques" and "totMonto",
// and this is the only object that writes them; no screen keeps a copy. A send reads them when it
// starts and writes them only as the gateway's replies say: so a header always carries the cheques the
// gateway acknowledged plus the one being sent.
//
// One send at a time, and none once the session has ended. A failed send changes nothing the retry
// needs: the caller keeps the record and the pictures. A cheque whose call failed after it went out
// (the gateway may have stored it) is checked with validaCheque before it is sent again; when the bank
// has it, it is counted once and not sent again.
class OpenDeposit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenDeposit)

public:
    struct Counters
    {
        double nroSeqDeposito = 0; // 0: none open
        double cantCheques = 1;
        double totMonto = 0;
    };

    // One cheque to send: its cheque data (`datosCheque`, which names the deposit account and the
    // user), the filled record and the JPEG file of each side.
    struct Cheque
    {
        platform::model::Value datosCheque;
        std::shared_ptr<valueObjects::VOCheques> record;
        std::optional<QByteArray> front;
        std::optional<QByteArray> back;
    };

    // The cheque being typed, as the cheque-data screen shows it. It is kept here while its capture screen
    // is open, so that coming back from there without a saved cheque shows it again.
    struct Draft
    {
        QString cuenta;
        QString serial;
        QString monto; // as the field shows it
        QString dna;
        bool gerencia = false;
        QString ctaDeposito; // the deposit account chosen
    };

    // What the bank holds of the deposit once a cheque was saved in it.
    struct Receipt
    {
        double nroSeqDeposito = 0;
        double cheques = 0;
        double totMonto = 0;
    };

    enum class Outcome {
        Saved, // the gateway stored the cheque
        AlreadyOnFile, // a cheque whose earlier send was unclear was found on file, and counted once
        Failed, // nothing stored that a retry would repeat; the message says what failed
        Stopped, // the session ended while the send ran: nothing more was sent
    };

    // Messages of a send.
    static inline const QString falloInsertar = QStringLiteral("No pudo insertar Depósito. Error: ");
    static inline const QString falloActualizar = QStringLiteral("No pudo actualizar Depósito. Error: ");
    static inline const QString falloCheque = QStringLiteral("Error Guardando Cheque: ");
    static inline const QString sinNumero = QStringLiteral("la respuesta no trae el número del depósito");
    static inline const QString falloVerificar
        = QStringLiteral("No se pudo verificar el cheque en la Base de Datos. Intente de nuevo.");
    static inline const QString falloVerificarPorque
        = QStringLiteral("No se pudo verificar el cheque en la Base de Datos");
    // After a cheque call that may have reached the bank: the retry is safe, and the user is told why.
    static inline const QString verificaAntes
        = QStringLiteral(" Al reintentar, primero se verifica si el banco ya tiene el cheque.");
    static inline const QString yaEnElBanco
        = QStringLiteral("El banco ya tiene este cheque; se contó una sola vez. Serial: ");

    // What the user is told the bank holds: "Actualización Exitosa. Depósito 41: 2 cheques, total 120,50".
    [[nodiscard]] static QString recibido(const Receipt& receipt);

    // The application's open deposit, made on first use (the application owns it).
    static OpenDeposit& of(platform::ui::NavigatorApplication& application);
    ~OpenDeposit() override;

    // As the store holds them; a store that holds no number gives the start values.
    [[nodiscard]] Counters counters() const;
    // The next cheque opens a new deposit: 0, 1 and 0. A send under way then writes nothing more.
    void startNew();

    // Starts the send of the cheque; false, with nothing sent, while another send runs or once the
    // session has ended.
    bool send(Cheque cheque);
    [[nodiscard]] bool sending() const { return m_send != nullptr; }

    // What the screen the user comes back to should tell: set when a cheque was found on file.
    [[nodiscard]] std::optional<QString> takeNotice() { return std::exchange(m_notice, std::nullopt); }
    // The deposit as the bank holds it after the last saved cheque; none once taken, or after a new deposit.
    [[nodiscard]] std::optional<Receipt> takeReceipt() { return std::exchange(m_receipt, std::nullopt); }

    // The cheque handed to the capture screen; dropped by a saved cheque and by a new deposit.
    void keepDraft(Draft draft) { m_draft = std::move(draft); }
    [[nodiscard]] std::optional<Draft> takeDraft() { return std::exchange(m_draft, std::nullopt); }

    // The load identifier of a deposit header sent at a moment: the local date and time to the
    // millisecond, then the last four characters of the company and of the branch code, each padded
    // with zeros in front ("0000" for a code with no value).
    [[nodiscard]] static QString matrizCarga(const QDateTime& at, const QString& coEmprsa, const QString& coSucurs);

    platform::remoting::CallResponder guardaDepositoResult;
    platform::remoting::CallResponder actualizaEncabezadoResult;
    platform::remoting::CallResponder guardaChequeResult;
    platform::remoting::CallResponder validaChequeResult;

signals:
    // What is being sent, for the status line ("Guardando Depósito: 41").
    void progress(const QString& status);
    void finished(OpenDeposit::Outcome outcome, const QString& message);

private:
    OpenDeposit(platform::ui::NavigatorApplication& application, UserSession& session);

    struct Send;
    // A cheque whose call failed after it went out, by its account parts and serial.
    struct Unclear
    {
        QString key;
        double deposit = 0;
    };

    void sendHeader();
    void guardaDepositoResult_resultHandler(const platform::remoting::ResultEvent& event);
    void actualizaEncabezadoResult_resultHandler(const platform::remoting::ResultEvent& event);
    void sendCheque(double deposit);
    void guardaChequeResult_resultHandler(const platform::remoting::ResultEvent& event);
    void faultListener(const platform::remoting::FaultEvent& event);
    void validaChequeResult_resultHandler(const platform::remoting::ResultEvent& event);
    // The deposit number of a header reply with code 0; otherwise the send fails with the words given.
    std::optional<double> acceptedDeposit(const platform::model::Value& reply, const QString& fallo);
    // Both false, writing nothing, once a new deposit was started after the send began.
    bool store(const Counters& counters);
    bool count(double monto);
    void finish(Outcome outcome, const QString& message = {});

    UserSession& m_session;
    Cheques m_cheques;
    Deposito m_deposito;
    std::unique_ptr<Send> m_send;
    std::optional<Unclear> m_unclear;
    std::optional<QString> m_notice;
    std::optional<Receipt> m_receipt;
    std::optional<Draft> m_draft;
    quint64 m_deposit = 0; // counts the calls of startNew, so that a send started before one writes nothing after it
};
