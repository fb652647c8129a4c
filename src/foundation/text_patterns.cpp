#include "foundation/text_patterns.h"

#include "foundation/text.h"

#include <array>

namespace {

// Unless a pattern says otherwise, "." also matches line breaks: HTML tags and style blocks run over lines.
QRegularExpression Pattern(const char* text,
                           QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption)
{
    return QRegularExpression(QString::fromLatin1(text), options);
}

/// The searches for picture sources. Group 2 is the opening quote, or the blanks before an unquoted value, and must
/// recur after the value; group 3 is the source.
const QRegularExpression& QuotedImage()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<img\s[^>]*(src)\s*=\s*(")([^"]*)\2[^>]*>)");
    return pattern;
}

const QRegularExpression& QuotedVmlImage()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<v:imagedata\s[^>]*(src)\s*=\s*(")([^"]*)\2[^>]*>)");
    return pattern;
}

const QRegularExpression& UnquotedImage()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<img\s[^>]*(src)\s*=(\s*)([^\s">]*)\2[^>]*>)");
    return pattern;
}

const QRegularExpression& QuotedBodyBackground()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<(body)\s[^>]*background\s*=\s*(")([^"]*)\2[^>]*>)");
    return pattern;
}

const QRegularExpression& QuotedTableBackground()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<(table|td)\s[^>]*background\s*=\s*(")([^"]*)\2[^>]*>)");
    return pattern;
}

const QRegularExpression& UnquotedBodyBackground()
{
    static const QRegularExpression pattern = Pattern(R"((?i)<(body)\s[^>]*background\s*=(\s*)([^\s">]*)\2[^>]*>)");
    return pattern;
}

void AddSources(const QRegularExpression& pattern, const QString& html, ImageSources& found)
{
    for (auto match = pattern.globalMatch(html); match.hasNext();) {
        const QString source = match.next().captured(3);
        if (source.isEmpty())
            continue;
        found.Sources.append(source);
        if (found.FirstSource.isEmpty())
            found.FirstSource = source;
    }
}

struct SuffixText {
    TokenSuffix Flag;
    QStringView Text;
};
constexpr std::array<SuffixText, 5> kSuffixes = {{{TokenSuffix::Enc, u".ENC"},
                                                  {TokenSuffix::Link, u".LINK"},
                                                  {TokenSuffix::TiCase, u".TICASE"},
                                                  {TokenSuffix::UpCase, u".UPCASE"},
                                                  {TokenSuffix::LoCase, u".LOCASE"}}};

}  // namespace

const QRegularExpression& EmailAddressPattern()
{
    static const QRegularExpression pattern =
        Pattern(R"([_a-zA-Z\d\-\.][_a-zA-Z\d\-\.+']*@([_a-zA-Z\d\-]+(\.[_a-zA-Z\d\-]+)+))");
    return pattern;
}

const QRegularExpression& MemberUidPattern()
{
    static const QRegularExpression pattern = Pattern(R"((?i)UID([\d]+))");
    return pattern;
}

const QRegularExpression& PersonalizationTokenPattern()
{
    static const QRegularExpression pattern = Pattern(
        "%(FIELD:.*?|COLUMN:.*?|FULLNAME|FIRSTNAME|LASTNAME|COMPANY|EMAIL|POSTALADDRESS|MEMBERID|RESULT|"
        "RESULTINENGLISH|GROUP|DATE.*?|CurrentDay.*?|CurrentMonth.*?|CurrentYear.*?|DateCode.*?|READ_FROM_FILE:.*?|"
        "RANDOM:.*?|SENDEREMAIL|SENDERNAME|Signature|EMAIL_USER_NAME|EMAIL_DOMAIN_NAME)"
        "(|.TICASE|.UPCASE|.LOCASE|.ENC|.LINK|.ENC.LINK|.LINK.ENC)%",
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

ImageSources FindHtmlImageSources(const QString& html, ImageSourceSearch search)
{
    ImageSources found;
    if (search.IncludeImages) {
        AddSources(QuotedImage(), html, found);
        AddSources(QuotedVmlImage(), html, found);
        if (search.AllowUnquoted)
            AddSources(UnquotedImage(), html, found);
    }
    if (search.IncludeBodyBackground)
        AddSources(QuotedBodyBackground(), html, found);
    if (search.IncludeTableBackgrounds)
        AddSources(QuotedTableBackground(), html, found);
    if (search.IncludeBodyBackground && search.AllowUnquoted)
        AddSources(UnquotedBodyBackground(), html, found);
    return found;
}

QStringList CollectImageSources(const QString& html, bool allowUnquoted)
{
    return FindHtmlImageSources(html, {.IncludeImages = true,
                                       .AllowUnquoted = allowUnquoted,
                                       .IncludeTableBackgrounds = true,
                                       .IncludeBodyBackground = true})
        .Sources;
}

QString BodyBackgroundSource(const QString& html, bool allowUnquoted)
{
    return FindHtmlImageSources(html, {.IncludeImages = false,
                                       .AllowUnquoted = allowUnquoted,
                                       .IncludeTableBackgrounds = false,
                                       .IncludeBodyBackground = true})
        .FirstSource;
}

TokenSuffixes TokenSuffixFlags(QStringView token)
{
    // A suffix counts where it ends the token or is followed by "%" or ".", in any case of the letters a to z. The
    // personalization asks this for every token of every recipient, so it builds no texts.
    const auto matchesAt = [token](qsizetype at, QStringView upper) {
        for (qsizetype i = 0; i < upper.size(); ++i) {
            char16_t c = token[at + i].unicode();
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            if (c != upper[i].unicode())
                return false;
        }
        return true;
    };
    TokenSuffixes flags;
    for (const auto& [flag, text] : kSuffixes) {
        for (qsizetype at = 0; at + text.size() <= token.size(); ++at) {
            if (!matchesAt(at, text))
                continue;
            const qsizetype next = at + text.size();
            if (next == token.size() || token[next] == u'%' || token[next] == u'.') {
                flags |= flag;
                break;
            }
        }
    }
    return flags;
}

QString StripTokenSuffixes(const QString& token)
{
    if (!TokenSuffixFlags(token))
        return token;
    const bool closed = token.endsWith(u'%');
    QString text = closed ? token : token + u'%';
    // Each round removes at least one suffix, so the text gets shorter until none is left.
    while (TokenSuffixFlags(text)) {
        for (const auto& suffix : kSuffixes) {
            text = ReplaceAllText(text, suffix.Text.toString() + u'%', u"%");
            text = ReplaceAllText(text, suffix.Text.toString() + u'.', u".");
        }
    }
    if (!closed)
        text.chop(1);
    return text;
}

bool GetPersonalizationTokens(const QString& text, QStringList* list, bool stripSuffixes)
{
    bool found = false;
    for (auto match = PersonalizationTokenPattern().globalMatch(text); match.hasNext();) {
        const QString token = match.next().captured(0);
        found = true;
        if (!list)
            break;
        list->append(stripSuffixes ? StripTokenSuffixes(token) : token);
    }
    return found;
}

void ExtractEmailAddressesFromText(const QString& text, QStringList& list, bool alsoUids)
{
    for (auto match = EmailAddressPattern().globalMatch(text); match.hasNext();)
        list.append(match.next().captured(0));
    if (!alsoUids)
        return;
    for (auto match = MemberUidPattern().globalMatch(text); match.hasNext();)
        list.append(match.next().captured(0));
}

QString ReplaceFirstGroup(const QRegularExpression& pattern, QString text, const QString& replacement)
{
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(text);
        if (!match.hasMatch() || match.capturedStart(1) < 0)
            return text;
        if (match.captured(1) == replacement)
            return text;
        text.replace(match.capturedStart(1), match.capturedLength(1), replacement);
    }
}

QString UnescapeUrlAmpersands(const QString& html)
{
    static const QRegularExpression ampersand = Pattern(R"(http[s]?://\S*?&(amp;))");
    return ReplaceFirstGroup(ampersand, html, {});
}

QString CleanWordHtml(const QString& html)
{
    static const QRegularExpression attributes =
        Pattern(R"((?i)(;{0,1} {0,1}mso-([^">]+))|( {0,1}style="mso-([^>]+))|( lang=[A-Z][A-Z]-[A-Z][A-Z]))");
    static const QRegularExpression classes = Pattern(R"((?i) class=Mso[^\s>"']*)");
    static constexpr QStringView kEmptyMargin = u"style=\"MARGIN: 0cm 0cm 0pt; TEXT-AUTOSPACE: \"";

    QString text = html;
    text.remove(attributes);
    // A page that styles its paragraphs through the class needs it.
    if (!text.contains(u".MsoNormal"))
        text.remove(classes);
    text = ReplaceAllText(text, u' ' + kEmptyMargin.toString(), u"");
    return ReplaceAllText(text, u'\n' + kEmptyMargin.toString(), u"\n");
}

bool HasWordParagraphTags(QStringView html)
{
    return html.contains(u"<o:p>");
}

QString SetHtmlTitle(const QString& html, const QString& title)
{
    if (ContainsNoCase(u"<TITLE>", QStringView(html).left(300)))
        return ReplaceAllText(html, u"<TITLE></TITLE>", "<title>" + title + "</title>");
    return ReplaceAllText(html, u"<HEAD>", "<HEAD><TITLE>" + title + "</TITLE>");
}

QString RemoveStyleBlocks(const QString& html, const QString& headInsert)
{
    static const QRegularExpression styleBlock = Pattern(R"((?i)<style.*?</style>)");
    QString text = html;
    text.remove(styleBlock);
    if (!headInsert.isEmpty())
        text = ReplaceAllText(text, u"<HEAD>", "<HEAD>\r\n" + headInsert);
    return text;
}
