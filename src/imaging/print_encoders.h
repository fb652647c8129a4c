#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The byte encoders of the PostScript and PDF writers. Each appends to the output and answers the bytes it wrote.

/// One group of 1 to 4 bytes as the high bytes of a big-endian number: "z" for four zero bytes, else the first
/// n + 1 of its five base-85 digits, each plus 33.
int ASCII85EncodeGroup(QByteArrayView group, QByteArray& output);
/// The bytes in groups of four, a line break after the group that brings a line to 75 characters or more, and "~>"
/// with a line break at the end. The group characters are added to runningTotal.
qint64 ASCII85EncodeBuffer(QByteArrayView source, QByteArray& output, qint64& runningTotal);
/// Runs of 2 to 128 equal bytes as 257 − length and the byte; other bytes as literals of up to 128, each ended by the
/// first byte that equals the one before it; then the end byte 128. ABCC gives 02 41 42 43 00 43 80.
qint64 RunLengthEncode(QByteArrayView source, QByteArray& output);
