#include "compose/editor_content.h"

#include "foundation/html_text.h"
#include "foundation/string_lists.h"
#include "platform/folders.h"

#include <QRegularExpression>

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

namespace {

/// The value of an attribute of a tag's text, quoted or not; null when the tag has none.
QString AttributeValue(const QString& tag, const QString& name)
{
    static const QString pattern = QString::fromLatin1(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re");
    const QRegularExpression expression(pattern.arg(QRegularExpression::escape(name)),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(tag);
    if (!match.hasMatch())
        return {};
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return match.captured(group);
    }
    return {};
}

/// A length in pixels: "400", "400px"; 0 for any other unit, a percentage or nothing.
int PixelLength(const QString& value)
{
    static const QRegularExpression pixels(QString::fromLatin1(R"(^\s*(\d+)\s*(?:px)?\s*$)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pixels.match(value);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

int StyleLength(const QString& style, const QString& property)
{
    const QRegularExpression expression(
        QString::fromLatin1(R"((?:^|[;\s])%1\s*:\s*([^;]+))").arg(QRegularExpression::escape(property)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expression.match(style);
    return match.hasMatch() ? PixelLength(match.captured(1)) : 0;
}

}  // namespace

QList<ShownPicture> FindShownPictures(const QString& html)
{
    static const QRegularExpression images(QString::fromLatin1(R"(<img\b([^>]*)>)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<ShownPicture> pictures;
    for (const QRegularExpressionMatch& match : images.globalMatch(html)) {
        const QString attributes = match.captured(1);
        const QString source = AttributeValue(attributes, QStringLiteral("src"));
        if (source.isEmpty())
            continue;
        const QString style = AttributeValue(attributes, QStringLiteral("style"));
        int width = StyleLength(style, QStringLiteral("width"));
        int height = StyleLength(style, QStringLiteral("height"));
        if (width == 0)
            width = PixelLength(AttributeValue(attributes, QStringLiteral("width")));
        if (height == 0)
            height = PixelLength(AttributeValue(attributes, QStringLiteral("height")));
        pictures.append({source, width, height});
    }
    return pictures;
}
