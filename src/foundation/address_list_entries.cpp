#include "foundation/address_list_entries.h"

#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/ini_file.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"

#include <QSet>

namespace {

constexpr qsizetype kLongestSplitPaste = 8000;

/// Tells whether a text was met before, ignoring case; each line is one look-up, however long the list.
class SeenTexts {
public:
    bool Add(const QString& text) { return !Contains(text) && (m_seen.insert(text.toCaseFolded()), true); }
    bool Contains(const QString& text) const { return m_seen.contains(text.toCaseFolded()); }

private:
    QSet<QString> m_seen;
};

}  // namespace

QString NeverSendList()
{
    return IniFile(GetSettingsIniFileName()).ReadString("Sending", "NeverSendDomains_List");
}

bool HasEmailSoftware()
{
    TEmailSoftwareSetting setting;
    setting.Load(IniFile(GetSettingsIniFileName()));
    return setting.Kind() != EmailSoftwareKind::None;
}

QString PastedAddressLines(const QString& text, bool freeText)
{
    if (freeText || text.size() > kLongestSplitPaste)
        return text;
    QStringList addresses;
    ExtractEmailAddressesFromText(text, addresses, false);
    return addresses.join('\n');
}

QStringList LinesOfChosenFile()
{
    const QString file =
        PromptForOpenFile({.Title = "Select a Text File", .Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"});
    QStringList lines;
    if (!file.isEmpty())
        LoadListFromFile(lines, file);
    return lines;
}

QStringList CollectAddressLines(const QStringList& lines, const AddressListOptions& options)
{
    FoundationHost& host = Foundation();
    QStringList list;
    SeenTexts seen;
    for (const QString& line : lines) {
        QString text = options.Clean ? ExtractEmailAddress(line) : line;
        if (options.DropRestricted && host.IsRestrictedAddress(text))
            text.clear();
        if (text.startsWith('@'))
            text.prepend('*');
        if (!text.isEmpty() && seen.Add(text))
            list.append(text);
    }
    return list;
}

CheckedAddresses CheckAddressLines(const QStringList& lines)
{
    FoundationHost& host = Foundation();
    const QString neverSend = NeverSendList();
    CheckedAddresses result;
    SeenTexts seen;
    const ProgressScope progress;
    qint64 position = 0;
    for (const QString& line : lines) {
        const QString entry = TrimAll(line);
        if (!UpdateProgress({.Caption = "Checking Addresses",
                             .Message = "Checking email address: " + entry,
                             .Position = ++position,
                             .Total = lines.size()}))
            break;
        if (entry.isEmpty())
            continue;
        const bool accepted = !host.IsRestrictedAddress(entry) && !AddressInCommaList(entry, neverSend) &&
                              host.IsValidEmailAddress(ExtractEmailAddress(entry));
        if (!accepted)
            result.Rejected.append(entry);
        else if (seen.Add(entry))
            result.Accepted.append(entry);
    }
    return result;
}

QString AddressFailureHeading(qsizetype count, bool ask)
{
    QString heading = count == 1
                          ? QStringLiteral("One address was rejected because it was invalid")
                          : Format("%s addresses were rejected because they were invalid ", FormatThousands(count));
    if (ask)
        heading += "\n\nAre you sure you want to continue?";
    return heading;
}
