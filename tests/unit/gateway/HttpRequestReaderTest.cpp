/*
 * Checks how raw bytes become HTTP requests, and which status a refusal carries. A test feeds
 * bytes to a reader and looks at the state: NeedMore asks for more, Ready allows takeRequest(),
 * and Failed leaves the reason in failure(). Bytes beyond one request stay buffered until resume()
 * reads on, so the order is feed, take, resume. Tables of cases cover keep-alive, refusals, target
 * forms and the header sections shared with the app's reply reader.
 */
#include "HttpRequestReader.h"
#include "support/HttpGrammarCases.h"

#include <QStringBuilder>

#include <gtest/gtest.h>

using gateway::HttpRequestReader;
using State = HttpRequestReader::State;

namespace {

HttpRequestReader::Limits smallLimits()
{
    // Small enough that a short literal can go over either limit.
    return {.maxHeaderBytes = 256, .maxBodyBytes = 64};
}

// The extra text must be whole header lines, each with its CRLF, because it goes straight in front
// of Content-Length. The length is taken from the body, so the two agree.
QByteArray post(const QByteArray& body, const QByteArray& extra = {})
{
    return "POST /Kestra/gateway.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-amf\r\n" + extra
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(HttpRequestReader, ReadsARequestFedByteByByte)
{
    HttpRequestReader reader(smallLimits());
    // The explicit length of 4 is needed because the body contains zero bytes, which would end a
    // plain C string.
    const QByteArray wire = post(QByteArray("\x00\x03\x00\x00", 4), "X-Note:  padded value  \r\n");
    // Feeds everything but the last byte. The reader must not call the request ready while one
    // byte of the body is missing.
    for (qsizetype i = 0; i + 1 < wire.size(); ++i)
        ASSERT_EQ(reader.feed(wire.mid(i, 1)), State::NeedMore) << "at byte " << i;
    ASSERT_EQ(reader.feed(wire.right(1)), State::Ready);
    const auto request = reader.takeRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/Kestra/gateway.php");
    EXPECT_EQ(request.body, QByteArray("\x00\x03\x00\x00", 4));
    // The name is found whatever its case, and the spaces around the value are gone while the one
    // inside it stays.
    EXPECT_EQ(request.header("x-note"), "padded value");
    EXPECT_TRUE(request.keepAlive);
}

TEST(HttpRequestReader, KeepsPipelinedRequestsApart)
{
    HttpRequestReader reader(smallLimits());
    // One feed brings two whole requests and the start of a third, but the reader stops at the
    // first until it is taken.
    ASSERT_EQ(reader.feed(post("first") + post("second") + "POST /Kes"), State::Ready);
    EXPECT_EQ(reader.takeRequest().body, "first");
    ASSERT_EQ(reader.resume(), State::Ready);
    EXPECT_EQ(reader.takeRequest().body, "second");
    // The nine bytes of the third request are kept and not dropped, so a later feed can complete
    // it.
    EXPECT_EQ(reader.resume(), State::NeedMore);
    EXPECT_TRUE(reader.hasBufferedBytes());
}

TEST(HttpRequestReader, DropsTheQueryAndLeadingBlankLines)
{
    HttpRequestReader reader(smallLimits());
    // HTTP/1.0 closes by default, so keepAlive below comes from the Connection header, matched
    // without regard to case. A GET needs no Content-Length to be ready.
    ASSERT_EQ(reader.feed("\r\n\r\nGET /other?x=1 HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n"), State::Ready);
    const auto request = reader.takeRequest();
    EXPECT_EQ(request.path, "/other");
    EXPECT_TRUE(request.keepAlive);
}

struct ConnectionCase
{
    const char* version;
    const char* connection;
    bool keepAlive;
};

class HttpRequestReaderConnection : public ::testing::TestWithParam<ConnectionCase>
{ };

TEST_P(HttpRequestReaderConnection, DecidesKeepAlive)
{
    const auto& c = GetParam();
    QByteArray wire = QByteArray("GET / ") + c.version + "\r\n";
    // With no text in the case the header is left out altogether, so that the default of the
    // version decides.
    if (*c.connection)
        wire += QByteArray("Connection: ") + c.connection + "\r\n";
    wire += "\r\n";
    HttpRequestReader reader(smallLimits());
    ASSERT_EQ(reader.feed(wire), State::Ready);
    EXPECT_EQ(reader.takeRequest().keepAlive, c.keepAlive);
}

// HTTP/1.1 stays open unless told to close, HTTP/1.0 the other way round. The third case has close
// as the second item of a list and with a capital letter.
INSTANTIATE_TEST_SUITE_P(Versions, HttpRequestReaderConnection,
    ::testing::Values(ConnectionCase {"HTTP/1.1", "", true}, ConnectionCase {"HTTP/1.1", "close", false},
        ConnectionCase {"HTTP/1.1", "TE, Close", false}, ConnectionCase {"HTTP/1.0", "", false},
        ConnectionCase {"HTTP/1.0", "keep-alive", true}));

struct RefusalCase
{
    const char* name;
    QByteArray wire;
    int status;
};

class HttpRequestReaderRefusal : public ::testing::TestWithParam<RefusalCase>
{ };

TEST_P(HttpRequestReaderRefusal, RefusesWithTheRightStatus)
{
    HttpRequestReader reader(smallLimits());
    EXPECT_EQ(reader.feed(GetParam().wire), State::Failed);
    EXPECT_EQ(reader.failure().status, GetParam().status);
    // Once refused, nothing further is read from the connection.
    EXPECT_EQ(reader.feed(post("x")), State::Failed);
    EXPECT_FALSE(reader.hasBufferedBytes());
}

// Limits are enforced early: a Content-Length of 65 is refused before any body arrives, and a head
// of over 300 bytes before its end is seen. The twenty-digit length does not fit in 64 bits and
// must count as too large, not wrap round to a small number. The statuses tell kinds apart: 411
// for a missing length, 501 for a transfer coding, 505 for a well-formed version that is not
// served, and 400 for broken syntax.
INSTANTIATE_TEST_SUITE_P(Cases, HttpRequestReaderRefusal,
    ::testing::Values(RefusalCase {"BodyOverLimit", "POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
        RefusalCase {"HugeLength", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", 413},
        RefusalCase {"HeadOverLimit", "POST / HTTP/1.1\r\nX: " + QByteArray(300, 'a'), 431},
        RefusalCase {"NoLength", "POST / HTTP/1.1\r\nHost: a\r\n\r\n", 411},
        RefusalCase {"Chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        RefusalCase {"ConflictingLengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        RefusalCase {"SignedLength", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        RefusalCase {"EmptyLength", "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", 400},
        RefusalCase {"SpaceBeforeColon", "POST / HTTP/1.1\r\nContent-Length : 1\r\n\r\n", 400},
        RefusalCase {"FoldedHeader", "POST / HTTP/1.1\r\nX: a\r\n  b\r\n\r\n", 400},
        RefusalCase {"NotAPath", "POST gateway.php HTTP/1.1\r\n\r\n", 400},
        RefusalCase {"AsteriskForm", "OPTIONS * HTTP/1.1\r\n\r\n", 400},
        RefusalCase {"BareLineFeedRequestLine", "POST / HTTP/1.1\nContent-Length: 0\r\n", 400},
        RefusalCase {"NotAVersion", "GET / HTTX/1.1\r\n\r\n", 400},
        RefusalCase {"TwoSpaces", "POST  / HTTP/1.1\r\n\r\n", 400},
        RefusalCase {"Binary", QByteArray("\x16\x03\x01\x02\x00\x01\x00\r\n\r\n", 11), 400},
        RefusalCase {"Version2", "GET / HTTP/2.0\r\n\r\n", 505}),
    [](const auto& info) { return std::string(info.param.name); });

// An absolute-form target names the same resource as its path (RFC 9112 section 3.2.2).
TEST(HttpRequestReader, ReadsThePathOfEveryTargetForm)
{
    // The last two targets have no path, which reads as "/". In the last one the slash belongs to
    // the query and must not be taken for the start of a path.
    const struct
    {
        QByteArray target;
        QByteArray path;
    } cases[] = {
        {"/Kestra/gateway.php", "/Kestra/gateway.php"},
        {"/Kestra/gateway.php?x=1", "/Kestra/gateway.php"},
        {"https://127.0.0.1:8443/Kestra/gateway.php", "/Kestra/gateway.php"},
        {"http://bank.example/Kestra/gateway.php?a=/b", "/Kestra/gateway.php"},
        {"https://bank.example", "/"},
        {"https://bank.example?x=/y", "/"},
    };
    for (const auto& c : cases) {
        HttpRequestReader reader(smallLimits());
        ASSERT_EQ(reader.feed("GET " + c.target + " HTTP/1.1\r\nHost: a\r\n\r\n"), State::Ready)
            << c.target.toStdString();
        EXPECT_EQ(reader.takeRequest().path, c.path) << c.target.toStdString();
    }
}

class HttpRequestReaderFields : public ::testing::TestWithParam<http_cases::FieldsCase>
{ };

// The header sections that the app's reply reader is given too (HttpReplyReaderTest).
TEST_P(HttpRequestReaderFields, ReadsTheSharedFieldsAsTheAppDoes)
{
    const auto& c = GetParam();
    const QByteArray request = "POST /Kestra/gateway.php HTTP/1.1\r\n" + c.fields + "\r\n" + c.body;
    // The same request goes in whole and then byte by byte, as the outcome must not depend on how
    // the network cuts it up.
    for (const qsizetype step : {request.size(), qsizetype(1)}) {
        SCOPED_TRACE(step == 1 ? "byte by byte" : "in one piece");
        HttpRequestReader reader(smallLimits());
        for (qsizetype at = 0; at < request.size(); at += step)
            reader.feed(request.sliced(at, std::min(step, request.size() - at)));
        switch (c.outcome) {
        // The braces give the local its own scope; without them the later case labels would jump
        // past its initialisation, which C++ forbids.
        case http_cases::Outcome::Read: {
            ASSERT_EQ(reader.state(), State::Ready) << reader.failure().reason.toStdString();
            const auto read = reader.takeRequest();
            EXPECT_EQ(read.body, c.readBody);
            EXPECT_EQ(read.keepAlive, c.persistent);
            break;
        }
        case http_cases::Outcome::Malformed:
            EXPECT_EQ(reader.state(), State::Failed);
            EXPECT_EQ(reader.failure().status, 400);
            break;
        case http_cases::Outcome::TooLarge:
            EXPECT_EQ(reader.state(), State::Failed);
            // The shared case does not say whether head or body is too large, so either status
            // will do.
            EXPECT_TRUE(reader.failure().status == 413 || reader.failure().status == 431) << reader.failure().status;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, HttpRequestReaderFields, ::testing::ValuesIn(http_cases::fieldsCases()),
    [](const auto& info) { return std::string(info.param.name); });
