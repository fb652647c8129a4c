/*
 * Turns raw bytes into ASCII85 text or run-length packed data. The buffer encoder walks its source
 * in fours and has the group encoder write the digits, adding only line breaks and the end mark.
 * The run-length encoder works alone, and no state outlives a call.
 */
#include "imaging/print_encoders.h"

#include <algorithm>
#include <cstdint>

int ASCII85EncodeGroup(QByteArrayView group, QByteArray& output)
{
    const int n = static_cast<int>(std::clamp<qsizetype>(group.size(), 1, 4));
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | (i < group.size() ? static_cast<uint8_t>(group[i]) : 0u);
    // A short group of zeros keeps its digits, because z stands for four whole bytes: one zero
    // byte gives !!.
    if (n == 4 && value == 0) {
        output += 'z';
        return 1;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i) {
        digits[i] = static_cast<char>(value % 85 + 33);
        value /= 85;
    }
    output.append(digits, n + 1);
    return n + 1;
}

qint64 ASCII85EncodeBuffer(QByteArrayView source, QByteArray& output, qint64& runningTotal)
{
    qint64 written = 0;
    int line = 0;
    for (qsizetype at = 0; at < source.size(); at += 4) {
        const int characters =
            ASCII85EncodeGroup(source.sliced(at, std::min<qsizetype>(4, source.size() - at)), output);
        runningTotal += characters;
        written += characters;
        line += characters;
        // A group is never split, so a line can reach 79 characters: 74, then five more.
        if (line >= 75) {
            output += "\r\n";
            written += 2;
            line = 0;
        }
    }
    output += "~>\r\n";
    return written + 4;
}

qint64 RunLengthEncode(QByteArrayView source, QByteArray& output)
{
    const qsizetype start = output.size();
    const qsizetype length = source.size();
    qsizetype j = 0;
    while (j < length) {
        qsizetype run = 1;
        while (j + run < length && run < 128 && source[j + run] == source[j])
            ++run;
        if (run >= 2) {
            // A run of 2 gives 255 and one of 128 gives 129, which leaves 128 free as the end
            // mark.
            output += static_cast<char>(1 - run);
            output += source[j];
            j += run;
            continue;
        }
        qsizetype end = j + 1;
        while (end < length && end - j < 128 && source[end] != source[end - 1])
            ++end;
        output += static_cast<char>(end - j - 1);
        output.append(source.sliced(j, end - j));
        j = end;
    }
    output += static_cast<char>(128);
    return output.size() - start;
}
