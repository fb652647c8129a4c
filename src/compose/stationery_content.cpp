/*
 * Examines and rewrites stationery and message HTML as text, with regular expressions instead of a
 * parsed document. Functions take HTML and return a new string or an answer, and share only the
 * compiled patterns, which are built once on first use. The body tag is the common anchor:
 * HtmlBodyContent, RemoveStationeryPicture and WithSampleMessage all find it first, so that the
 * head is left out of their search, and fall back to the whole text without one.
 */
#include "compose/stationery_content.h"

#include "foundation/html_text.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QRegularExpression& BodyOpen()
{
    static const QRegularExpression pattern(R"(<body\b[^>]*>)", QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& PictureTag()
{
    // The word boundary keeps longer tag names that begin with the same letters, such as "image",
    // from matching.
    static const QRegularExpression pattern(R"(<img\b[^>]*>)", QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

/// The folder in upper case with "/" at its end, for comparing.
QString FolderKey(const QString& folder)
{
    // The closing "/" makes a prefix test respect whole folder names: "/ST/FLOW/" is no prefix of
    // "/ST/FLOWERS/A.PNG". Upper case makes it ignore case.
    QString key = QDir::cleanPath(folder).toUpper();
    return key.endsWith(u'/') ? key : key + u'/';
}

QString SourceOf(const QString& tag)
{
    static const QRegularExpression src(R"re(\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))re",
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = src.match(tag);
    if (!match.hasMatch())
        return {};
    // One group for each way of quoting: double, single or none. An empty source matches with
    // length 0 and falls through to the empty result.
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedLength(group) > 0)
            return match.captured(group);
    }
    return {};
}

/// The local file that a picture source names, resolved against the base folder; empty for a web address.
QString LocalFileOf(const QString& source, const QString& baseFolder)
{
    if (source.isEmpty() || source.startsWith("cid:", Qt::CaseInsensitive) ||
        source.startsWith("data:", Qt::CaseInsensitive) || IsWebUrl(source))
        return {};
    // Has to come before the path tests: a "file:" address is no absolute path and would otherwise
    // be joined to the base folder.
    if (source.startsWith("file:", Qt::CaseInsensitive))
        return QUrl(source).toLocalFile();
    if (QDir::isAbsolutePath(source) || baseFolder.isEmpty())
        return QDir::cleanPath(source);
    // Decodes and then resolves: "../pics/a%20b.png" against "/d/mail" becomes "/d/pics/a b.png".
    return QDir::cleanPath(QDir(baseFolder).filePath(QUrl::fromPercentEncoding(source.toUtf8())));
}

}  // namespace

QString HtmlBodyContent(const QString& html)
{
    const QRegularExpressionMatch open = BodyOpen().match(html);
    if (!open.hasMatch())
        return html;
    const qsizetype start = open.capturedEnd();
    // The last closing tag is taken, so a body tag closed earlier in the text does not cut the
    // content short. In "Hi" between body tags without attributes, start is 6 and end is 8, which
    // gives 2 characters. Without a closing tag, end is -1 and the rest of the text is returned.
    const qsizetype end = html.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    return html.mid(start, end >= start ? end - start : -1);
}

StationeryPictureRemoval RemoveStationeryPicture(const QString& html, const QString& stationeryFolder,
                                                 const QString& baseFolder)
{
    const QRegularExpressionMatch open = BodyOpen().match(html);
    const qsizetype bodyStart = open.hasMatch() ? open.capturedEnd() : 0;
    // Only the first picture after the body tag is considered; when that one is not from a
    // stationery, later ones are not tried.
    const QRegularExpressionMatch picture = PictureTag().match(html, bodyStart);
    if (!picture.hasMatch())
        return {html, false};
    const QString tag = picture.captured();
    const QString upper = tag.toUpper();
    bool stationery = upper.contains(u"RIDIMG");
    if (!stationery && !stationeryFolder.isEmpty()) {
        const QString folder = FolderKey(stationeryFolder);
        stationery = upper.contains(QDir::cleanPath(stationeryFolder).toUpper());
        // Finds sources whose text does not contain the folder: "../Stationery/leaf.png" against
        // "/d/mail" resolves into "/d/Stationery/".
        const QString file = LocalFileOf(SourceOf(tag), baseFolder);
        stationery = stationery || (!file.isEmpty() && file.toUpper().startsWith(folder));
    }
    if (!stationery)
        return {html, false};
    QString result = html;
    // The positions come from the match on html itself, not from the upper-case copy, whose length
    // could differ.
    result.remove(picture.capturedStart(), picture.capturedLength());
    return {result, true};
}

bool HasVisibleText(const QString& bodyHtml)
{
    static const QRegularExpression hidden(R"((?is)<(style|script)\b.*?</\1\s*>|<!--.*?-->)");
    static const QRegularExpression tags(R"(<[^>]*>)");
    static const QRegularExpression blanks(R"(&nbsp;|&#160;|&#xa0;)", QRegularExpression::CaseInsensitiveOption);
    QString text = bodyHtml;
    // Styles, scripts and comments must go before the tags: removing just their tags would leave
    // their content behind as text. Non-breaking spaces written as characters need no pattern,
    // since isSpace covers them; any other entity counts as text.
    text.remove(hidden);
    text.remove(tags);
    text.remove(blanks);
    for (const QChar c : std::as_const(text)) {
        if (!c.isSpace())
            return true;
    }
    return false;
}

bool HasPicture(const QString& bodyHtml)
{
    return PictureTag().match(bodyHtml).hasMatch();
}

bool HasTable(const QString& bodyHtml)
{
    static const QRegularExpression table(R"(<table\b)", QRegularExpression::CaseInsensitiveOption);
    return table.match(bodyHtml).hasMatch();
}

QString AnchorPictureSources(const QString& html, const QString& baseFolder)
{
    if (baseFolder.isEmpty())
        return html;
    static const QRegularExpression attribute(R"re(\b(src|background)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re",
                                              QRegularExpression::CaseInsensitiveOption);
    // Also matches a drive letter, so "C:/pics/a.png" is left alone as a full path.
    static const QRegularExpression scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    QString result;
    qsizetype done = 0;
    QRegularExpressionMatchIterator it = attribute.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        int group = 2;
        // Looks for the group that took part in the match, even with an empty value; an unused
        // group starts at -1. One of the three alternatives has to match, so the search ends by
        // group 4.
        while (group <= 4 && match.capturedStart(group) < 0)
            ++group;
        const QString source = match.captured(group);
        // Skipping leaves done where it is, so the untouched attribute is copied along with the
        // next piece or with the tail.
        if (source.isEmpty() || source.startsWith(u'/') || source.startsWith(u'%') || source.startsWith(u'#') ||
            scheme.match(source).hasMatch())
            continue;
        const QString path = QDir::cleanPath(QDir(baseFolder).filePath(QUrl::fromPercentEncoding(source.toUtf8())));
        result += QStringView(html).mid(done, match.capturedStart() - done);
        // The value is written in double quotes however it was quoted before: with the base folder
        // "/st", src='a.png' becomes src="/st/a.png".
        result += match.captured(1) + "=\"" + EscapeHtmlChars(path) + '"';
        done = match.capturedEnd();
    }
    // A match is never empty, so done is 0 only when nothing was replaced.
    return done == 0 ? html : result + html.mid(done);
}

QString TrimEmptyParagraphs(const QString& html)
{
    // Each paragraph may hold blanks and at most one line break or non-breaking space entity; one
    // with two breaks counts as content and ends the run. Text made up of empty paragraphs alone
    // becomes empty here, leaving nothing for the trailing pattern.
    static const QRegularExpression leading(R"(^(?:\s*<p\b[^>]*>\s*(?:<br\s*/?>|&nbsp;)?\s*</p>)+\s*)",
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trailing(R"(\s*(?:<p\b[^>]*>\s*(?:<br\s*/?>|&nbsp;)?\s*</p>\s*)+$)",
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = html;
    text.remove(leading);
    text.remove(trailing);
    return text;
}

QString WithSampleMessage(const QString& stationeryHtml)
{
    static const QStringList kSample = {
        "Dear members,",
        "Our spring meeting is on 12 April at the town hall. We hope to see you there.",
        "Best wishes,<br>The committee",
    };
    static const QRegularExpression empty(R"((<p\b[^>]*>)\s*(?:<br\s*/?>|&nbsp;)?\s*</p>)",
                                          QRegularExpression::CaseInsensitiveOption);
    // Only the body is tested, since the title in the head would count as visible text.
    if (HasVisibleText(HtmlBodyContent(stationeryHtml)))
        return stationeryHtml;
    const QRegularExpressionMatch body = BodyOpen().match(stationeryHtml);
    const qsizetype start = body.hasMatch() ? body.capturedEnd() : 0;
    const QRegularExpressionMatch place = empty.match(stationeryHtml, start);
    // Reusing the opening tag with its attributes gives all sample paragraphs the style of the
    // paragraph they replace.
    const QString open = place.hasMatch() ? place.captured(1) : QString("<p>");
    QString sample;
    for (const QString& paragraph : kSample)
        sample += open + paragraph + "</p>\n";
    QString html = stationeryHtml;
    if (place.hasMatch())
        return html.replace(place.capturedStart(), place.capturedLength(), sample);
    const qsizetype end = html.lastIndexOf(QLatin1String("</body"), -1, Qt::CaseInsensitive);
    // Without a closing body tag, end is -1 and the sample goes to the very end.
    return end >= start ? html.insert(end, sample) : html + sample;
}

QString NewTableHtml(int rows, int columns, const QString& tableAttributes, const QString& caption,
                     const QString& cellAttributes)
{
    // Both attribute strings are inserted as they stand, so they must already be valid attribute
    // text; the caption is plain text and is escaped.
    const QString table =
        tableAttributes.trimmed().isEmpty() ? QString("<table>") : "<table " + tableAttributes.trimmed() + ">";
    const QString cell =
        (cellAttributes.trimmed().isEmpty() ? QString("<td>") : "<td " + cellAttributes.trimmed() + ">") +
        "&nbsp;</td>";
    QString html = table;
    if (!caption.isEmpty())
        html += "<caption>" + EscapeHtmlChars(caption) + "</caption>";
    html += "<tbody>";
    // Counts below 1 are raised to 1: 0 rows and 2 columns give one row of two cells.
    for (int row = 0; row < std::max(rows, 1); ++row)
        html += "<tr>" + cell.repeated(std::max(columns, 1)) + "</tr>";
    return html + "</tbody></table>";
}
