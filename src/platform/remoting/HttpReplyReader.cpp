/*
 * Reads one HTTP/1.x reply with a state machine that can stop at any byte and go on later. feed()
 * appends input to m_pending, and parse() loops over it: a phase removes what it has read, then
 * moves to the next phase or returns to wait for more. parseHead() picks the phase that fits the
 * body's framing, and finish() adds what the bytes cannot tell, that the stream has ended. Done
 * and Failed are final: later input changes nothing but the excess mark of a finished reply.
 */
#include "platform/remoting/HttpReplyReader.h"

#include <algorithm>

#include <QByteArrayList>

#include "platform/net/HttpGrammar.h"

using namespace Qt::StringLiterals;
namespace http = platform::net::http;

namespace platform::remoting {

namespace {

constexpr qsizetype kMaxChunkLineBytes = 1024;
constexpr QByteArrayView kVersionPrefix("HTTP/1.");

// Only TooLarge keeps its own kind; a problem of another kind counts as malformed.
HttpReplyReader::Failure failureOf(http::Problem problem)
{
    return problem == http::Problem::TooLarge ? HttpReplyReader::Failure::TooLarge
                                              : HttpReplyReader::Failure::Malformed;
}

} // namespace

// Drops the partial body too, so a caller cannot take half a reply for a whole one. parse()
// returns the result directly; parseHead() reports false instead, and parse() then returns the
// Failed state set here.
HttpReplyReader::State HttpReplyReader::fail(Failure failure, QString error)
{
    m_state = State::Failed;
    m_failure = failure;
    m_error = std::move(error);
    m_pending.clear();
    m_body.clear();
    return m_state;
}

HttpReplyReader::State HttpReplyReader::done()
{
    m_state = State::Done;
    // Must be read before m_pending is cleared. Bytes left over after the reply's end make
    // reusable() false, since the next reply could not be told apart from them.
    m_excess = !m_pending.isEmpty();
    m_pending.clear();
    return m_state;
}

HttpReplyReader::State HttpReplyReader::feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return m_state;
    // The finished reply stays valid, but its connection must not carry another request.
    if (m_state == State::Done)
        m_excess = true;
    if (m_state != State::NeedMore)
        return m_state;
    m_started = true;
    m_pending.append(bytes);
    return parse();
}

HttpReplyReader::State HttpReplyReader::finish()
{
    if (m_state != State::NeedMore)
        return m_state;
    // Only a body without framing of its own may end with the connection; in every other phase the
    // close came too early.
    if (m_phase == Phase::UntilClose)
        return done();
    return fail(Failure::Truncated,
        m_started ? u"the connection closed before the end of the reply"_s : u"the connection closed with no reply"_s);
}

// May take fewer bytes than wanted, or none. With 10 wanted and 4 pending it takes 4, and the
// caller waits for 6 more; with 15 pending it takes 10 and leaves 5 for the next phase or for
// done() to count as excess.
qsizetype HttpReplyReader::takeBody(qsizetype wanted)
{
    const qsizetype taken = std::min(wanted, m_pending.size());
    m_body.append(QByteArrayView(m_pending).first(taken));
    m_pending.remove(0, taken);
    return taken;
}

HttpReplyReader::State HttpReplyReader::parse()
{
    // One feed can hold the head, several chunks and the trailers, so the loop runs until a phase
    // lacks input or the reply ends or fails.
    for (;;) {
        switch (m_phase) {
        case Phase::Head: {
            // Something that is not HTTP/1.x fails with its first bytes, not after a time-out.
            const qsizetype known = std::min(m_pending.size(), kVersionPrefix.size());
            if (QByteArrayView(m_pending).first(known) != kVersionPrefix.first(known))
                return fail(Failure::Malformed, u"bad status line"_s);
            // Only the bytes within the limit are looked at, so a split reply reads the same as a whole one.
            const QByteArrayView window
                = QByteArrayView(m_pending).first(std::min(m_pending.size(), m_limits.maxHeadBytes));
            // Keeps the position where the search resumes inside the window.
            m_scanned = std::min(m_scanned, window.size());
            const http::HeadEnd end = http::findHeadEnd(window, m_scanned);
            if (end.state == http::HeadEnd::State::BareLineFeed)
                return fail(Failure::Malformed, u"reply head with a line end that is not CRLF"_s);
            if (end.state == http::HeadEnd::State::NeedMore) {
                // A head may fill the limit exactly: with 16384 allowed, 16384 bytes without an
                // end still wait, and 16385 fail.
                if (m_pending.size() > m_limits.maxHeadBytes)
                    return fail(Failure::TooLarge, u"reply head over %1 bytes"_s.arg(m_limits.maxHeadBytes));
                return m_state;
            }
            // Cuts off the CRLF of the last line and the empty line after it, so a head of 40
            // bytes is parsed as 36.
            if (!parseHead(window.first(end.size - 2 * http::kCrLf.size())))
                return m_state;
            // Only after parseHead(), which reads through a view into m_pending. After an interim
            // reply the phase is still Head, so the loop goes on with the next head, searched from
            // its start.
            m_pending.remove(0, end.size);
            m_scanned = 0;
            if (m_phase == Phase::Fixed && m_remaining == 0)
                return done();
            break;
        }
        case Phase::Fixed:
            m_remaining -= takeBody(m_remaining);
            if (m_remaining > 0)
                return m_state;
            return done();
        case Phase::ChunkSize: {
            const http::Line line = http::findLine(m_pending);
            // Tested before NeedMore: in the other order a line that never ends would be waited
            // for while m_pending grows.
            if (line.length > kMaxChunkLineBytes)
                return fail(Failure::Malformed, u"chunk size line over %1 bytes"_s.arg(kMaxChunkLineBytes));
            if (line.state == http::Line::State::BareLineFeed)
                return fail(Failure::Malformed, u"chunk size line that does not end in CRLF"_s);
            if (line.state == http::Line::State::NeedMore)
                return m_state;
            const http::Number size = http::chunkSize(QByteArrayView(m_pending).first(line.length));
            if (size.problem == http::Problem::Malformed)
                return fail(Failure::Malformed, u"bad chunk size"_s);
            // Compares with the room left rather than adding, so a huge size cannot overflow. With
            // a limit of 100 and 90 bytes read, a chunk of 11 fails before its data is kept.
            if (size.problem || size.value > m_limits.maxBodyBytes - m_body.size())
                return fail(Failure::TooLarge, u"reply body over %1 bytes"_s.arg(m_limits.maxBodyBytes));
            m_pending.remove(0, line.size);
            m_remaining = static_cast<qsizetype>(size.value);
            // A chunk of size zero ends the body; only trailers and an empty line may follow.
            m_phase = size.value == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        case Phase::ChunkData:
            m_remaining -= takeBody(m_remaining);
            if (m_remaining > 0)
                return m_state;
            m_phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            // A single byte is not judged yet, as the CRLF may be split between two feeds.
            if (m_pending.size() < http::kCrLf.size())
                return m_state;
            if (!m_pending.startsWith(http::kCrLf))
                return fail(Failure::Malformed, u"chunk not followed by CRLF"_s);
            m_pending.remove(0, http::kCrLf.size());
            m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            const http::Line line = http::findLine(m_pending);
            // Trailers are dropped unread, but their sum over all lines is held to the head limit,
            // so an endless run of short lines fails too.
            if (m_trailerBytes + line.length > m_limits.maxHeadBytes)
                return fail(Failure::TooLarge, u"reply trailers over %1 bytes"_s.arg(m_limits.maxHeadBytes));
            if (line.state == http::Line::State::BareLineFeed)
                return fail(Failure::Malformed, u"trailer line that does not end in CRLF"_s);
            if (line.state == http::Line::State::NeedMore)
                return m_state;
            m_pending.remove(0, line.size);
            if (line.length == 0)
                return done();
            m_trailerBytes += line.size;
            break;
        }
        case Phase::UntilClose:
            if (m_pending.size() > m_limits.maxBodyBytes - m_body.size())
                return fail(Failure::TooLarge, u"reply body over %1 bytes"_s.arg(m_limits.maxBodyBytes));
            // Stays in NeedMore however much arrives; finish() turns this into Done.
            takeBody(m_pending.size());
            return m_state;
        }
    }
}

// Returns false once the reader has failed, and true for an interim head as well as a final one. A
// final head sets the phase, and with it how the body ends. A head with a status line alone is
// valid and has no fields.
bool HttpReplyReader::parseHead(QByteArrayView head)
{
    const qsizetype firstEnd = head.indexOf(http::kCrLf);
    const auto statusLine = http::parseStatusLine(firstEnd < 0 ? head : head.first(firstEnd));
    if (!statusLine) {
        fail(Failure::Malformed, u"bad status line"_s);
        return false;
    }
    const http::FieldsOrError parsed
        = http::parseFields(firstEnd < 0 ? QByteArrayView() : head.sliced(firstEnd + http::kCrLf.size()));
    if (parsed.error) {
        fail(failureOf(parsed.error->problem), parsed.error->text);
        return false;
    }
    const http::Fields& fields = *parsed.fields;
    const bool chunked = !fields.transferCodings.empty();
    // Only plain chunks: the request asked for no compression.
    if (chunked && (fields.transferCodings.size() != 1 || fields.transferCodings.front() != "chunked")) {
        QByteArrayList codings(fields.transferCodings.begin(), fields.transferCodings.end());
        fail(Failure::Malformed, u"unsupported Transfer-Encoding %1"_s.arg(QString::fromLatin1(codings.join(", "))));
        return false;
    }

    if (statusLine->status < 200) {
        // After a 101 the stream would no longer be HTTP, so waiting for a final reply makes no
        // sense.
        if (statusLine->status == 101) {
            fail(Failure::Malformed, u"unexpected protocol switch"_s);
            return false;
        }
        return true; // an interim reply: the real one follows
    }
    m_status = statusLine->status;
    m_reason = statusLine->reason.toByteArray();
    m_keepAlive = fields.persistent(statusLine->minorVersion);
    m_keepAliveTimeout = fields.keepAliveTimeout;
    // These replies have no body whatever their headers say: a 304 with Content-Length 500 would
    // otherwise wait for 500 bytes that never come.
    if (m_status == 204 || m_status == 304) {
        m_phase = Phase::Fixed;
        m_remaining = 0;
    } else if (chunked) {
        // A reply framed both ways is suspect: read it by its chunks, then drop the connection.
        if (fields.contentLength)
            m_keepAlive = false;
        m_phase = Phase::ChunkSize;
    } else if (fields.contentLength) {
        // Refused on the announced length, before any of the body is collected.
        if (*fields.contentLength > m_limits.maxBodyBytes) {
            fail(Failure::TooLarge,
                u"reply body of %1 bytes, over %2"_s.arg(*fields.contentLength).arg(m_limits.maxBodyBytes));
            return false;
        }
        m_phase = Phase::Fixed;
        m_remaining = static_cast<qsizetype>(*fields.contentLength);
    } else {
        m_phase = Phase::UntilClose;
        m_keepAlive = false;
    }
    return true;
}

} // namespace platform::remoting
