#include <thread>

#include <gtest/gtest.h>

#include "AmfTestSupport.h"
#include "platform/model/ObservableList.h"
#include "platform/remoting/AcknowledgeMessage.h"
#include "platform/remoting/AmfPacketCodec.h"
#include "platform/remoting/ClassAliasRegistry.h"
#include "platform/remoting/RemotingMessage.h"
#include "valueObjects/VOCheques.h"
#include "valueObjects/VORelacionCheque.h"
#include "valueObjects/VOSucursal.h"

using namespace Qt::StringLiterals;
using namespace platform::remoting;
using platform::model::ObservableList;
using platform::model::Value;
using remotingtest::deepEqual;
using remotingtest::Hand;
using valueObjects::VOCheques;
using valueObjects::VORelacionCheque;
using valueObjects::VOSucursal;

namespace {

// Whole packets laid out by hand from the AMF 0 and AMF 3 documents, to hold our encoder and
// decoder to the format rather than to each other.
class KnownAnswerPacketTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ties wire names such as "VOCheques" to their record classes, which both writing the
        // class names and reading typed records depend on.
        VOCheques::_initRemoteClassAlias(); // and the relation record with it
        VOSucursal::_initRemoteClassAlias();
    }

    static std::shared_ptr<VORelacionCheque> relation(
        double amount, const QString& client, const QString& invoice, const QString& sequence)
    {
        auto r = VORelacionCheque::create();
        r->set_mo_monto_relacn(amount);
        r->set_co_client_relacn(client);
        r->set_tx_factura_relacn(invoice);
        r->set_nu_consct_relacn(sequence);
        return r;
    }

    // Input of the encoding test and expected value of the decoding test. Members not set here
    // still appear on the wire, mostly as null, because a sealed class writes all its members.
    static RemotingMessage guardaCheque()
    {
        auto cheque = VOCheques::create();
        cheque->set_mo_cheq(1500.75);
        cheque->set_tx_serial_disco(u"02:00:00:00:00:00"_s);
        cheque->set_nu_serial_cheq(u"00012345"_s);
        cheque->set_nu_dig_ctrl_cta_cheq(u"57"_s);
        cheque->set_tx_tipo_cheq(u"Cheque de gerencia — ñandú"_s);
        cheque->set_nu_cta_cheq(u"0123456789"_s);
        // Both relations name the same client, so that the second has to refer back to the string.
        // The amounts differ in kind: 250.5 needs a double, while 99 fits the integer form.
        cheque->set_relacion(Value(ObservableList::create({Value(relation(250.5, u"Núñez"_s, u"F-001"_s, u"1"_s)),
            Value(relation(99, u"Núñez"_s, u"F-002"_s, u"2"_s))})));
        cheque->set_co_banco(u"0457"_s);
        cheque->set_co_ofic_cta_cheq(u"0001"_s);
        cheque->set_nu_seq_depost(4711);

        RemotingMessage message;
        message.source = u"Cheques"_s;
        message.operation = u"guardaCheque"_s;
        message.destination = u"Cheques"_s;
        message.messageId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
        message.headers.insert(u"DSEndpoint"_s, Value::null());
        message.headers.insert(u"DSId"_s, u"A1B2C3D4-0000-1111-2222-333344445555"_s);
        // The two pictures have equal length and differ in one byte, so a swap would be noticed.
        message.body = {Value(cheque), Value::bytes(QByteArray::fromHex("FFD8FFE0FFD9")),
            Value::bytes(QByteArray::fromHex("FFD8FFDBFFD9")), Value(u""_s)};
        return message;
    }

    // The AMF3 body of the request: the remoting message inside the AMF0 argument array.
    // Object table: 0 message, 1 arguments, 2 cheque, 3 collection, 4 its array, 5 and 6 the
    // relations, 7 and 8 the pictures, 9 the headers. Traits: 0 message, 1 cheque, 2 collection,
    // 3 relation, 4 the anonymous headers object.
    static QByteArray requestBody()
    {
        // b() appends raw bytes and s() a string with its length in front. Most numbers after a
        // marker are variable-length integers, seven bits to a byte, whose low bits are flags: low
        // bit 1 means the item follows, 0 means the rest is an index into a table.
        Hand h;
        h.b({0x0A, 0x00, 0x00, 0x00, 0x01, 0x11}); // AMF0 strict array of one, switch to AMF3
        // 0x81 0x13 is 1 * 128 + 19 = 147 = (9 << 4) | 3: nine members, with object and traits
        // both given in place. The values must follow in the order in which the members are named.
        h.b({0x0A, 0x81, 0x13}).s("flex.messaging.messages.RemotingMessage"); // 9 sealed members; string 0
        h.s("source").s("operation").s("body").s("clientId").s("destination").s("headers").s("messageId");
        h.s("timestamp").s("timeToLive"); // strings 1 to 9
        h.b({0x06}).s("Cheques"); // string 10
        h.b({0x06}).s("guardaCheque"); // string 11
        // 0x09 is the array marker and then (4 << 1) | 1, four elements. The 0x01 is the empty
        // name that ends the keyed part before the elements begin.
        h.b({0x09, 0x09, 0x01}); // the four arguments
        // 4 * 128 + 3 = 515 = (32 << 4) | 3.
        h.b({0x0A, 0x84, 0x03}).s("VOCheques"); // 32 sealed members; string 12
        // The order of these names fixes the order of the values below. Each new name takes the
        // next place in the string table.
        for (const char* field : {"st_compsc_cheq", "nu_seq_cheq", "nu_relacn_cheq", "usuario", "st_cheq", "deposito",
                 "mo_cheq", "tx_devolc_cheq", "st_conclc_cheq", "co_modelo_movil", "nu_cmc7_orignl", "co_escaner",
                 "resultado", "st_captra_cheq", "tx_serial_disco", "fe_depost_cheq", "in_origen_captra",
                 "nu_serial_cheq", "nu_dig_ctrl_cta_cheq", "tx_tipo_cheq", "tx_dna_cheq", "nu_cta_cheq",
                 "st_entrga_cheq", "relacion", "co_banco", "co_motivo_rechzo", "nu_depost_cheq", "fe_digitl_cheq",
                 "co_ofic_cta_cheq", "tx_motivo_rechzo", "nu_seq_depost", "co_devolc_cheq"})
            h.s(field); // strings 13 to 44; nu_seq_cheq is 14
        // The only value here that is not null is nu_seq_cheq, an integer 0 written as 0x04 0x00.
        h.b({0x01, 0x04, 0x00, 0x01, 0x01, 0x01, 0x01}); // st_compsc_cheq to deposito
        h.b({0x05, 0x40, 0x97, 0x73, 0, 0, 0, 0, 0}); // mo_cheq 1500.75
        h.b({0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01}); // tx_devolc_cheq to st_captra_cheq
        h.b({0x06}).s("02:00:00:00:00:00"); // tx_serial_disco
        h.b({0x01, 0x01}); // fe_depost_cheq, in_origen_captra
        h.b({0x06}).s("00012345"); // nu_serial_cheq
        h.b({0x06}).s("57"); // nu_dig_ctrl_cta_cheq
        // The length counts bytes, not characters: the text has 26 characters, but the dash takes
        // three bytes and ñ and ú two each.
        h.b({0x06}).s("Cheque de gerencia — ñandú"); // tx_tipo_cheq, 30 bytes of UTF-8
        h.b({0x01}); // tx_dna_cheq
        h.b({0x06}).s("0123456789"); // nu_cta_cheq
        h.b({0x01}); // st_entrga_cheq
        // 0x07 marks a class that writes its own content. No member names follow, just the one
        // value it writes, the array of relations.
        h.b({0x0A, 0x07}).s("flex.messaging.io.ArrayCollection"); // relacion
        h.b({0x09, 0x05, 0x01});
        h.b({0x0A, 0x53}).s("VORelacionCheque"); // 5 sealed members
        // The second member is called nu_seq_cheq, a name the cheque already defined as string 14,
        // so it is written as a reference: 14 << 1 = 0x1C.
        h.s("mo_monto_relacn").b({0x1C}).s("co_client_relacn").s("tx_factura_relacn").s("nu_consct_relacn");
        h.b({0x05, 0x40, 0x6F, 0x50, 0, 0, 0, 0, 0}); // 250.5
        h.b({0x04, 0x00});
        h.b({0x06}).s("Núñez");
        h.b({0x06}).s("F-001");
        h.b({0x06}).s("1");
        // 0x0D = (3 << 2) | 1: a new object with the traits at index 3, so neither class name nor
        // member names are repeated.
        h.b({0x0A, 0x0D}); // the second relation: traits 3
        // 99 is set as a double but has no fraction, so it goes out as an integer, 0x63. The 0
        // after it is nu_seq_cheq.
        h.b({0x04, 0x63, 0x04, 0x00}); // 99, 0
        // 56 << 1 = 112 = 0x70. Strings 45 to 49 are the cheque's texts, 50 and 51 the two class
        // names and 52 to 55 the relation's new member names, which makes the client's name number
        // 56.
        h.b({0x06, 0x70}); // "Núñez" again: string 56
        h.b({0x06}).s("F-002");
        h.b({0x06}).s("2");
        h.b({0x06}).s("0457"); // co_banco
        h.b({0x01, 0x01, 0x01}); // co_motivo_rechzo to fe_digitl_cheq
        h.b({0x06}).s("0001"); // co_ofic_cta_cheq
        h.b({0x01}); // tx_motivo_rechzo
        // 4711 = 36 * 128 + 103: the first byte is 36 with the continuation bit, 0xA4, and the
        // second is 103, 0x67.
        h.b({0x04, 0xA4, 0x67}); // nu_seq_depost 4711
        h.b({0x01}); // co_devolc_cheq
        // The length is (6 << 1) | 1 = 0x0D, for six bytes.
        h.b({0x0C, 0x0D, 0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xD9}); // the front picture
        h.b({0x0C, 0x0D, 0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xD9}); // the back picture
        // The empty string is written in place and takes no number in the string table.
        h.b({0x06, 0x01}); // ""
        h.b({0x01}); // clientId
        // 10 << 1 = 20 = 0x14.
        h.b({0x06, 0x14}); // destination: "Cheques" again
        // 0x0B stands for a dynamic object without sealed members and the 0x01 after it for an
        // empty class name. Name and value pairs follow until an empty name, the 0x01 that closes
        // the next line.
        h.b({0x0A, 0x0B, 0x01}).s("DSEndpoint").b({0x01}).s("DSId");
        h.b({0x06}).s("A1B2C3D4-0000-1111-2222-333344445555").b({0x01});
        h.b({0x06}).s("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        h.b({0x04, 0x00, 0x04, 0x00}); // timestamp, timeToLive
        return h;
    }

    static QByteArray packet(const char* target, const char* response, const QByteArray& body)
    {
        // The six bytes are version 3, no headers and one message. The body length is taken from
        // the body itself, so a change to the layouts above needs no change here.
        return Hand().b({0x00, 0x03, 0x00, 0x00, 0x00, 0x01}).t(target).t(response).u32(body.size()).raw(body);
    }
};

TEST_F(KnownAnswerPacketTest, TheChequeSaveRequestIsWrittenAsLaidOutByHand)
{
    AmfPacket request;
    // The list around the message is the argument array, which appears in requestBody() as the
    // AMF0 strict array of one.
    request.messages.push_back({u"null"_s, u"/1"_s, Value::list({guardaCheque().toValue()})});
    const QByteArray expected = packet("null", "/1", requestBody());
    const auto encoded = AmfPacketCodec::encode(request);
    ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
    EXPECT_TRUE(remotingtest::sameBytes(*encoded, expected));
}

TEST_F(KnownAnswerPacketTest, TheChequeSaveRequestIsReadBackTyped)
{
    const auto decoded = AmfPacketCodec::decode(packet("null", "/1", requestBody()));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    ASSERT_EQ(decoded->messages.size(), 1u);
    EXPECT_EQ(decoded->messages[0].targetUri, u"null"_s);
    EXPECT_EQ(decoded->messages[0].responseUri, u"/1"_s);
    const auto arguments = decoded->messages[0].body.asList();
    ASSERT_TRUE(arguments && arguments->size() == 1);
    auto message = RemotingMessage::fromValue(arguments->front());
    ASSERT_TRUE(message.ok()) << message.error().toStdString();
    EXPECT_EQ(message->operation, u"guardaCheque"_s);
    EXPECT_EQ(message->source, u"Cheques"_s);
    EXPECT_EQ(message->destination, u"Cheques"_s);
    EXPECT_EQ(message->headers.value(u"DSId").toText(), u"A1B2C3D4-0000-1111-2222-333344445555"_s);
    ASSERT_EQ(message->body.size(), 4u);

    const auto cheque = message->body[0].asRecordOf<VOCheques>();
    ASSERT_TRUE(cheque);
    EXPECT_EQ(cheque->mo_cheq(), 1500.75);
    EXPECT_EQ(cheque->nu_seq_depost(), 4711);
    EXPECT_EQ(cheque->tx_tipo_cheq(), u"Cheque de gerencia — ñandú"_s);
    EXPECT_EQ(cheque->co_banco(), u"0457"_s);
    // Null on the wire has to come back as an absent value, not as an empty string.
    EXPECT_FALSE(cheque->st_cheq().has_value());
    ASSERT_TRUE(cheque->relacion());
    ASSERT_EQ(cheque->relacion()->size(), 2u);
    const auto second = cheque->relacion()->at(1).asRecordOf<VORelacionCheque>();
    ASSERT_TRUE(second);
    // Arrived as an integer and must still fill the member that was set from a double.
    EXPECT_EQ(second->mo_monto_relacn(), 99);
    EXPECT_EQ(second->co_client_relacn(), u"Núñez"_s);
    EXPECT_EQ(second->tx_factura_relacn(), u"F-002"_s);
    EXPECT_EQ(*message->body[1].asBytes(), QByteArray::fromHex("FFD8FFE0FFD9"));
    EXPECT_EQ(*message->body[2].asBytes(), QByteArray::fromHex("FFD8FFDBFFD9"));
    // Covers the members not checked one by one above, which are there to show quickly what went
    // wrong.
    EXPECT_TRUE(deepEqual(message->toValue(), guardaCheque().toValue()));
}

// The reply of a branch list: an acknowledgement whose body is a collection of two branches, the
// second by trait reference and with strings the first one defined.
class KnownAnswerReplyTest : public KnownAnswerPacketTest
{
protected:
    static std::shared_ptr<VOSucursal> branch(const QString& code, const QString& name, const QString& automatic)
    {
        auto b = VOSucursal::create();
        b->set_in_tipo_captra(u"A"_s);
        b->set_co_sucurs(code);
        b->set_nb_sucurs(name);
        // The same for every branch, like the "A" above, which gives the second record strings to
        // refer back to.
        b->set_co_emprsa(u"J-30123456-7"_s);
        b->set_in_aprobc_automt(automatic);
        return b;
    }

    // 600 branches of the town: several blocks of records and of texts.
    static QByteArray longReply(const QString& town)
    {
        platform::model::ValueList sent;
        for (int i = 0; i < 600; ++i)
            sent.emplace_back(branch(u"%1"_s.arg(i, 4, 10, QChar(u'0')), u"Sucursal Número %1 – %2"_s.arg(i).arg(town),
                i % 2 ? u"S"_s : u"N"_s));
        AcknowledgeMessage ack;
        ack.body = Value(ObservableList::create(std::move(sent)));
        AmfPacket out;
        out.messages.push_back({u"/1/onResult"_s, u""_s, ack.toValue()});
        const auto bytes = AmfPacketCodec::encode(out);
        return bytes.ok() ? *bytes : QByteArray();
    }

    static std::shared_ptr<ObservableList> branches(const auto& decoded) // of AmfPacketCodec::decode
    {
        if (!decoded.ok() || decoded->messages.empty())
            return nullptr;
        const auto ack = AcknowledgeMessage::fromValue(decoded->messages.at(0).body);
        return ack.ok() ? ack->body.asCollection() : nullptr;
    }

    static AcknowledgeMessage reply()
    {
        AcknowledgeMessage ack;
        ack.correlationId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;
        ack.body = Value(ObservableList::create({Value(branch(u"0001"_s, u"Sucursal Centro"_s, u"S"_s)),
            Value(branch(u"0002"_s, u"Sucursal Maracaibo"_s, u"N"_s))}));
        ack.clientId = u"C-1"_s;
        ack.messageId = u"M-2"_s;
        return ack;
    }

    static QByteArray replyBody()
    {
        Hand h;
        // Switches to AMF3 directly: a reply carries the message itself, without the argument
        // array that a request puts around it.
        h.b({0x11});
        // 1 * 128 + 3 = 131 = (8 << 4) | 3.
        h.b({0x0A, 0x81, 0x03}).s("flex.messaging.messages.AcknowledgeMessage"); // 8 sealed; string 0
        h.s("correlationId").s("body").s("clientId").s("destination").s("headers").s("messageId");
        h.s("timestamp").s("timeToLive"); // strings 1 to 8
        h.b({0x06}).s("6F9619FF-8B86-D011-B42D-00C04FC964FF"); // string 9
        h.b({0x0A, 0x07}).s("flex.messaging.io.ArrayCollection"); // object 1, traits 1; string 10
        h.b({0x09, 0x05, 0x01}); // object 2
        // 1 * 128 + 0x53 = 211 = (13 << 4) | 3. The class name becomes string 11.
        h.b({0x0A, 0x81, 0x53}).s("VOSucursal"); // object 3, traits 2, 13 sealed
        for (const char* field : {"in_tipo_captra", "co_usuar", "in_relacn_cheq", "co_sucurs", "fe_regist_usuar",
                 "nb_sucurs", "fe_creacn_sucurs", "tx_escaner", "co_emprsa", "in_aprobc_automt", "co_escaner",
                 "nu_rif_sucurs", "resultado"})
            h.s(field); // strings 12 to 24
        h.b({0x06}).s("A").b({0x01, 0x01}); // "A" is string 25
        h.b({0x06}).s("0001").b({0x01}); // string 26
        h.b({0x06}).s("Sucursal Centro").b({0x01, 0x01}); // string 27
        h.b({0x06}).s("J-30123456-7"); // string 28
        h.b({0x06}).s("S").b({0x01, 0x01, 0x01}); // string 29
        // (2 << 2) | 1 = 0x09.
        h.b({0x0A, 0x09}); // object 4: traits 2
        // 25 << 1 = 0x32; in the same way string 28 below becomes 0x38. The nulls after it are
        // co_usuar and in_relacn_cheq.
        h.b({0x06, 0x32, 0x01, 0x01}); // "A": string 25
        h.b({0x06}).s("0002").b({0x01});
        h.b({0x06}).s("Sucursal Maracaibo").b({0x01, 0x01});
        h.b({0x06, 0x38}); // "J-30123456-7": string 28
        h.b({0x06}).s("N").b({0x01, 0x01, 0x01});
        h.b({0x06}).s("C-1"); // clientId
        h.b({0x06, 0x01}); // destination ""
        // The empty class name is followed at once by the empty name that ends the pairs.
        h.b({0x0A, 0x0B, 0x01, 0x01}); // headers: none
        h.b({0x06}).s("M-2");
        h.b({0x04, 0x00, 0x04, 0x00});
        return h;
    }
};

TEST_F(KnownAnswerReplyTest, TheBranchListReplyIsWrittenAsLaidOutByHand)
{
    AmfPacket packetOut;
    packetOut.messages.push_back({u"/1/onResult"_s, u""_s, reply().toValue()});
    const auto encoded = AmfPacketCodec::encode(packetOut);
    ASSERT_TRUE(encoded.ok()) << encoded.error().toStdString();
    EXPECT_TRUE(remotingtest::sameBytes(*encoded, packet("/1/onResult", "", replyBody())));
}

TEST_F(KnownAnswerReplyTest, TheBranchListReplyIsReadBackAsTypedRecords)
{
    const auto decoded = AmfPacketCodec::decode(packet("/1/onResult", "", replyBody()));
    ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
    // The body is the acknowledgement itself, so no list has to be opened first as in the request
    // test.
    auto ack = AcknowledgeMessage::fromValue(decoded->messages.at(0).body);
    ASSERT_TRUE(ack.ok()) << ack.error().toStdString();
    EXPECT_EQ(ack->correlationId, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
    EXPECT_EQ(ack->clientId, u"C-1"_s);
    const auto list = ack->body.asCollection();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const auto first = list->at(0).asRecordOf<VOSucursal>();
    const auto second = list->at(1).asRecordOf<VOSucursal>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->co_sucurs(), u"0001"_s);
    EXPECT_EQ(first->in_aprobc_automt(), u"S"_s);
    EXPECT_EQ(second->nb_sucurs(), u"Sucursal Maracaibo"_s);
    // This and the next value reached the second record only as string references, so they show
    // that the decoder numbers its strings as the layout does.
    EXPECT_EQ(second->co_emprsa(), u"J-30123456-7"_s);
    EXPECT_EQ(second->in_tipo_captra(), u"A"_s);
    EXPECT_TRUE(second->resultado().isNull());
    EXPECT_TRUE(deepEqual(ack->toValue(), reply().toValue()));
}

// A record kept from a reply outlives it whole and behaves as any record: its texts, its change
// events, its validity and its own place in its changed-object list.
TEST_F(KnownAnswerReplyTest, ABranchKeptFromTheReplyOutlivesItAndBehavesAsAnyRecord)
{
    std::shared_ptr<VOSucursal> kept;
    QString name;
    {
        const auto decoded = AmfPacketCodec::decode(packet("/1/onResult", "", replyBody()));
        ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
        const auto ack = AcknowledgeMessage::fromValue(decoded->messages.at(0).body);
        ASSERT_TRUE(ack.ok());
        kept = ack->body.asCollection()->at(1).asRecordOf<VOSucursal>();
        ASSERT_TRUE(kept);
        name = *kept->nb_sucurs();
    }
    EXPECT_EQ(name, u"Sucursal Maracaibo"_s);
    name += u" Norte"_s;
    EXPECT_EQ(kept->nb_sucurs(), u"Sucursal Maracaibo"_s);
    EXPECT_EQ(kept->co_emprsa(), u"J-30123456-7"_s);

    std::vector<QString> heard;
    kept->changes().subscribe([&](const platform::model::PropertyChangeEvent& e) { heard.push_back(e.property); });
    EXPECT_FALSE(kept->_model().isValid());
    kept->set_nb_sucurs(u"Sucursal Lago"_s);
    kept->set_co_emprsa(std::nullopt);
    EXPECT_EQ(heard, (std::vector<QString> {u"nb_sucurs"_s, u"co_emprsa"_s}));
    EXPECT_EQ(kept->_model().validationFailureMessages()->size(), 9U); // "co_emprsa" now missing too
    {
        const auto listed = kept->getChangedObjects();
        ASSERT_EQ(listed.size(), 1U);
        EXPECT_EQ(listed.front().asRecord(), kept);
    }
    std::weak_ptr<VOSucursal> watch = kept;
    kept.reset();
    EXPECT_TRUE(watch.expired());
}

// The records of a long reply share its texts. Whatever is kept of them, and in whichever order the
// rest goes, the kept records and the values taken from their fields read their texts whole (a fault
// here is a use after free, which the sanitizer build reports).
TEST_F(KnownAnswerReplyTest, TextsOfALongReplyLastAsLongAsWhatIsKeptOfIt)
{
    const QByteArray bytes = longReply(u"Caracas"_s);
    ASSERT_FALSE(bytes.isEmpty());

    std::vector<std::shared_ptr<VOSucursal>> kept;
    Value name; // a field's value, taken out of its record
    Value moved;
    {
        auto decoded = AmfPacketCodec::decode(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().toStdString();
        const auto list = AcknowledgeMessage::fromValue(decoded->messages.at(0).body)->body.asCollection();
        ASSERT_EQ(list->size(), 600U);
        for (const std::size_t i : {0U, 299U, 599U})
            kept.push_back(list->at(i).asRecordOf<VOSucursal>());
        const auto other = list->at(450).asRecordOf<VOSucursal>();
        name = other->fieldValue(VOSucursal::Fields::nb_sucurs);
        Value copy = other->fieldValue(VOSucursal::Fields::co_sucurs);
        moved = std::move(copy);
    }
    EXPECT_EQ(name.toText(), u"Sucursal Número 450 – Caracas"_s);
    EXPECT_EQ(moved.toText(), u"0450"_s);
    kept[1]->set_co_sucurs(u"0300"_s); // over a text the reply shares with its records
    kept.erase(kept.begin());
    EXPECT_EQ(kept[0]->co_sucurs(), u"0300"_s);
    EXPECT_EQ(kept[0]->nb_sucurs(), u"Sucursal Número 299 – Caracas"_s);
    EXPECT_EQ(kept[1]->in_aprobc_automt(), u"S"_s);
    kept.pop_back();
    const QString last = *kept[0]->nb_sucurs();
    kept.clear();
    EXPECT_EQ(last, u"Sucursal Número 299 – Caracas"_s);
    EXPECT_EQ(name.toText(), u"Sucursal Número 450 – Caracas"_s);
}

// What is kept of a reply keeps its texts whichever thread decoded it and whichever frees the rest:
// the replies after it, which take again the blocks nobody holds, never write over them. A text
// released too early is overwritten by a later reply (which the pool of kept blocks hides from the
// sanitizer) or read after it is freed.
TEST_F(KnownAnswerReplyTest, TextsKeptFromAReplyOutliveTheRepliesAfterItOnAnyThread)
{
    const QByteArray caracas = longReply(u"Caracas"_s);
    const QByteArray valencia = longReply(u"Valencia"_s);
    ASSERT_FALSE(caracas.isEmpty() || valencia.isEmpty());
    const auto decodeValencia = [&] {
        const auto list = branches(AmfPacketCodec::decode(valencia));
        return list && list->size() == 600U
            && list->at(7).asRecordOf<VOSucursal>()->nb_sucurs() == u"Sucursal Número 7 – Valencia"_s;
    };

    std::vector<std::shared_ptr<VOSucursal>> kept;
    const auto made = VOSucursal::create(); // a record of the app's, given fields of the reply's records
    Value taken;
    std::thread([&] {
        const auto list = branches(AmfPacketCodec::decode(caracas));
        if (!list || list->size() != 600U)
            return;
        for (const std::size_t i : {0U, 250U, 599U})
            kept.push_back(list->at(i).asRecordOf<VOSucursal>());
        const auto source = list->at(100).asRecordOf<VOSucursal>();
        EXPECT_TRUE(made->writeField(VOSucursal::Fields::nb_sucurs, source->fieldValue(VOSucursal::Fields::nb_sucurs)));
        made->set_co_sucurs(*source->co_sucurs());
        taken = list->at(400).asRecordOf<VOSucursal>()->fieldValue(VOSucursal::Fields::co_sucurs);
    }).join(); // the rest of the reply went on the thread that decoded it
    ASSERT_EQ(kept.size(), 3U);
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(decodeValencia());
    EXPECT_EQ(kept[0]->nb_sucurs(), u"Sucursal Número 0 – Caracas"_s);
    EXPECT_EQ(kept[1]->nb_sucurs(), u"Sucursal Número 250 – Caracas"_s);
    EXPECT_EQ(kept[1]->co_emprsa(), u"J-30123456-7"_s);
    EXPECT_EQ(kept[2]->co_sucurs(), u"0599"_s);
    EXPECT_EQ(made->nb_sucurs(), u"Sucursal Número 100 – Caracas"_s);
    EXPECT_EQ(made->co_sucurs(), u"0100"_s);
    EXPECT_EQ(taken.toText(), u"0400"_s);

    // The kept records freed on another thread while a text taken from them lives here.
    const QString name = *kept[1]->nb_sucurs();
    std::thread([records = std::move(kept)]() mutable { records.clear(); }).join();
    ASSERT_TRUE(decodeValencia());
    EXPECT_EQ(name, u"Sucursal Número 250 – Caracas"_s);
    EXPECT_EQ(made->nb_sucurs(), u"Sucursal Número 100 – Caracas"_s);
    EXPECT_EQ(taken.toText(), u"0400"_s);
}

} // namespace
