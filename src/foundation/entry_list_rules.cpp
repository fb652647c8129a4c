#include "foundation/entry_list_rules.h"

#include "foundation/prompts.h"
#include "foundation/text.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Words that the incoming mail reads as commands when a subject starts with them.
constexpr const char* kCommandWords[] = {"SUBSCRIBE", "UNSUBSCRIBE", "JOIN", "REMOVE", "CHANGE", "MODIFY"};

bool StartsWithCommandWord(const QString& line)
{
    const QString upper = line.toUpper();
    return std::any_of(std::begin(kCommandWords), std::end(kCommandWords),
                       [&](const char* word) { return upper.startsWith(QLatin1String(word)); });
}

bool AskToConvert(const QString& text)
{
    return MessageDialog({.Text = text, .Buttons = {Answer::Ok, Answer::Cancel}}) == Answer::Ok;
}

/// The entry that one line gives, or nothing when the line is refused.
std::optional<QString> ConvertLine(QString line, int options)
{
    using namespace EntryOption;
    if (options & WebSubmissionSubject && StartsWithCommandWord(line)) {
        ShowInformation("The subject lines for web submission messages cannot start with command strings, such as "
                        "Subscribe or Unsubscribe.");
        return std::nullopt;
    }
    if (options & NoCommasOrApostrophes && (line.contains(',') || line.contains('\''))) {
        if (!AskToConvert("An item contains a comma or an apostrophe.  These characters have special meanings, so "
                          "cannot be used.  They will be converted to an underscore character (_)"))
            return std::nullopt;
        line.replace(',', '_').replace('\'', '_');
    }
    if (options & NoBlanks && line.contains(' ')) {
        if (!AskToConvert("An item contains a space.  The space character is not supported and will be converted to "
                          "an underscore character (_)"))
            return std::nullopt;
        line.replace(' ', '_');
    } else if (options & NoBreakCharacters && ContainsAnyChar(line, u" ,.")) {
        ShowInformation("An item contains a break character (comma, period or a space).  These characters cannot be "
                        "used.");
        return std::nullopt;
    }
    if (options & LowerCase)
        line = line.toLower();
    if (options & UpperCase)
        line = line.toUpper();
    if (options & AddressPattern && !line.contains('@'))
        line.prepend("*@");
    if (options & DomainPattern) {
        if (!line.contains('.'))
            line.prepend('.');
        if (!line.contains('*'))
            line.prepend('*');
    }
    return line;
}

}  // namespace

QStringList ConvertEntryLines(const QStringList& lines, int options)
{
    const bool keepAsTyped = options & EntryOption::KeepAsTyped;
    QStringList result;
    QSet<QString> seen;
    for (const QString& typed : lines) {
        const QString trimmed = TrimAll(typed);
        if (trimmed.isEmpty())
            continue;
        const std::optional<QString> entry = ConvertLine(keepAsTyped ? typed : trimmed, options);
        if (!entry)
            continue;
        if (!keepAsTyped) {
            const QString key = entry->toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        result.append(*entry);
    }
    if (!keepAsTyped)
        std::stable_sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
            return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
        });
    return result;
}

QStringList SplitEntriesText(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(',');
}

QString JoinEntriesText(const QStringList& entries)
{
    return entries.join(',');
}
