#include "foundation/rtf_text.h"

#include <QList>
#include <QSet>

namespace {

/// Destinations whose content is no text of the document.
bool IsHiddenDestination(const QString& word)
{
    static const QSet<QString> kHidden = {"fonttbl",      "colortbl",  "stylesheet", "info",      "pict",
                                          "object",       "header",    "footer",     "headerl",   "headerr",
                                          "footerl",      "footerr",   "footnote",   "listtable", "listoverridetable",
                                          "rsidtbl",      "generator", "xmlnstbl",   "themedata", "colorschememapping",
                                          "latentstyles", "datastore", "filetbl",    "revtbl",    "pgdsctbl"};
    return kHidden.contains(word);
}

struct Group {
    bool Hidden = false;
    int SkipAfterUnicode = 1;
};

}  // namespace

QString RtfToPlainText(const QString& rtf)
{
    if (!rtf.trimmed().startsWith(QStringLiteral("{\\rtf")))
        return rtf;
    QString text;
    QList<Group> groups{Group{}};
    QByteArray pendingBytes;  // \'hh escapes of one character set, decoded together
    const auto flushBytes = [&] {
        if (pendingBytes.isEmpty())
            return;
        if (!groups.last().Hidden)
            text += QString::fromLatin1(pendingBytes);
        pendingBytes.clear();
    };
    const auto put = [&](const QString& part) {
        flushBytes();
        if (!groups.last().Hidden)
            text += part;
    };
    int skip = 0;  // characters to pass over after a Unicode escape
    const qsizetype size = rtf.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = rtf[i];
        if (c == '{') {
            flushBytes();
            groups.append(groups.last());
            continue;
        }
        if (c == '}') {
            flushBytes();
            if (groups.size() > 1)
                groups.removeLast();
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            if (skip > 0) {
                --skip;
                continue;
            }
            put(QString(c));
            continue;
        }
        if (++i >= size)
            break;
        const QChar next = rtf[i];
        if (next == '\'') {
            if (i + 2 < size) {
                bool ok = false;
                const int code = rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 2;
                if (skip > 0) {
                    --skip;
                    continue;
                }
                if (ok)
                    pendingBytes.append(char(code));
            }
            continue;
        }
        if (next == '*') {
            groups.last().Hidden = true;
            continue;
        }
        if (!next.isLetter()) {
            // A control symbol: an escaped character, or a special one.
            if (next == '~')
                put(QStringLiteral("\u00A0"));
            else if (next == '-' || next == '_')
                put(next == '_' ? QStringLiteral("-") : QString());
            else if (next == '\n' || next == '\r')
                put(QStringLiteral("\n"));
            else
                put(QString(next));
            continue;
        }
        qsizetype end = i;
        while (end < size && rtf[end].isLetter())
            ++end;
        const QString word = rtf.mid(i, end - i);
        qsizetype numberEnd = end;
        if (numberEnd < size && rtf[numberEnd] == '-')
            ++numberEnd;
        while (numberEnd < size && rtf[numberEnd].isDigit())
            ++numberEnd;
        const QString number = rtf.mid(end, numberEnd - end);
        i = numberEnd;
        if (i < size && rtf[i] != ' ')
            --i;  // the delimiter belongs to the text
        if (IsHiddenDestination(word))
            groups.last().Hidden = true;
        else if (word == "par" || word == "line" || word == "sect" || word == "page")
            put(QStringLiteral("\n"));
        else if (word == "tab")
            put(QStringLiteral("\t"));
        else if (word == "cell")
            put(QStringLiteral("\t"));
        else if (word == "row")
            put(QStringLiteral("\n"));
        else if (word == "uc")
            groups.last().SkipAfterUnicode = number.toInt();
        else if (word == "u") {
            int code = number.toInt();
            if (code < 0)
                code += 65536;
            put(QString(QChar(char16_t(code))));
            skip = groups.last().SkipAfterUnicode;
        }
    }
    flushBytes();
    return text.trimmed();
}
