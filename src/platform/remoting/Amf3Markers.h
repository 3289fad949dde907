#pragma once

#include <cstdint>

// The AMF3 type markers and the class names that the codec treats specially.
namespace platform::remoting::amf3 {

enum Marker : std::uint8_t {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDocument = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
    VectorInt = 0x0D,
    VectorUint = 0x0E,
    VectorDouble = 0x0F,
    VectorObject = 0x10,
    Dictionary = 0x11,
};

inline constexpr char16_t ArrayCollectionAlias[] = u"flex.messaging.io.ArrayCollection";
inline constexpr char16_t ObjectProxyAlias[] = u"flex.messaging.io.ObjectProxy";
inline constexpr char16_t AsyncMessageAlias[] = u"flex.messaging.messages.AsyncMessage";
// The small forms of the acknowledge, async and command messages.
inline constexpr char16_t SmallAcknowledgeAlias[] = u"DSK";
inline constexpr char16_t SmallAsyncAlias[] = u"DSA";
inline constexpr char16_t SmallCommandAlias[] = u"DSC";

} // namespace platform::remoting::amf3
