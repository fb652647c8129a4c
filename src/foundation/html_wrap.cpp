#include "foundation/html_text.h"
#include "foundation/text_patterns.h"

#include <QRegularExpression>

#include <vector>

namespace {

constexpr qsizetype kMaxLineLength = 950;

bool IsBreakAfter(QChar character)
{
    return character == u'\t' || character == u' ' || character == u'-' || character == u'.' || character == u'>';
}

bool IsBlank(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\r' || character == u'\n';
}

/// Marks the places where a break would damage the message: inside a personalization token or condition tag, which
/// would then no longer be recognised, and inside an attribute value, where it would change a link or a style.
/// Entry i stands for a break before character i.
class ProtectedPlaces {
public:
    explicit ProtectedPlaces(const QString& text) : m_noBreak(text.size() + 1, false)
    {
        static const QRegularExpression condition("%CONDITION:[^%\\r\\n]*%", QRegularExpression::CaseInsensitiveOption);
        for (const QRegularExpression* pattern : {&PersonalizationTokenPattern(), &condition}) {
            for (auto match = pattern->globalMatch(text); match.hasNext();) {
                const auto found = match.next();
                Protect(found.capturedStart(), found.capturedEnd());
            }
        }
        ProtectAttributeValues(text);
    }

    bool MayBreakBefore(qsizetype position) const { return !m_noBreak[position]; }

private:
    void Protect(qsizetype start, qsizetype end)
    {
        for (qsizetype i = start + 1; i < end; ++i)
            m_noBreak[i] = true;
    }

    void ProtectAttributeValues(const QString& text)
    {
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            if (text[i] != u'<' || i + 1 >= size || !(text[i + 1].isLetter() || text[i + 1] == u'/'))
                continue;
            qsizetype j = i + 1;
            while (j < size && text[j] != u'>') {
                if (text[j] != u'=') {
                    ++j;
                    continue;
                }
                qsizetype start = j + 1;
                while (start < size && IsBlank(text[start]))
                    ++start;
                qsizetype end = start;
                if (start < size && (text[start] == u'"' || text[start] == u'\'')) {
                    const qsizetype close = text.indexOf(text[start], start + 1);
                    end = close < 0 ? size : close + 1;
                } else {
                    while (end < size && !IsBlank(text[end]) && text[end] != u'>')
                        ++end;
                }
                Protect(start, end);
                j = end;
            }
            i = j;
        }
    }

    std::vector<bool> m_noBreak;
};

/// The place to break a long piece of a line: the last allowed one within the limit, else the first one after it.
/// -1 when the piece has none.
qsizetype FindBreak(const QString& text, const ProtectedPlaces& places, qsizetype start, qsizetype end)
{
    const auto allowed = [&](qsizetype position) {
        return IsBreakAfter(text[position - 1]) && places.MayBreakBefore(position);
    };
    for (qsizetype position = start + kMaxLineLength; position > start; --position) {
        if (allowed(position))
            return position;
    }
    for (qsizetype position = start + kMaxLineLength + 1; position < end; ++position) {
        if (allowed(position))
            return position;
    }
    return -1;
}

QString Wrap(const QString& text)
{
    const ProtectedPlaces places(text);
    QString wrapped;
    wrapped.reserve(text.size() + text.size() / 400);
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\r' && text[lineEnd] != u'\n')
            ++lineEnd;

        qsizetype pieceStart = lineStart;
        while (lineEnd - pieceStart > kMaxLineLength) {
            const qsizetype cut = FindBreak(text, places, pieceStart, lineEnd);
            if (cut < 0)
                break;
            wrapped += QStringView(text).mid(pieceStart, cut - pieceStart);
            wrapped += u"\r\n";
            pieceStart = cut;
        }
        wrapped += QStringView(text).mid(pieceStart, lineEnd - pieceStart);

        if (lineEnd == text.size())
            break;
        wrapped += u"\r\n";
        lineStart =
            lineEnd + (text[lineEnd] == u'\r' && lineEnd + 1 < text.size() && text[lineEnd + 1] == u'\n' ? 2 : 1);
    }
    return wrapped;
}

bool HasLongLine(const QString& text)
{
    qsizetype length = 0;
    for (const QChar character : text) {
        length = character == u'\r' || character == u'\n' ? 0 : length + 1;
        if (length > kMaxLineLength)
            return true;
    }
    return false;
}

}  // namespace

QString WrapLongLines(const QString& text)
{
    if (!HasLongLine(text))
        return text;
    try {
        return Wrap(text);
    } catch (...) {
        // A message that cannot be wrapped is still better sent as it is.
        return text;
    }
}
