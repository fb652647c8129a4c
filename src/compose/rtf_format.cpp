/*
 * Recognises RTF by its opening characters, empties a letter for text that has them, and writes a
 * letter's plain text as one RTF group with the format's own signs escaped.
 */
#include "compose/rtf_format.h"

#include "compose/letter_document.h"

#include <QTextCursor>

// Interim: plain text through RTF's outline, until the reader and writer of their own files land.

bool LooksLikeRtf(const QString& text)
{
    return text.trimmed().startsWith("{\\rtf");
}

bool ReadRtf(const QString& rtf, LetterDocument& letter, QString* error)
{
    if (!LooksLikeRtf(rtf)) {
        if (error)
            *error = "The text is not in Rich Text Format.";
        return false;
    }
    letter.Clear();
    return true;
}

QString WriteRtf(const LetterDocument& letter)
{
    QString out = "{\\rtf1\\ansi ";
    for (const QChar c : letter.PlainText()) {
        if (c == '\n')
            out += "\\par ";
        else if (c == '\\' || c == '{' || c == '}')
            out += QString("\\") + c;
        else if (c.unicode() < 128)
            out += c;
        else
            out += QString("\\u%1?").arg(static_cast<short>(c.unicode()));
    }
    return out + "}";
}
