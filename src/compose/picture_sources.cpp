/*
 * Rewrites picture sources in HTML text with regular expressions. One general routine walks the
 * matches of a pattern and lets a callback write each replacement; the image rewriting runs it
 * four times, each pass working on the result of the one before. The patterns for pictures and
 * quoted backgrounds number their sub-matches alike, so that one callback serves both.
 */
#include "compose/picture_sources.h"

namespace {

constexpr auto kOptions = QRegularExpression::CaseInsensitiveOption;

const QRegularExpression& UnquotedBackground()
{
    // The value may not begin with a quote, so backgrounds that are already quoted do not match.
    static const QRegularExpression pattern(R"((<(body|table|td)\s[^>]*?background\s*=\s*)([^"\s>]+))", kOptions);
    return pattern;
}

// Sub-match 3 is the whole source, 4 its folder part, 5 the file name and 6 the closing quote with the rest of the
// tag.
const QRegularExpression& PictureSource()
{
    static const QRegularExpression pattern(R"((<(img|v:imagedata)\s[^>]*?src\s*=\s*")(([^"]*?)([^/\\:"]*))("[^>]*>))",
                                            kOptions);
    return pattern;
}

const QRegularExpression& QuotedBackground()
{
    static const QRegularExpression pattern(
        R"((<(body|table|td)\s[^>]*?background\s*=\s*")(([^"]*?)([^/\\:"]+))("[^>]*>))", kOptions);
    return pattern;
}

const QRegularExpression& BaseTag()
{
    static const QRegularExpression pattern(R"((<BASE\s[^>]*?(HREF=.*?>)))", kOptions);
    return pattern;
}

/// Sources that are not local files: web and FTP addresses, pictures inside the address, and tokens that become a
/// path only for each recipient.
const QRegularExpression& NotALocalFile()
{
    // "cid:" is not listed, so such a source is rewritten too: its prefix falls into the folder
    // part, and "cid:a.png" comes out as "cid:a.png" again.
    static const QRegularExpression pattern(R"(^(?:(?:https?|ftp)://|data:|%.*%$))",
                                            kOptions | QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

constexpr int kSource = 3;

}  // namespace

QString ReplaceSubMatches(const QString& text, const QRegularExpression& pattern, int subExpression,
                          const QRegularExpression& exclusionPattern, bool excludeWhenMatching,
                          const std::function<QString(const QRegularExpressionMatch&)>& callback)
{
    QString result;
    // The end of the last replaced match. A skipped match does not move it, so its text is copied
    // unchanged with the next gap or with the tail.
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.lastCapturedIndex() < subExpression)
            continue;
        // A default-made expression is valid but has an empty pattern, which would match every
        // text; it has to mean no exclusion.
        if (exclusionPattern.isValid() && !exclusionPattern.pattern().isEmpty() &&
            exclusionPattern.match(match.captured(subExpression)).hasMatch() == excludeWhenMatching)
            continue;
        result += QStringView(text).sliced(copied, match.capturedStart() - copied);
        result += callback(match);
        copied = match.capturedEnd();
    }
    result += QStringView(text).sliced(copied);
    return result;
}

QString SetImageSources(const QString& html, bool toContentId, bool blanksAsUnderscore)
{
    // Quotes come first, because the pattern for backgrounds further down finds only quoted
    // values.
    QString text = ReplaceSubMatches(
        html, UnquotedBackground(), 3, QRegularExpression(), true,
        [](const QRegularExpressionMatch& match) { return match.captured(1) + u'"' + match.captured(3) + u'"'; });
    const auto rewrite = [&](const QRegularExpressionMatch& match) {
        QString file = match.captured(5);
        if (!toContentId)
            return match.captured(1) + file + match.captured(6);
        // Both a real blank and its escaped form become "_", so "my%20cat.png" and "my cat.png"
        // give the same id.
        if (blanksAsUnderscore)
            file.replace(u' ', u'_').replace(QLatin1String("%20"), QLatin1String("_"));
        return match.captured(1) + "cid:" + file + match.captured(6);
    };
    text = ReplaceSubMatches(text, PictureSource(), kSource, NotALocalFile(), true, rewrite);
    text = ReplaceSubMatches(text, QuotedBackground(), kSource, NotALocalFile(), true, rewrite);
    // The sources are bare names or ids by now, and a base address left in place would change what
    // they resolve to.
    return ReplaceSubMatches(text, BaseTag(), 1, QRegularExpression(), true,
                             [](const QRegularExpressionMatch&) { return QString(); });
}
