/*
 * Parses an HTTP reply piece by piece as a state machine. feed() appends the new bytes to
 * m_pending, and parse() consumes as much as the current phase can use, keeping the rest for the
 * next feed. parseHead() chooses how the body is framed: by length, by chunks, or by the end of
 * the connection. The owner must call finish() when the connection closes, since a body of the
 * last kind has no other end. Done and Failed are final: later bytes can change m_excess but not
 * the result.
 */
#include "platform/remoting/HttpReplyReader.h"

#include <algorithm>

#include <QByteArrayList>

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

constexpr QByteArrayView kCrLf("\r\n");
constexpr qsizetype kMaxChunkLineBytes = 1024;
// Fifteen digits keep both conversions inside a qint64 without an overflow check: below 10^15 in
// decimal and below 2^60 in hexadecimal.
constexpr qsizetype kMaxLengthDigits = 15;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// Compares whole trimmed items, so "close" is not found in "closed", and the empty item in
// ",close" does no harm.
bool listHas(QByteArrayView list, QByteArrayView item)
{
    for (const QByteArray& part : list.toByteArray().split(',')) {
        if (part.trimmed().compare(item, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A non-negative decimal of at most 15 digits, or -1.
qint64 decimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > kMaxLengthDigits)
        return -1;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// A chunk size (hexadecimal, at most 15 digits), or -1.
qint64 hexadecimal(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > kMaxLengthDigits)
        return -1;
    // "1a2" goes 1, then 1 * 16 + 10 = 26, then 26 * 16 + 2 = 418.
    qint64 value = 0;
    for (char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

// Drops the partial body along with the input. Clearing m_pending also invalidates the view that
// parseHead() works on, so that method must return at once after calling this.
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
    // Bytes past the end of the reply belong to no request. They are thrown away but remembered,
    // so that reusable() refuses the connection.
    m_excess = !m_pending.isEmpty();
    m_pending.clear();
    return m_state;
}

HttpReplyReader::State HttpReplyReader::feed(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return m_state;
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
    // A close in any other phase, even between two chunks or inside the trailers, leaves the reply
    // incomplete.
    if (m_phase == Phase::UntilClose)
        return done();
    return fail(Failure::Truncated,
        m_started ? u"the connection closed before the end of the reply"_s : u"the connection closed with no reply"_s);
}

// May take less than wanted: with 100 wanted and 40 pending it returns 40, and the caller keeps 60
// in m_remaining for the next feed.
qsizetype HttpReplyReader::takeBody(qsizetype wanted)
{
    const qsizetype taken = std::min(wanted, m_pending.size());
    m_body.append(QByteArrayView(m_pending).first(taken));
    m_pending.remove(0, taken);
    return taken;
}

HttpReplyReader::State HttpReplyReader::parse()
{
    // A break goes round again in the phase just set, so one feed can pass through several phases.
    // A return means that the input ran short or the reply is decided.
    for (;;) {
        switch (m_phase) {
        case Phase::Head: {
            const qsizetype end = m_pending.indexOf("\r\n\r\n");
            // The limit counts the four bytes of the blank line too. Without a blank line yet, the
            // size of the input is checked instead, so a head that never ends cannot grow without
            // bound.
            if (end < 0 ? m_pending.size() > m_limits.maxHeadBytes : end + 4 > m_limits.maxHeadBytes)
                return fail(Failure::TooLarge, u"reply head over %1 bytes"_s.arg(m_limits.maxHeadBytes));
            if (end < 0)
                return m_state;
            if (!parseHead(QByteArrayView(m_pending).first(end)))
                return m_state;
            // After an interim reply m_phase is still Head, so the next round looks for the real
            // head in what is left.
            m_pending.remove(0, end + 4);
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
            const qsizetype end = m_pending.indexOf(kCrLf);
            if (end < 0 ? m_pending.size() > kMaxChunkLineBytes : end > kMaxChunkLineBytes)
                return fail(Failure::Malformed, u"chunk size line too long"_s);
            if (end < 0)
                return m_state;
            QByteArrayView line = QByteArrayView(m_pending).first(end);
            // Chunk extensions are ignored: "1a2;name=value" is read as "1a2", a chunk of 418
            // bytes.
            if (const qsizetype extension = line.indexOf(';'); extension >= 0)
                line = line.first(extension);
            const qint64 size = hexadecimal(line.trimmed());
            if (size < 0)
                return fail(Failure::Malformed, u"bad chunk size"_s);
            // Checked before the chunk's data is taken, against the room left: with a limit of
            // 1000 and 900 bytes in the body, a chunk of 101 is refused and one of 100 accepted.
            if (size > m_limits.maxBodyBytes - m_body.size())
                return fail(Failure::TooLarge, u"reply body over %1 bytes"_s.arg(m_limits.maxBodyBytes));
            m_pending.remove(0, end + kCrLf.size());
            m_remaining = static_cast<qsizetype>(size);
            // The zero-size chunk ends the body, but the reply lasts until the empty line after
            // the optional trailers.
            m_phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
            break;
        }
        case Phase::ChunkData:
            m_remaining -= takeBody(m_remaining);
            if (m_remaining > 0)
                return m_state;
            m_phase = Phase::ChunkEnd;
            break;
        case Phase::ChunkEnd:
            if (m_pending.size() < kCrLf.size())
                return m_state;
            if (!m_pending.startsWith(kCrLf))
                return fail(Failure::Malformed, u"chunk not followed by CRLF"_s);
            m_pending.remove(0, kCrLf.size());
            m_phase = Phase::ChunkSize;
            break;
        case Phase::Trailers: {
            const qsizetype end = m_pending.indexOf(kCrLf);
            // m_trailerBytes counts the lines already consumed, so the limit holds for the
            // trailers together and not just for one line.
            if (m_trailerBytes + (end < 0 ? m_pending.size() : end) > m_limits.maxHeadBytes)
                return fail(Failure::TooLarge, u"reply trailers over %1 bytes"_s.arg(m_limits.maxHeadBytes));
            if (end < 0)
                return m_state;
            m_pending.remove(0, end + kCrLf.size());
            // An empty line ends the reply. The trailer lines before it are skipped unread.
            if (end == 0)
                return done();
            m_trailerBytes += end + kCrLf.size();
            break;
        }
        case Phase::UntilClose:
            if (m_pending.size() > m_limits.maxBodyBytes - m_body.size())
                return fail(Failure::TooLarge, u"reply body over %1 bytes"_s.arg(m_limits.maxBodyBytes));
            takeBody(m_pending.size());
            // Still NeedMore, however much has arrived: finish() ends this body.
            return m_state;
        }
    }
}

// Takes the head without its closing blank line. False means that fail() has been called; true
// means either a final head, with m_phase set for its body, or an interim one, with m_phase
// unchanged.
bool HttpReplyReader::parseHead(QByteArrayView head)
{
    const qsizetype firstEnd = head.indexOf(kCrLf);
    const QByteArrayView statusLine = firstEnd < 0 ? head : head.first(firstEnd);
    // HTTP-version SP status-code SP [reason-phrase]
    const bool http11 = statusLine.startsWith("HTTP/1.1 ");
    // The version and its space fill positions 0 to 8, the code 9 to 11, and a space must stand at
    // 12 if anything follows. In "HTTP/1.1 200 OK" the reason starts at 13; a line that stops
    // after the code is accepted.
    if ((!http11 && !statusLine.startsWith("HTTP/1.0 ")) || statusLine.size() < 12
        || (statusLine.size() > 12 && statusLine[12] != ' ')) {
        fail(Failure::Malformed, u"bad status line"_s);
        return false;
    }
    const qint64 status = decimal(statusLine.sliced(9, 3));
    if (status < 100 || status > 599) {
        fail(Failure::Malformed, u"bad status code"_s);
        return false;
    }

    // -1 stands for no Content-Length, which must stay distinct from a length of 0: without a
    // length the body runs to the close.
    qint64 contentLength = -1;
    bool chunked = false;
    QByteArray connection;
    qsizetype pos = firstEnd < 0 ? head.size() : firstEnd + kCrLf.size();
    while (pos < head.size()) {
        qsizetype end = head.indexOf(kCrLf, pos);
        if (end < 0)
            end = head.size();
        const QByteArrayView line = head.sliced(pos, end - pos);
        pos = end + kCrLf.size();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(line.first(colon))) { // also refuses folded lines
            fail(Failure::Malformed, u"bad header line"_s);
            return false;
        }
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 length = decimal(value);
            // A repeated Content-Length is accepted if it agrees with the first; two different
            // lengths would leave the end of the body ambiguous.
            if (length < 0 || (contentLength >= 0 && contentLength != length)) {
                fail(Failure::Malformed, u"bad Content-Length"_s);
                return false;
            }
            contentLength = length;
        } else if (name == "transfer-encoding") {
            // Only plain chunks: the request asked for no compression.
            if (chunked || value.compare("chunked", Qt::CaseInsensitive) != 0) {
                fail(Failure::Malformed, u"unsupported Transfer-Encoding %1"_s.arg(QString::fromLatin1(value)));
                return false;
            }
            chunked = true;
        } else if (name == "connection") {
            // Several Connection headers are joined into one list, so an option in any of them
            // counts.
            connection += ',' + value.toByteArray();
        }
    }

    if (status < 200) {
        if (status == 101) {
            fail(Failure::Malformed, u"unexpected protocol switch"_s);
            return false;
        }
        return true; // an interim reply: the real one follows
    }
    m_status = static_cast<int>(status);
    m_reason = statusLine.size() > 13 ? statusLine.sliced(13).toByteArray() : QByteArray();
    // HTTP/1.1 keeps the connection open unless told to close, HTTP/1.0 closes it unless told to
    // keep it.
    m_keepAlive = http11 ? !listHas(connection, "close") : listHas(connection, "keep-alive");
    // These statuses have no body, whatever length the headers give; waiting for one would hang
    // until the time-out.
    if (m_status == 204 || m_status == 304) {
        m_phase = Phase::Fixed;
        m_remaining = 0;
    } else if (chunked) {
        // A reply framed both ways is suspect: read it by its chunks, then drop the connection.
        if (contentLength >= 0)
            m_keepAlive = false;
        m_phase = Phase::ChunkSize;
    } else if (contentLength >= 0) {
        // A declared length over the limit is refused here, before the body is read.
        if (contentLength > m_limits.maxBodyBytes) {
            fail(Failure::TooLarge, u"reply body of %1 bytes, over %2"_s.arg(contentLength).arg(m_limits.maxBodyBytes));
            return false;
        }
        m_phase = Phase::Fixed;
        m_remaining = static_cast<qsizetype>(contentLength);
    } else {
        m_phase = Phase::UntilClose;
        // The close that ends the body also ends the connection.
        m_keepAlive = false;
    }
    return true;
}

} // namespace platform::remoting
