/*
 * Builds a packet by putting an identifier in front of XMP text, then recognises it and reads the
 * text back, and checks that data without the full identifier is refused.
 */
#include "imaging/xmp_packet.h"

#include <gtest/gtest.h>

TEST(XMPPacket, IsRecognisedByItsIdentifierAndBuiltWithIt)
{
    const QByteArray xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
    const QByteArray packet = BuildXMPPacket(xmp);
    // The identifier has 28 characters and a closing zero byte, 29 in total.
    EXPECT_EQ(packet.size(), xmp.size() + 29);
    EXPECT_EQ(packet.left(29), QByteArray("http://ns.adobe.com/xap/1.0/\0", 29));
    EXPECT_EQ(BuildXMPPacket({}).size(), 29);

    const auto* data = reinterpret_cast<const uint8_t*>(packet.constData());
    EXPECT_EQ(IsXMPPacket(data, int(packet.size())), data + 29);
    QByteArray back;
    ASSERT_TRUE(ReadXMPPacket(data, int(packet.size()), back));
    EXPECT_EQ(back, xmp);

    // Too short, another segment, or no zero byte within the length: not a packet, and the text stays.
    EXPECT_EQ(IsXMPPacket(data, 29), nullptr);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + QByteArray(40, 'x');
    EXPECT_EQ(IsXMPPacket(reinterpret_cast<const uint8_t*>(exif.constData()), int(exif.size())), nullptr);
    // Long enough and with the right letters, but an x stands where the zero byte belongs.
    const QByteArray unterminated = QByteArray("http://ns.adobe.com/xap/1.0/") + QByteArray(10, 'x');
    back = "kept";
    EXPECT_FALSE(
        ReadXMPPacket(reinterpret_cast<const uint8_t*>(unterminated.constData()), int(unterminated.size()), back));
    EXPECT_EQ(back, "kept");
}
