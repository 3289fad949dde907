#pragma once

#include <QString>

#include "platform/remoting/RemotingClient.h"

namespace platform::remoting {

// The base of a service proxy: it owns one remoting client, holds the service's destination, and
// runs the proxy's initialisation once the proxy is fully built.
//
// How a proxy uses it:
//
//     class Super_Cheques : public platform::remoting::RemoteObject {
//     public:
//         Super_Cheques()
//         {
//             VOCheques::_initRemoteClassAlias();
//             client().setOperations({
//                 {u"getCheque"_s, ResultElementType{&VOCheques::recordType()}}, // a list of VOCheques
//                 {u"guardaCheque"_s, ResultType::object()},                      // read by key
//                 {u"validaCheque"_s, ResultType::boolean()},
//                 // ...
//             });
//             client().setResultConverter(&StandardResultConverter::convert);
//             client().setSource(u"Cheques"_s);
//             client().setEndpoint(u"http://localhost/Trunel/gateway.php"_s);
//         }
//         AsyncTokenPtr guardaCheque(const Value& cheque, const Value& front, const Value& back, const QString& t)
//         {
//             return client().send(u"guardaCheque"_s, {cheque, front, back, t});
//         }
//     protected:
//         void preInitializeService() override { setDestination(u"Cheques"_s); }
//     };
//
//     class Cheques final : public Super_Cheques {
//     public:
//         Cheques() { initializeService(); } // runs the override below, then the base's own step
//     protected:
//         void preInitializeService() override
//         {
//             Super_Cheques::preInitializeService();
//             client().setEndpoint(Trunel::ENDPOINT);
//         }
//     };
//
// C++ runs no override of a class whose constructor has not started yet, so the most derived
// constructor calls initializeService(). A screen then calls
//     guardaChequeResult.setToken(cheques.guardaCheque(...));
// and handles guardaChequeResult.onResult() / onFault().
class RemoteObject
{
public:
    virtual ~RemoteObject();
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;

    [[nodiscard]] const QString& destination() const { return m_client.destination(); }
    // Sets the destination of the client's messages.
    void setDestination(QString destination) { m_client.setDestination(std::move(destination)); }

    [[nodiscard]] RemotingClient& client() { return m_client; }
    [[nodiscard]] const RemotingClient& client() const { return m_client; }

    [[nodiscard]] bool isInitialized() const { return m_initialized; }

protected:
    RemoteObject();

    // The proxy's step: destination and endpoint. Runs once, from initializeService().
    virtual void preInitializeService() { }
    // The base's own step, after the proxy's.
    virtual void initialize() { }

    // Runs preInitializeService() and then initialize(), once; later calls do nothing.
    void initializeService();

private:
    RemotingClient m_client;
    bool m_initialized = false;
};

} // namespace platform::remoting
