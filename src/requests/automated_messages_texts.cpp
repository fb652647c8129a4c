#include "compose/personalization_dates.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/prompts.h"
#include "foundation/settings/request_settings.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "requests/automated_messages_state.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr char kLocalizeFile[] = "Localize.txt";
constexpr char kEnglish[] = "English";

QString ProgramLocalizeFile()
{
    return Instance<AutomatedMessageState>().ShippedFile(kLocalizeFile);
}

/// The settings folder's copy when there is one, so that a user can change the texts; else the program's own.
IniFile& LocalizeFile()
{
    AutomatedMessageState& state = Instance<AutomatedMessageState>();
    if (!state.Localize) {
        const QString own = GetSettingsFolder() + QString::fromLatin1(kLocalizeFile);
        auto file = std::make_unique<IniFile>();
        file->SetFileName(QFileInfo::exists(own) ? own : ProgramLocalizeFile());
        if (!file->Reload())
            throw EError("Unable to read " + file->FileName());
        state.Localize = std::move(file);
    }
    return *state.Localize;
}

/// Acknowledgements of requests without their texts would say nothing: they stop for the rest of the run.
void ReportBrokenTexts(const std::exception& error)
{
    AddToDebugLog("ReadAckString", "Error: %s", ErrorText(error));
    TAutomatedMessages& settings = Instance<TAutomatedMessages>();
    settings.SubAcknowledgement = false;
    settings.UnsubAcknowledgement = false;
    AutomatedMessageState& state = Instance<AutomatedMessageState>();
    if (state.LocalizeFailureShown)
        return;
    state.LocalizeFailureShown = true;
    ShowInformation(
        "An error was encountered reading your acknowledgement strings from the file, Localize.txt.  Sending of "
        "acknowledgements will be disabled.  Please try reinstalling Quorvane.");
}

QString ReadAckString(const AckStringQuery& query, const QString& section, TAckStringCache& cache)
{
    try {
        QString text;
        if (SameText(cache.Key, query.Key) && SameText(cache.Section, section)) {
            text = cache.Text;
        } else {
            text = LocalizeFile().ReadString(section, query.Key);
            if (text.isEmpty() && !QFileInfo::exists(ProgramLocalizeFile()))
                throw EError("The program's Localize.txt is missing");
            cache = {.Key = query.Key, .Section = section, .Text = text};
        }
        // The tokens are replaced in one pass: an address is the sender's text, and a token in it stays as it is.
        static const QRegularExpression tokens("%(Email|Group|EMAIL2|Date)%",
                                               QRegularExpression::CaseInsensitiveOption);
        QString result;
        qsizetype from = 0;
        for (const QRegularExpressionMatch& match : tokens.globalMatch(text)) {
            result += QStringView(text).mid(from, match.capturedStart() - from);
            const QString name = match.captured(1).toLower();
            // Few texts name the date, and each request asks for its texts.
            result += name == u"email"  ? query.Address
                      : name == u"date" ? DefaultDateTimeText(query.Date.IsZero() ? Now() : query.Date)
                                        : query.Group;
            from = match.capturedEnd();
        }
        result += QStringView(text).mid(from);
        return result;
    } catch (const std::exception& error) {
        ReportBrokenTexts(error);
        return {};
    }
}

}  // namespace

QString AutomatedMessageState::ShippedFile(const char* name) const
{
    return (ShippedFolder.isEmpty() ? SharedDataFolder() : ShippedFolder) + QString::fromLatin1(name);
}

QString GetAckString(const AckStringQuery& query)
{
    QString section = Instance<TAutomatedMessages>().AckLanguage.trimmed();
    if (section.isEmpty())
        section = QString::fromLatin1(kEnglish);
    AutomatedMessageState& state = Instance<AutomatedMessageState>();
    QString text = ReadAckString(query, section, state.LanguageCache);
    if (text.isEmpty() && !SameText(section, u"English"))
        text = ReadAckString(query, QString::fromLatin1(kEnglish), state.EnglishCache);
    return text;
}

QString GetEnglishAckString(const AckStringQuery& query)
{
    return ReadAckString(query, QString::fromLatin1(kEnglish), Instance<AutomatedMessageState>().EnglishCache);
}
