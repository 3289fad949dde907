/*
 * Feeds raw reply bytes straight into an HttpReplyReader, with no socket, and checks how it ends.
 * Table rows give the bytes and the expected end state, and they go through one parameterized
 * test, once whole and once a byte at a time, so a result that depends on how the bytes were split
 * shows up as a difference. Further tests cover input that must fail without a close, the server's
 * idle time-out, and header cases shared with another reader's tests. A reader holds the state of
 * one reply, so a new one is made for each pass.
 */
#include <gtest/gtest.h>

#include "platform/remoting/HttpReplyReader.h"
#include "support/HttpGrammarCases.h"

using platform::remoting::HttpReplyReader;
using State = HttpReplyReader::State;
using Failure = HttpReplyReader::Failure;

namespace {

// One reply and what reading it must give. The last three fields count only when the state is
// Done; in rows that fail they are fillers (0, an empty body, false) and are not compared.
struct ReplyCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there: letters, digits and underscores, with no spaces.
    const char* name;
    QByteArray input;
    bool peerCloses; // the connection ends after the input
    State state;
    Failure failure;
    int status;
    QByteArray body;
    bool reusable;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase. Without it a failing row would be printed as a dump of the object's bytes.
void PrintTo(const ReplyCase& c, std::ostream* os)
{
    *os << c.name;
}

// Head limit first, then body limit. They are small so that a row can sit at a limit or just past
// it with a short input.
HttpReplyReader::Limits smallLimits()
{
    return {256, 64};
}

// Feeding goes on after the reader has reached Done or Failed, so the rows also check that later
// bytes do not change a failure or a finished body. finish() comes last, since it tells the reader
// that no more bytes will follow.
State read(HttpReplyReader& reader, const ReplyCase& c, qsizetype step)
{
    // The last piece is cut to what is left: 5 bytes with a step of 3 are fed as 3 and then 2. An
    // empty input is not fed at all.
    for (qsizetype at = 0; at < c.input.size(); at += step)
        reader.feed(QByteArrayView(c.input).sliced(at, std::min(step, c.input.size() - at)));
    if (c.peerCloses)
        reader.finish();
    return reader.state();
}

class HttpReplyReaderTest : public ::testing::TestWithParam<ReplyCase>
{ };

// Every case is read in one piece and byte by byte: a reply split anywhere reads the same.
TEST_P(HttpReplyReaderTest, ReadsTheSameInOnePieceAndByteByByte)
{
    const ReplyCase& c = GetParam();
    // A step larger than the input still gives one piece, because read() cuts it to size. Adding
    // one also keeps the step above zero for the empty input of ClosedWithNoReply.
    for (const qsizetype step : {c.input.size() + 1, qsizetype(1)}) {
        SCOPED_TRACE(step == 1 ? "byte by byte" : "in one piece");
        HttpReplyReader reader(smallLimits());
        EXPECT_EQ(read(reader, c, step), c.state) << reader.error().toStdString();
        EXPECT_EQ(reader.failure(), c.failure);
        // Only a complete reply has a status, body and reusability worth comparing; a failed row
        // is finished here, and the loop goes on with the next step.
        if (c.state != State::Done)
            continue;
        EXPECT_EQ(reader.status(), c.status);
        EXPECT_EQ(reader.body(), c.body);
        EXPECT_EQ(reader.reusable(), c.reusable);
    }
}

// The numbers near the limits: Chunked reads 5 + 0xA = 15 body bytes. ChunksOverTheLimit announces
// 0x20 + 0x21 = 32 + 33 = 65 bytes and fails on the second size line, before any of that chunk's
// data. The size line "2;" plus 1,022 bytes is exactly 1,024, and one more fails. The trailer "X:
// " plus 251 bytes and its CRLF makes 256 and fits, while 3 + 254 = 257 is over before its CRLF is
// counted. DeclaredLengthOverTheLimit fails on the head alone, as no body is sent.
INSTANTIATE_TEST_SUITE_P(Cases, HttpReplyReaderTest,
    ::testing::Values(ReplyCase {"ContentLength", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false,
                          State::Done, Failure::None, 200, "hello", true},
        ReplyCase {"EmptyBody", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, State::Done, Failure::None, 200,
            "", true},
        ReplyCase {"ErrorStatusWithBody", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\noops", false,
            State::Done, Failure::None, 500, "oops", true},
        ReplyCase {"Chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\nA\r\n, world!!!\r\n0\r\n"
            "X-Trailer: t\r\n\r\n",
            false, State::Done, Failure::None, 200, "hello, world!!!", true},
        ReplyCase {"InterimReplySkipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
            false, State::Done, Failure::None, 200, "ok", true},
        ReplyCase {"ServerAsksToClose", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", false,
            State::Done, Failure::None, 200, "ok", false},
        ReplyCase {"Http10WithoutKeepAlive", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false, State::Done,
            Failure::None, 200, "ok", false},
        ReplyCase {"BytesAfterTheReply", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokEXTRA", false, State::Done,
            Failure::None, 200, "ok", false},
        ReplyCase {"BodyUntilClose", "HTTP/1.1 200 OK\r\n\r\nall of it", true, State::Done, Failure::None, 200,
            "all of it", false},
        ReplyCase {"ClosedBeforeTheEndOfTheBody", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true,
            State::Failed, Failure::Truncated, 0, "", false},
        ReplyCase {"ClosedWithNoReply", "", true, State::Failed, Failure::Truncated, 0, "", false},
        ReplyCase {"NotHttp", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"BadStatusCode", "HTTP/1.1 2x0 OK\r\nContent-Length: 0\r\n\r\n", false, State::Failed,
            Failure::Malformed, 0, "", false},
        ReplyCase {"ConflictingLengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", false,
            State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"SignedLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Failed,
            Failure::Malformed, 0, "", false},
        ReplyCase {"FoldedHeader", "HTTP/1.1 200 OK\r\nX-A: 1\r\n  folded\r\nContent-Length: 0\r\n\r\n", false,
            State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"CompressedBody", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", false,
            State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, State::Failed,
            Failure::Malformed, 0, "", false},
        ReplyCase {"ChunkWithoutItsEnd", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokXX0\r\n\r\n",
            false, State::Failed, Failure::Malformed, 0, "", false},
        // The limits: 256 bytes of head, 64 of body.
        ReplyCase {"HeadOverTheLimit", "HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(300, 'p') + "\r\n\r\n", false,
            State::Failed, Failure::TooLarge, 0, "", false},
        ReplyCase {"DeclaredLengthOverTheLimit", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false, State::Failed,
            Failure::TooLarge, 0, "", false},
        ReplyCase {"ChunksOverTheLimit",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + QByteArray(32, 'a') + "\r\n21\r\n", false,
            State::Failed, Failure::TooLarge, 0, "", false},
        ReplyCase {"BodyUntilCloseOverTheLimit", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'b'), false, State::Failed,
            Failure::TooLarge, 0, "", false},
        ReplyCase {"ChunkSizesWithLeadingZeros",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0005\r\nhello\r\n0000000000000000000\r\n\r\n", false,
            State::Done, Failure::None, 200, "hello", true},
        ReplyCase {"ChunkSizeOfSixteenDigits",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n", false, State::Failed,
            Failure::TooLarge, 0, "", false},
        // The chunk-size line may hold 1,024 bytes before its CRLF, however they arrive.
        ReplyCase {"ChunkSizeLineAtItsLimit",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;" + QByteArray(1022, 'x') + "\r\nok\r\n0\r\n\r\n",
            false, State::Done, Failure::None, 200, "ok", true},
        ReplyCase {"ChunkSizeLinePastItsLimit",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2;" + QByteArray(1023, 'x') + "\r\nok\r\n0\r\n\r\n",
            false, State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"ChunkSizeLineWithABareLineFeed",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\nok\r\n0\r\n\r\n", false, State::Failed,
            Failure::Malformed, 0, "", false},
        ReplyCase {"TrailersAtTheHeadLimit",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: " + QByteArray(251, 't') + "\r\n\r\n", false,
            State::Done, Failure::None, 200, "", true},
        ReplyCase {"TrailersPastTheHeadLimit",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX: " + QByteArray(254, 't') + "\r\n\r\n", false,
            State::Failed, Failure::TooLarge, 0, "", false},
        ReplyCase {"ChunkedTwiceInTwoLines",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", false,
            State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"Http2StatusLine", "HTTP/2 200\r\n\r\n", false, State::Failed, Failure::Malformed, 0, "", false},
        ReplyCase {"BodyAtTheLimit", "HTTP/1.1 200 OK\r\nContent-Length: 64\r\n\r\n" + QByteArray(64, 'c'), false,
            State::Done, Failure::None, 200, QByteArray(64, 'c'), true}),
    [](const auto& info) { return std::string(info.param.name); });

// What does not read as an HTTP/1.x reply fails as soon as the bytes that show it arrive, rather than
// after the stall time-out: here nothing after them is ever sent.
TEST(HttpReplyReaderEarlyFailureTest, FailsWithTheBytesThatShowTheReplyCannotBeRead)
{
    // The last input contains a zero byte, so its length is passed explicitly; built from the
    // literal alone, the QByteArray would end after three bytes.
    for (const QByteArray& start : {QByteArray("HTTP/1.1 200 OK\n"), QByteArray("HTTP/1.1 200 OK\r\nX: 1\n"),
             QByteArray("SSH-"), QByteArray("<html>"), QByteArray("\x15\x03\x03\x00\x02", 5)}) {
        for (const qsizetype step : {start.size(), qsizetype(1)}) {
            HttpReplyReader reader(smallLimits());
            // finish() is not called after this loop, so the failure has to come from feed()
            // itself and not from the end of the connection.
            for (qsizetype at = 0; at < start.size(); at += step)
                reader.feed(QByteArrayView(start).sliced(at, std::min(step, start.size() - at)));
            EXPECT_EQ(reader.state(), State::Failed) << start.toStdString();
            EXPECT_EQ(reader.failure(), Failure::Malformed) << start.toStdString();
        }
    }
}

// Field and parameter names match in either case, spaces around "=" are allowed, and other
// parameters may come first. When 7 and then 3 are announced, the answer is 3. A value that is no
// number, or no value at all, gives nullopt and not 0, because 0 would mean that the server keeps
// nothing open.
TEST(HttpReplyReaderKeepAliveTest, ReadsTheServersIdleTimeOut)
{
    const struct
    {
        // Each header line here brings its own CRLF, as the text is placed directly between the
        // status line and Content-Length.
        QByteArray fields;
        std::optional<qint64> timeout;
    } cases[] = {
        {"Keep-Alive: timeout=5, max=100\r\n", 5},
        {"keep-alive: MAX=3,TIMEOUT = 2\r\n", 2},
        {"Keep-Alive: timeout=7\r\nKeep-Alive: timeout=3\r\n", 3},
        {"Keep-Alive: timeout=x\r\n", std::nullopt},
        {"Keep-Alive: max=5\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        HttpReplyReader reader(smallLimits());
        // The zero length completes the reply with its head, so feed() already returns Done. If it
        // did not, the time-out below would be read from an unfinished reply, hence the ASSERT.
        ASSERT_EQ(reader.feed(QByteArray("HTTP/1.1 200 OK\r\n" + c.fields + "Content-Length: 0\r\n\r\n")), State::Done);
        EXPECT_EQ(reader.keepAliveTimeout(), c.timeout) << c.fields.toStdString();
    }
}

class HttpReplyReaderFieldsTest : public ::testing::TestWithParam<http_cases::FieldsCase>
{ };

// The header sections that the gateway's request reader is given too (HttpRequestReaderTest).
TEST_P(HttpReplyReaderFieldsTest, ReadsTheSharedFieldsAsTheGatewayDoes)
{
    const auto& c = GetParam();
    // The fields must end in their own CRLF; the one added here is the blank line that closes the
    // head.
    const QByteArray reply = "HTTP/1.1 200 OK\r\n" + c.fields + "\r\n" + c.body;
    for (const qsizetype step : {reply.size(), qsizetype(1)}) {
        SCOPED_TRACE(step == 1 ? "byte by byte" : "in one piece");
        HttpReplyReader reader(smallLimits());
        for (qsizetype at = 0; at < reply.size(); at += step)
            reader.feed(QByteArrayView(reply).sliced(at, std::min(step, reply.size() - at)));
        // finish() is not called here, so a shared case must reach its outcome from its bytes
        // alone and cannot rely on a body that runs until the close.
        switch (c.outcome) {
        case http_cases::Outcome::Read:
            ASSERT_EQ(reader.state(), State::Done) << reader.error().toStdString();
            EXPECT_EQ(reader.body(), c.readBody);
            EXPECT_EQ(reader.reusable(), c.persistent);
            break;
        case http_cases::Outcome::Malformed:
            EXPECT_EQ(reader.state(), State::Failed);
            EXPECT_EQ(reader.failure(), Failure::Malformed);
            break;
        case http_cases::Outcome::TooLarge:
            EXPECT_EQ(reader.state(), State::Failed);
            EXPECT_EQ(reader.failure(), Failure::TooLarge);
            break;
        }
    }
}

// The shared names become test names as well, so they are bound by the same rules as those in the
// table above.
INSTANTIATE_TEST_SUITE_P(Shared, HttpReplyReaderFieldsTest, ::testing::ValuesIn(http_cases::fieldsCases()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
