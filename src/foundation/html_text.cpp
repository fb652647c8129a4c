#include "foundation/html_text.h"

#include "foundation/text.h"
#include "foundation/text_patterns.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString LowerAZ(QStringView text)
{
    QString lower = text.toString();
    for (QChar& character : lower) {
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    }
    return lower;
}

bool StartsWithNoCase(QStringView text, QStringView start)
{
    return SameText(text.left(start.size()), start);
}

/// The lines of a text at CR LF, LF or CR; a break at the very end opens no further line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

struct InsertionPoint {
    qsizetype Line = -1;
    qsizetype Position = 0;
};

InsertionPoint FindBodyStart(const QStringList& lines)
{
    // A body tag that a comment hides on its own line counts only when there is no other.
    for (const bool skipCommented : {true, false}) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qsizetype tag = UpperAZ(lines[i]).indexOf(u"<BODY");
            if (tag < 0 || (skipCommented && lines[i].left(tag).contains(u"<!--")))
                continue;
            // The tag may go on over the following lines.
            for (qsizetype line = i, from = tag; line < lines.size(); ++line, from = 0) {
                const qsizetype close = lines[line].indexOf(u'>', from);
                if (close >= 0)
                    return {line, close + 1};
            }
            return {};
        }
    }
    return {};
}

InsertionPoint FindBodyEnd(const QStringList& lines)
{
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qsizetype tag = UpperAZ(lines[i]).lastIndexOf(u"</BODY>");
        if (tag >= 0)
            return {i, tag};
    }
    return {};
}

QString InsertIntoBody(const QString& html, const QString& text, bool atStart)
{
    if (text.isEmpty())
        return html;
    QStringList lines = SplitLines(html);
    const InsertionPoint point = atStart ? FindBodyStart(lines) : FindBodyEnd(lines);
    if (point.Line < 0)
        return atStart ? text + kLineBreak + html : html + kLineBreak + text;

    const QString line = lines[point.Line];
    const QString before = line.left(point.Position);
    const QString after = line.mid(point.Position);
    if (before.isEmpty()) {
        lines.insert(point.Line, text);
    } else if (after.isEmpty()) {
        lines.insert(point.Line + 1, text);
    } else {
        lines[point.Line] = before;
        lines.insert(point.Line + 1, text);
        lines.insert(point.Line + 2, after);
    }
    return lines.join(kLineBreak) + kLineBreak;
}

}  // namespace

qsizetype FindTextAnyCase(QStringView sub, QStringView text, qsizetype from)
{
    if (sub.isEmpty())
        return -1;
    for (const QString& form : {sub.toString(), UpperAZ(sub), LowerAZ(sub)}) {
        const qsizetype position = text.indexOf(form, from);
        if (position >= 0)
            return position;
    }
    return -1;
}

bool HasHtmlTag(QStringView text)
{
    return ContainsNoCase(u"<HTML", text.left(200));
}

bool HasBodyTag(QStringView text)
{
    return ContainsNoCase(u"<BODY", text.left(1000));
}

bool HasDoctype(QStringView text)
{
    return ContainsNoCase(u"<!DOCTYPE", text.left(200));
}

bool HasTitleTag(QStringView text)
{
    return ContainsNoCase(u"<TITLE>", text.left(300));
}

QString GetHtmlTitle(const QString& html)
{
    const qsizetype tag = UpperAZ(html).indexOf(u"<TITLE>");
    if (tag < 0)
        return {};
    const qsizetype start = tag + 7;
    const qsizetype end = html.indexOf(u'<', start);
    return end < 0 ? QString() : html.mid(start, end - start);
}

QString GetHtmlTagText(const QString& html, const QString& tag)
{
    const QString opening = tag.startsWith(u'<') ? tag : '<' + tag + '>';
    const QString closing = "</" + opening.mid(1);
    const qsizetype open = FindTextAnyCase(opening, html);
    if (open < 0)
        return {};
    const qsizetype start = open + opening.size();
    const qsizetype close = FindTextAnyCase(closing, html, start);
    if (close < 0 || close - start < 2)
        return {};
    return html.mid(start, close - start);
}

qsizetype FindHtmlTag(QStringView text)
{
    for (const QStringView form : {u"<HTML", u"<html", u"<Html"}) {
        const qsizetype position = text.indexOf(form);
        if (position >= 0)
            return position;
    }
    return -1;
}

bool IsWebUrl(QStringView text)
{
    return StartsWithNoCase(text, u"http://") || StartsWithNoCase(text, u"https://");
}

bool IsHttpsUrl(QStringView text)
{
    return StartsWithNoCase(text, u"https://");
}

bool IsFtpUrl(QStringView text)
{
    return StartsWithNoCase(text, u"ftp://");
}

bool IsCssFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && SameText(QStringView(name).mid(dot), u".css");
}

bool IsWesternCharset(QStringView name)
{
    return SameText(name, u"iso-8859-1") || SameText(name, u"Windows-1252");
}

QString EscapeHtmlChars(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'<': escaped += u"&lt;"; break;
        case u'>': escaped += u"&gt;"; break;
        case u'"': escaped += u"&quot;"; break;
        default: escaped += character;
        }
    }
    return escaped;
}

QString EncodeHtmlEntities(QStringView html)
{
    QString encoded;
    encoded.reserve(html.size());
    for (const char32_t code : html.toUcs4()) {
        if (code < 128)
            encoded += QChar(char16_t(code));
        else
            encoded += QStringLiteral("&#%1;").arg(uint(code));
    }
    return encoded;
}

QString TextToHtml(const QString& text, const HtmlFromText& options)
{
    if (text.isEmpty())
        return {};
    QStringList lines = SplitLines(EscapeHtmlChars(text));
    if (options.LinkUrls) {
        for (QString& line : lines)
            line = LinkFirstHttpUrl(line);
    }
    QString html = (options.BrBeforeFirst ? "<BR>" : "") + lines.join(u"<BR>");
    if (options.PointSize > 0)
        html = QString("<FONT SIZE=\"%1\">").arg(PointsToHtmlFontSize(options.PointSize)) + html + "</FONT>";
    if (!options.FontFace.isEmpty())
        html = "<FONT FACE=\"" + options.FontFace + "\">" + html + "</FONT>";
    return html;
}

QString LinkFirstHttpUrl(const QString& line)
{
    const qsizetype start = UpperAZ(line).indexOf(u"HTTP://");
    if (start < 0)
        return line;
    // The line is usually escaped already, so a quote after the address has become "&quot;".
    qsizetype end = start;
    while (end < line.size() && line[end] != u' ' && line[end] != u',' && line[end] != u'"' &&
           !QStringView(line).mid(end).startsWith(u"&quot;"))
        ++end;
    const QString address = line.mid(start, end - start);
    return line.left(start) + "<A HREF=\"" + address + "\">" + address + "</A>" + line.mid(end);
}

QString MakeHtmlLink(const QString& text, const QString& address, bool isEmail)
{
    if (address.isEmpty())
        return text;
    return "<A HREF=\"" + (isEmail ? "mailto:" + address : address) + "\">" + text + "</A>";
}

QString MakeStyleBlock(const QString& css)
{
    if (css.isEmpty())
        return {};
    return "<style type=\"text/css\">\r\n<!--\r\n" + css + "\r\n-->\r\n</Style>\r\n";
}

QString MakeHtmlDocument(const QString& body, const QString& css)
{
    return "<HTML>\r\n<HEAD>\r\n" + MakeStyleBlock(css) + "</HEAD>\r\n<BODY>\r\n" + body + "\r\n</BODY>\r\n</HTML>";
}

QString InsertAtBodyStart(const QString& html, const QString& text)
{
    return InsertIntoBody(html, text, true);
}

QString InsertBeforeBodyEnd(const QString& html, const QString& text)
{
    return InsertIntoBody(html, text, false);
}

QString RemoveTagAnyCase(const QString& html, const QString& tag)
{
    QString text = html;
    for (int removed = 0; removed < 1001; ++removed) {
        const qsizetype position = FindTextAnyCase(tag, text);
        if (position < 0)
            break;
        text.remove(position, tag.size());
    }
    return text;
}

QString AddHtmlTagAttribute(const QString& html, const QString& attribute)
{
    const qsizetype tag = FindHtmlTag(html);
    if (tag < 0)
        return html;
    // The tag of a short document is searched as well, so that its attribute is not written twice.
    if (ContainsNoCase(attribute, QStringView(html).mid(tag, 100)))
        return html;
    QString text = html;
    return text.insert(tag + 5, ' ' + attribute);
}

QString DecodeUrlSpaces(const QString& text)
{
    return ReplaceAllText(ReplaceAllText(text, u"%20", u" "), u"&amp;", u"&");
}

QString PrepareHtmlMessage(const QString& html, const HtmlMessagePreparation& options)
{
    QString text = html;
    if (options.SetTitle)
        text = SetHtmlTitle(text, TextToHtml(options.Title));
    text = WrapLongLines(text);
    text = UnescapeUrlAmpersands(text);
    if (options.RemovePreTags)
        text = RemoveTagAnyCase(RemoveTagAnyCase(text, "<PRE>"), "</PRE>");
    if (!HasHtmlTag(text))
        text = HasBodyTag(text) ? "<HTML>\r\n" + text + "\r\n</HTML>" : MakeHtmlDocument(text);
    if (options.AddDoctypeOnlyWhenMissing && HasDoctype(text))
        return text;
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n" + text;
}

int PointsToHtmlFontSize(int points)
{
    static constexpr struct {
        int UpTo;
        int Size;
    } kSteps[] = {{8, 1}, {10, 2}, {12, 3}, {14, 4}, {18, 5}, {24, 6}};
    for (const auto& step : kSteps) {
        if (points <= step.UpTo)
            return step.Size;
    }
    return 7;
}

int HtmlFontSizeToPoints(int size)
{
    switch (size % 128) {
    case 1: return 8;
    case 2: return 10;
    case 4: return 14;
    case 5: return 18;
    case 6: return 24;
    case 7: return 36;
    default: return 12;
    }
}

QString ColorToHtml(QColor color)
{
    const QColor rgb = color.toRgb();
    return QString("#%1%2%3")
        .arg(rgb.red(), 2, 16, QChar('0'))
        .arg(rgb.green(), 2, 16, QChar('0'))
        .arg(rgb.blue(), 2, 16, QChar('0'))
        .toUpper();
}

QColor HtmlToColor(QStringView text)
{
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QStringView digits = text.mid(1 + 2 * i, 2);
        if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHex))
            return {};
        parts[i] = digits.toInt(nullptr, 16);
    }
    return QColor(parts[0], parts[1], parts[2]);
}
