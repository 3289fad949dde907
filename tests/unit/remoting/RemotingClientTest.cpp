/*
 * Drives a RemotingClient through a channel that stores each call instead of answering it, so a
 * test decides when, in which order and with what a call ends. A send puts the message and its
 * completion callback into a vector; the test runs that callback with an acknowledgement or a
 * fault, and the client passes it on as an event to the CallResponder that holds the token. The
 * tests give the token to the responder before they run the callback. The last part checks in
 * which order a RemoteObject subclass runs its initialisation steps.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "TestRecords.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/CallResponder.h"
#include "platform/remoting/RemoteObject.h"
#include "platform/remoting/StandardResultConverter.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::Value;
using platform::model::ValueObject;

namespace {

// Keeps the calls; the test answers them when and in the order it likes.
class FakeChannel final : public Channel
{
public:
    // Both halves of one exchange: what was sent, and the callback that ends it. A test may keep
    // the callback as long as it likes, even past the life of the client.
    struct Call
    {
        RemotingMessage message;
        Done done;
    };
    // The client takes ownership of the channel, so the calls live in a vector that the test
    // keeps. That vector must outlive the channel.
    explicit FakeChannel(std::vector<Call>* calls)
        : m_calls(calls)
    { }
    void call(RemotingMessage message, Done done) override
    {
        // Done is not run here, so no reply can arrive while send() is still on the stack.
        m_calls->push_back({std::move(message), std::move(done)});
    }

private:
    std::vector<Call>* m_calls;
};

// Builds a successful reply. Without a clientId the field stays unset, so only a test about the id
// has to name one.
AcknowledgeMessage ack(Value body, std::optional<QString> clientId = std::nullopt)
{
    AcknowledgeMessage a;
    a.body = std::move(body);
    a.clientId = std::move(clientId);
    return a;
}

class RemotingClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One operation for each form of declared result: a plain object, a Boolean, one record,
        // and a list whose elements are records.
        client.setOperations({
            {u"plain"_s, ResultType::object()},
            {u"flag"_s, ResultType::boolean()},
            {u"invoice"_s, ResultType::record(remotingtest::invoiceClass())},
            {u"lines"_s, ResultElementType {&remotingtest::lineClass()}},
        });
        client.setResultConverter(&StandardResultConverter::convert);
        client.setSource(u"Svc"_s);
        client.setDestination(u"Svc"_s);
        // With a channel given directly, these tests need no endpoint.
        client.setChannel(std::make_unique<FakeChannel>(&calls));
    }

    // Declared before the client, so it is destroyed after it: the client's channel points into
    // this vector.
    std::vector<FakeChannel::Call> calls;
    RemotingClient client;
};

TEST_F(RemotingClientTest, SendsTheCallAndDeliversTheConvertedReplyToTheResponder)
{
    CallResponder responder;
    std::vector<Value> heard;
    responder.onResult().subscribe([&](const ResultEvent& e) { heard.push_back(e.result); });

    responder.setToken(client.send(u"plain", {Value(u"a"_s), Value(2), Value::null()}));
    ASSERT_EQ(calls.size(), 1u);
    // A reference into the vector, good only until the next send makes it grow.
    const RemotingMessage& m = calls[0].message;
    EXPECT_EQ(m.operation, u"plain"_s);
    EXPECT_EQ(m.source, u"Svc"_s);
    EXPECT_EQ(m.destination, u"Svc"_s);
    // The explicit null takes a place of its own, so three arguments give three entries.
    ASSERT_EQ(m.body.size(), 3u);
    EXPECT_EQ(m.body[0].toText(), u"a"_s);
    EXPECT_FALSE(m.clientId.has_value());
    EXPECT_EQ(m.messageId.size(), 36);
    EXPECT_TRUE(heard.empty());

    auto reply = Value::object();
    reply.asObject()->insert(u"codigo"_s, 0);
    calls[0].done(ack(reply, u"CLIENT-1"_s));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(Value::same(heard[0], reply));
    EXPECT_TRUE(Value::same(responder.lastResult(), reply));
    EXPECT_TRUE(responder.token()->isComplete());

    // No responder gets this token; only the outgoing message matters here.
    client.send(u"plain");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].message.clientId, u"CLIENT-1"_s); // the id the gateway gave
}

// A new token does not push out the earlier ones. The calls are answered second, third, first, and
// the responder reports each of them as it arrives.
TEST_F(RemotingClientTest, EveryTokenOfAResponderIsAnsweredInArrivalOrder)
{
    CallResponder responder;
    std::vector<QString> order;
    responder.onResult().subscribe([&](const ResultEvent& e) { order.push_back(e.result.toText()); });
    // Results and faults go into one list, so their order among each other can be checked.
    responder.onFault().subscribe([&](const FaultEvent& e) { order.push_back(e.fault.faultCode); });

    const auto first = client.send(u"plain");
    responder.setToken(first);
    const auto second = client.send(u"plain");
    responder.setToken(second);
    const auto third = client.send(u"plain");
    responder.setToken(third);
    ASSERT_EQ(calls.size(), 3u);

    calls[1].done(ack(Value(u"second"_s)));
    calls[2].done(Fault {u"Server.Error"_s, u"boom"_s, {}, {}});
    calls[0].done(ack(Value(u"first"_s)));
    EXPECT_EQ(order, (std::vector<QString> {u"second"_s, u"Server.Error"_s, u"first"_s}));
    // The last result follows arrival, not sending: the first call was answered last. The token,
    // in contrast, is the one set last, although its call ended in a fault.
    EXPECT_EQ(responder.lastResult().toText(), u"first"_s);
    EXPECT_EQ(responder.token(), third);
}

// An error the client finds before anything reaches the channel is reported later, which leaves
// the caller time to hand the token to a responder. Two cases are tried: an operation that is not
// in the table, and a client with neither channel nor endpoint.
TEST_F(RemotingClientTest, FaultsOfTheClientItselfFollowOnTheEventLoop)
{
    CallResponder responder;
    std::vector<Fault> faults;
    responder.onFault().subscribe([&](const FaultEvent& e) { faults.push_back(e.fault); });
    responder.setToken(client.send(u"noSuchOperation"));
    EXPECT_TRUE(faults.empty()); // not inside send()
    // Delivers what has been posted so far and returns, so the test needs no running event loop.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::InvokeFailed));
    EXPECT_TRUE(calls.empty());

    RemotingClient noEndpoint;
    noEndpoint.setOperations({{u"plain"_s, ResultType::object()}});
    responder.setToken(noEndpoint.send(u"plain"));
    QCoreApplication::sendPostedEvents();
    // The responder and its subscription are used again, so the count goes on from one.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[1].faultCode, QString::fromUtf16(faultcodes::InvokeFailed));
}

// The inner block ends the responder while its call is still open. Running the stored callback
// afterwards must not reach it.
TEST_F(RemotingClientTest, AResponderDestroyedBeforeTheReplyHearsNothing)
{
    int heard = 0;
    {
        CallResponder responder;
        responder.onResult().subscribe([&](const ResultEvent&) { ++heard; });
        responder.setToken(client.send(u"plain"));
    }
    calls[0].done(ack(Value(1)));
    EXPECT_EQ(heard, 0);
}

TEST_F(RemotingClientTest, AReplyAfterTheClientIsGoneIsDropped)
{
    // Separate from the fixture's calls, and declared before the client because the client's
    // channel writes into it.
    std::vector<FakeChannel::Call> own;
    auto other = std::make_unique<RemotingClient>();
    other->setOperations({{u"plain"_s, ResultType::object()}});
    other->setChannel(std::make_unique<FakeChannel>(&own));
    CallResponder responder;
    int heard = 0;
    responder.onResult().subscribe([&](const ResultEvent&) { ++heard; });
    responder.setToken(other->send(u"plain"));
    // Destroys the client and its channel in the middle of a call. The callback survives, as it
    // was moved into the vector.
    other.reset();
    own[0].done(ack(Value(1)));
    EXPECT_EQ(heard, 0);
}

// Each step sends one operation and answers it at once through the newest stored call. Both lists
// grow over the whole test, so the last entry is the current result and the fault counts are
// running totals.
TEST_F(RemotingClientTest, TheStandardConverterGivesTheDeclaredTypes)
{
    CallResponder responder;
    std::vector<Value> results;
    std::vector<Fault> faults;
    responder.onResult().subscribe([&](const ResultEvent& e) { results.push_back(e.result); });
    responder.onFault().subscribe([&](const FaultEvent& e) { faults.push_back(e.fault); });

    // A list of plain objects becomes an observable list of typed records.
    auto line = std::make_shared<ValueObject>();
    line->insert(u"amount"_s, 12.5);
    line->insert(u"note"_s, u"n"_s);
    // The line class has no such field. The entry is dropped and the conversion still succeeds.
    line->insert(u"unknown"_s, u"ignored"_s);
    responder.setToken(client.send(u"lines"));
    calls.back().done(ack(Value::list({Value(line)})));
    ASSERT_EQ(results.size(), 1u);
    const auto list = results.back().asCollection();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const auto record = list->at(0).asRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(&record->recordClass(), &remotingtest::lineClass());
    // Positions follow the line class: 0 is amount, 1 is seq, 2 is note. No seq was sent, which
    // does not stop the conversion.
    EXPECT_EQ(record->fieldValue(0).toNumber(), 12.5);
    EXPECT_EQ(record->fieldValue(2).toText(), u"n"_s);

    // No list at all stays null, apart from an empty list.
    responder.setToken(client.send(u"lines"));
    calls.back().done(ack(Value::null()));
    EXPECT_TRUE(results.back().isNull());
    responder.setToken(client.send(u"lines"));
    calls.back().done(ack(Value::list({})));
    ASSERT_TRUE(results.back().asCollection());
    EXPECT_TRUE(results.back().asCollection()->empty());

    // A record that arrived typed is handed on as it is.
    const auto invoice = remotingtest::invoiceClass().create();
    responder.setToken(client.send(u"invoice"));
    calls.back().done(ack(Value(invoice)));
    EXPECT_TRUE(Value::same(results.back(), Value(invoice)));

    responder.setToken(client.send(u"flag"));
    calls.back().done(ack(Value(true)));
    EXPECT_TRUE(results.back().toBool());
    responder.setToken(client.send(u"flag"));
    calls.back().done(ack(Value(0)));
    // The number 0 is taken for a Boolean and comes out as a real false, not as the number it was.
    EXPECT_TRUE(results.back().isBool());
    EXPECT_FALSE(results.back().toBool());

    // What cannot take the declared form is a fault, not a wrong result.
    responder.setToken(client.send(u"flag"));
    calls.back().done(ack(Value::object()));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].faultCode, QString::fromUtf16(faultcodes::ResultConversion));
    auto badInvoice = std::make_shared<ValueObject>();
    // The field is declared as a collection, so a text in it makes the whole record fail.
    badInvoice->insert(u"lines"_s, u"not a list"_s);
    responder.setToken(client.send(u"invoice"));
    calls.back().done(ack(Value(badInvoice)));
    EXPECT_EQ(faults.size(), 2u);
}

// Sets up its client in the constructor but leaves the call of initializeService() to the derived
// class. Each step adds its name to the list, which shows the order they ran in.
class Proxy : public RemoteObject
{
public:
    Proxy()
    {
        client().setOperations({{u"plain"_s, ResultType::object()}});
        client().setEndpoint(u"http://127.0.0.1/Trunel/gateway.php"_s);
    }
    std::vector<QString> steps;

protected:
    void preInitializeService() override
    {
        steps.push_back(u"base"_s);
        setDestination(u"Svc"_s);
    }
    void initialize() override { steps.push_back(u"init"_s); }
};

class PublicProxy final : public Proxy
{
public:
    // Called from the most derived constructor, because a virtual call made while Proxy is still
    // being constructed would not reach the override below.
    PublicProxy() { initializeService(); }

protected:
    void preInitializeService() override
    {
        // The base step sets the destination, so an override that left it out would lose it.
        Proxy::preInitializeService();
        steps.push_back(u"endpoint"_s);
        // Replaces the endpoint that Proxy's constructor gave the client.
        client().setEndpoint(u"https://gateway.example/Kestra/gateway.php"_s);
    }
};

TEST(RemoteObjectTest, InitialisationRunsTheProxysStepOnceThenTheBasesOwn)
{
    PublicProxy proxy;
    EXPECT_EQ(proxy.steps, (std::vector<QString> {u"base"_s, u"endpoint"_s, u"init"_s}));
    EXPECT_EQ(proxy.destination(), u"Svc"_s);
    // The destination set on the proxy has also reached its client, which is where outgoing
    // messages take it from.
    EXPECT_EQ(proxy.client().destination(), u"Svc"_s);
    EXPECT_EQ(proxy.client().endpoint(), u"https://gateway.example/Kestra/gateway.php"_s);
    EXPECT_TRUE(proxy.isInitialized());
}

} // namespace
