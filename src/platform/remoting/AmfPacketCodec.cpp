/*
 * Turns a packet into bytes and back. Both directions walk the same layout: version, header count,
 * headers, message count, messages. Each header or message value sits behind a four-byte length,
 * which writeBody() fills in afterwards and readBody() uses to confine the reader. The first
 * failure ends the whole call, so a caller gets a complete packet or an error text.
 */
#include "platform/remoting/AmfPacketCodec.h"

#include "platform/remoting/Amf0Reader.h"
#include "platform/remoting/Amf3Writer.h"

using namespace Qt::StringLiterals;

namespace platform::remoting {

namespace {

constexpr std::uint8_t kAmf0StrictArray = 0x0A;
constexpr std::uint8_t kAmf0AvmPlus = 0x11;
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFFu;

// The limit applies to the UTF-8 bytes, not to the characters, because the length prefix has 16
// bits. The error quotes only the first 40 characters.
Result<void> writeShortText(AmfOutput& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > 0xFFFF)
        return Failure {u"name longer than 65535 bytes: %1"_s.arg(text.left(40))};
    out.u16(static_cast<std::uint16_t>(utf8.size()));
    out.raw(utf8.constData(), utf8.size());
    return {};
}

// A header's or a message's value behind its length, with reference tables of its own.
Result<void> writeBody(AmfOutput& out, Amf3Writer& writer, const model::Value& value)
{
    // Two positions are needed: the mark finds the placeholder inside the small buffer, while the
    // logical position measures the value with its spliced arrays included.
    const qsizetype lengthAt = out.mark();
    out.u32(0);
    const qsizetype start = out.position();
    // One reset covers the whole value, so items of a list share their reference tables and a
    // later item can refer to an object in an earlier one.
    writer.reset();
    if (const auto list = value.asList()) {
        out.byte(kAmf0StrictArray);
        out.u32(static_cast<std::uint32_t>(list->size()));
        for (const model::Value& item : *list) {
            // The switch marker is repeated for each item because the enclosing array is AMF0 and
            // its elements are AMF0 values by default.
            out.byte(kAmf0AvmPlus);
            if (auto written = writer.write(item); !written)
                return written;
        }
    } else {
        out.byte(kAmf0AvmPlus);
        if (auto written = writer.write(value); !written)
            return written;
    }
    // The length excludes its own four bytes, as start was taken after them. An empty list gives 1
    // marker byte + 4 count bytes = 5.
    out.patchU32(lengthAt, static_cast<std::uint32_t>(out.position() - start));
    return {};
}

// Reads one value behind its length; an unknown length (all ones) means "up to where it ends".
bool readBody(AmfInput& in, const DecodeLimits& limits, model::Value& out, QString& error)
{
    std::uint32_t length = 0;
    if (!in.u32(length)) {
        error = u"length past the end"_s;
        return false;
    }
    // Without a length there is no window to cut, so the reader works on the packet's own cursor
    // and leaves it behind the value.
    if (length == kUnknownLength) {
        Amf0Reader reader(in, limits);
        if (!reader.read(out)) {
            error = reader.error();
            return false;
        }
        return true;
    }
    // This must precede the window, because a QByteArrayView does not check that its bytes lie
    // inside the packet.
    if (length > in.remaining()) {
        error = u"value of %1 bytes past the end"_s.arg(length);
        return false;
    }
    AmfInput window(QByteArrayView(in.current(), length));
    Amf0Reader reader(window, limits);
    if (!reader.read(out)) {
        error = reader.error();
        return false;
    }
    // The cursor moves by the declared length, not by what the reader consumed, so the next item
    // is found even if the value ended early. The skip cannot fail after the check above.
    in.skip(length);
    return true;
}

} // namespace

Result<QByteArray> AmfPacketCodec::encode(const AmfPacket& packet)
{
    // Both counts are written as 16 bits; a larger one would be cut by the casts below.
    if (packet.headers.size() > 0xFFFF || packet.messages.size() > 0xFFFF)
        return Failure {u"more than 65535 headers or messages"_s};
    AmfOutput out;
    Amf3Writer writer(out);
    out.u16(packet.version);
    out.u16(static_cast<std::uint16_t>(packet.headers.size()));
    for (const AmfHeader& header : packet.headers) {
        if (auto written = writeShortText(out, header.name); !written)
            return Failure {written.error()};
        out.byte(header.mustUnderstand ? 1 : 0);
        if (auto written = writeBody(out, writer, header.value); !written)
            return Failure {written.error()};
    }
    out.u16(static_cast<std::uint16_t>(packet.messages.size()));
    for (const AmfMessage& message : packet.messages) {
        if (auto written = writeShortText(out, message.targetUri); !written)
            return Failure {written.error()};
        if (auto written = writeShortText(out, message.responseUri); !written)
            return Failure {written.error()};
        if (auto written = writeBody(out, writer, message.body); !written)
            return Failure {written.error()};
    }
    return out.finish();
}

Result<AmfPacket> AmfPacketCodec::decode(QByteArrayView bytes, const DecodeLimits& limits)
{
    if (static_cast<std::size_t>(bytes.size()) > limits.maxPacketBytes)
        return Failure {u"packet of %1 bytes exceeds the limit of %2"_s.arg(bytes.size()).arg(limits.maxPacketBytes)};
    AmfInput in(bytes);
    AmfPacket packet;
    std::uint16_t count = 0;
    if (!in.u16(packet.version) || !in.u16(count))
        return Failure {u"packet shorter than its preamble"_s};
    if (packet.version != 0 && packet.version != 3)
        return Failure {u"unknown packet version %1"_s.arg(packet.version)};
    QString error;
    // Captures error by reference, so error has to be set before each call.
    const auto fail = [&](const QString& what) { return Failure {u"%1: %2"_s.arg(what, error)}; };
    // The count comes from the input and is not trusted for the allocation: a count of 65535 with
    // 10 bytes left reserves room for 10 headers.
    packet.headers.reserve(std::min<std::size_t>(count, in.remaining()));
    for (std::uint16_t i = 0; i < count; ++i) {
        AmfHeader header;
        Amf0Reader names(in, limits);
        std::uint8_t mustUnderstand = 0;
        if (!names.readShortText(header.name) || !in.byte(mustUnderstand)) {
            // The flag byte is read past the names reader, which then has no error text, so that
            // case gets a text of its own.
            error = names.error().isEmpty() ? u"header past the end"_s : names.error();
            return fail(u"header %1"_s.arg(i));
        }
        header.mustUnderstand = mustUnderstand != 0;
        if (!readBody(in, limits, header.value, error))
            return fail(u"header %1 (%2)"_s.arg(i).arg(header.name));
        packet.headers.push_back(std::move(header));
    }
    // Reuses count, which from here on holds the number of messages.
    if (!in.u16(count))
        return Failure {u"packet without its message count"_s};
    packet.messages.reserve(std::min<std::size_t>(count, in.remaining()));
    for (std::uint16_t i = 0; i < count; ++i) {
        AmfMessage message;
        Amf0Reader names(in, limits);
        if (!names.readShortText(message.targetUri) || !names.readShortText(message.responseUri)) {
            error = names.error();
            return fail(u"message %1"_s.arg(i));
        }
        if (!readBody(in, limits, message.body, error))
            return fail(u"message %1 (%2)"_s.arg(i).arg(message.targetUri));
        packet.messages.push_back(std::move(message));
    }
    return packet;
}

} // namespace platform::remoting
