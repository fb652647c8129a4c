/*
 * Recognises and builds XMP segment data; both ReadXMPPacket overloads rest on IsXMPPacket for the
 * place where the text starts.
 */
#include "imaging/xmp_packet.h"

#include "imaging/io_params.h"

#include <cstring>

static_assert(sizeof kXmpSegmentIdentifier == 29);

const uint8_t* IsXMPPacket(const uint8_t* data, int length)
{
    // Only 24 of the identifier's 28 characters are compared, so the text start is taken from the
    // first zero byte, not from a fixed offset. With the full identifier that zero is at 28 and
    // the text starts at 29.
    if (!data || length < 30 || std::memcmp(data, kXmpSegmentIdentifier, 24) != 0)
        return nullptr;
    const void* zero = std::memchr(data, 0, static_cast<size_t>(length));
    return zero ? static_cast<const uint8_t*>(zero) + 1 : nullptr;
}

bool ReadXMPPacket(const uint8_t* data, int length, QByteArray& xmp)
{
    const uint8_t* text = IsXMPPacket(data, length);
    if (!text)
        return false;
    xmp = QByteArray(reinterpret_cast<const char*>(text), static_cast<qsizetype>(data + length - text));
    return true;
}

bool ReadXMPPacket(const uint8_t* data, int length, TPVIOParams& params)
{
    QByteArray xmp;
    if (!ReadXMPPacket(data, length, xmp))
        return false;
    params.SetXMP(xmp);
    return true;
}

QByteArray BuildXMPPacket(const QByteArray& xmp)
{
    QByteArray packet(kXmpSegmentIdentifier, sizeof kXmpSegmentIdentifier);  // with its zero byte
    packet += xmp;
    return packet;
}
