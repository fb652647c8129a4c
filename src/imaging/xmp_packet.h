#pragma once

#include <QByteArray>

#include <cstdint>

class TPVIOParams;

// The XMP packet of a JPEG APP1 segment: the XMP namespace identifier (28 characters), a zero byte, then the packet's
// text. Recognising it lets the JPEG writer drop a picture's old packets before it adds the new one.

/// The identifier that heads an XMP segment, without its zero byte.
inline constexpr char kXmpSegmentIdentifier[] = "http://ns.adobe.com/xap/1.0/";

/// Where the XMP text starts inside the segment data, or nullptr: the data holds at least 30 bytes, its first 24
/// equal those of the identifier, and a zero byte follows within the data; the text starts after that zero.
const uint8_t* IsXMPPacket(const uint8_t* data, int length);

/// The packet's text, from its start to the end of the data, into xmp; false, and xmp untouched, when the data is
/// not an XMP packet.
bool ReadXMPPacket(const uint8_t* data, int length, QByteArray& xmp);
/// The same into the parameters through TPVIOParams::SetXMP, which also parses the text; the parameters stay
/// untouched when the data is not an XMP packet.
bool ReadXMPPacket(const uint8_t* data, int length, TPVIOParams& params);

/// The segment data for the text: the identifier, a zero byte, the text (length: the text's + 29).
QByteArray BuildXMPPacket(const QByteArray& xmp);
