#include "compose/editor_content.h"

#include "foundation/html_text.h"
#include "foundation/string_lists.h"
#include "platform/folders.h"

#include <algorithm>

QString StripTextBeforeHtmlTag(const QString& html)
{
    const qsizetype start = FindHtmlTag(html);
    return start > 0 ? html.mid(start) : html;
}

namespace {

/// The body section of the source: from its opening tag to the end of its closing tag, or to the end.
QString BodySection(const QString& source)
{
    const qsizetype start = source.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const qsizetype close = source.indexOf(QLatin1String("</body>"), start, Qt::CaseInsensitive);
    return close < 0 ? source.mid(start) : source.mid(start, close + 7 - start);
}

/// The body section without its opening and closing tags.
QString BodyContent(const QString& section)
{
    const qsizetype open = section.indexOf('>');
    if (open < 0)
        return {};
    QString content = section.mid(open + 1);
    if (content.endsWith(QLatin1String("</body>"), Qt::CaseInsensitive))
        content.chop(7);
    return content;
}

}  // namespace

bool IsBlankHtmlDocument(const QString& source)
{
    if (source == QLatin1String("ERROR"))
        return true;
    if (!source.contains(QLatin1String("<BODY"), Qt::CaseInsensitive))
        return source.size() < 100;
    const QString section = BodySection(source);
    if (section.isEmpty() || section.compare(QLatin1String("<BODY></BODY>"), Qt::CaseInsensitive) == 0)
        return true;
    const QString content = BodyContent(section).trimmed();
    return content.isEmpty() || content.compare(QLatin1String("<br>"), Qt::CaseInsensitive) == 0 ||
           content.compare(QLatin1String("<br/>"), Qt::CaseInsensitive) == 0 ||
           content.compare(QLatin1String("<br />"), Qt::CaseInsensitive) == 0;
}

QString EncodeNonAsciiAsEntities(const QString& html)
{
    QString result;
    result.reserve(html.size());
    const auto codePoints = html.toUcs4();
    for (const char32_t c : codePoints) {
        if (c < 128)
            result.append(QChar(char16_t(c)));
        else
            result.append(QStringLiteral("&#%1;").arg(quint32(c)));
    }
    return result;
}

QString PlainTextOfDocumentText(const QString& documentText)
{
    if (!documentText.contains(u'\t'))
        return documentText;
    QStringList lines = documentText.split(u'\n');
    lines.removeIf([](const QString& line) {
        return line.contains(u'\t') &&
               std::all_of(line.begin(), line.end(), [](QChar c) { return c == u'\t' || c == u' '; });
    });
    return lines.join(u'\n');
}

QString FinishHtmlBody(const QString& body, const HtmlBodyFinish& finish)
{
    HtmlMessagePreparation preparation;
    preparation.SetTitle = !finish.Subject.isNull() && finish.DocumentTitle.trimmed().isEmpty();
    preparation.Title = finish.Subject;
    preparation.AddDoctypeOnlyWhenMissing = finish.AddDoctypeToSource;
    preparation.RemovePreTags = finish.StripPreTags;
    return PrepareHtmlMessage(body, preparation);
}

QList<CharSetEntry> ReadCharSetList(const QString& fileName)
{
    QStringList lines;
    if (!LoadListFromFile(lines, fileName))
        return {{QStringLiteral("Default"), QString(), false}};
    QList<CharSetEntry> entries;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String("-")) {
            entries.append({{}, {}, true});
            continue;
        }
        const qsizetype hash = line.indexOf('#');
        if (hash < 0)
            entries.append({line, line, false});
        else
            entries.append({line.left(hash), line.mid(hash + 1), false});
    }
    return entries;
}

QString CharSetListFile()
{
    return SharedDataFolder() + QStringLiteral("charsets.ddt");
}
