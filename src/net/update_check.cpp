#include "net/update_check.h"

#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "foundation/version_info.h"
#include "net/http_client.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QStringList>
#include <QUrl>

namespace {

constexpr std::chrono::milliseconds kManualTimeout{30'000};
constexpr std::chrono::milliseconds kAutomaticTimeout{10'000};
constexpr int kDesignSizeScan = 10;

struct StoredDates {
    DateTime Next;
    int Frequency = kDefaultUpdateCheckFrequency;
};

/// A key that does not exist makes the next check tomorrow's; a key without a date gets one a week ahead at once.
StoredDates ReadStoredDates(const QString& keyPath)
{
    RegistryKey key(keyPath);
    if (!key.Exists())
        return {.Next = Now().AddDays(1)};
    StoredDates dates{.Next = RegReadTimeDef(key, kNextUpdateCheckDateValue, DateTime()),
                      .Frequency = RegReadIntDef(key, kUpdateCheckFrequencyValue, kDefaultUpdateCheckFrequency)};
    if (dates.Next.IsZero()) {
        dates.Next = Today().AddDays(7);
        RegWriteDateTime(key, kNextUpdateCheckDateValue, dates.Next);
    }
    return dates;
}

bool Due(const UpdateCheckCall& call, const StoredDates& dates)
{
    if (call.Manual)
        return true;
    if (dates.Frequency == 0 || Today() < dates.Next.StartOfDay())
        return false;
    return !call.Connected || call.Connected();
}

QString AskServer(const UpdateCheckCall& call)
{
    const QString address = call.ServerAddress.trimmed();
    if (address.isEmpty())
        throw EError("No update server is set.");
    const QUrl url(address + UpdateCheckQuery(call.ProductCode, call.Manual), QUrl::TolerantMode);
    AddToDebugLog("CheckForUpdates", "Asking %s", url.toDisplayString());
    const HttpReply reply = HttpGet(url, call.Manual ? kManualTimeout : kAutomaticTimeout);
    if (!reply.Ok)
        throw EError(reply.Error);
    return QString::fromUtf8(reply.Body);
}

void StoreNextDate(const UpdateCheckCall& call, int frequency)
{
    RegistryKey key(call.RegistryKey);
    RegWriteDateTime(key, kNextUpdateCheckDateValue,
                     Today().AddDays(qint64(frequency) * (call.DoubleInterval ? 2 : 1)));
    RegWriteInt(key, kUpdateCheckFrequencyValue, frequency);
}

}  // namespace

int UpdateFrequencyIndex(int frequency)
{
    return frequency == 30 ? 1 : frequency == 0 ? 2 : 0;
}

int UpdateFrequencyOfIndex(int index)
{
    return index == 1 ? 30 : index == 2 ? 0 : 7;
}

int ReadDesignSize(const QString& page, const QString& keyword)
{
    const qsizetype at = page.indexOf(keyword);
    if (at < 0)
        return 0;
    QString digits;
    const QStringView after = QStringView(page).mid(at + keyword.size(), kDesignSizeScan);
    for (const QChar c : after) {
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (!digits.isEmpty())
            break;
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    return ok ? value : 0;
}

UpdateReply ClassifyUpdateReply(const QString& reply)
{
    if (reply.contains(QLatin1String(UpdateReplyKeyword::kUpdateAvailable)))
        return UpdateReply::UpdateAvailable;
    if (reply.contains(QLatin1String(UpdateReplyKeyword::kErrorEncountered)))
        return UpdateReply::ServerFailed;
    return UpdateReply::NoUpdate;
}

QString UpdateCheckQuery(const QString& productCode, bool manual)
{
    const VersionDigits version = AppProductVersionParts();
    const std::pair<const char*, QString> pieces[] = {{"vmajor", version.Major},
                                                      {"vminor", version.Minor},
                                                      {"win", WindowsVersionName()},
                                                      {"sw", productCode},
                                                      {"auto", manual ? "0" : "1"}};
    QStringList query;
    for (const auto& [name, value] : pieces)
        query += UrlEncode(QString::fromLatin1(name)) + u'=' + UrlEncode(value);
    return query.join(u'&');
}

void CheckForUpdates(const UpdateCheckCall& call)
{
    try {
        auto hourglass = ShowHourglass();
        const StoredDates dates = ReadStoredDates(call.RegistryKey);
        if (!Due(call, dates)) {
            AddToDebugLog("CheckForUpdates", "Not due");
            return;
        }
        const QString reply = AskServer(call);
        hourglass.reset();
        int frequency = dates.Frequency;
        switch (ClassifyUpdateReply(reply)) {
        case UpdateReply::UpdateAvailable:
            frequency = Instance<UpdateCheckView>().ShowUpdateDialog(reply, frequency);
            break;
        case UpdateReply::ServerFailed:
            // The server could not answer: this check did not happen, so an automatic one is asked again next time.
            throw EError("Unexpected result");
        case UpdateReply::NoUpdate:
            if (call.Manual)
                ShowInformation("There are no updates available.  You are using the latest version.");
            break;
        }
        StoreNextDate(call, frequency);
    } catch (const std::exception& error) {
        AddToDebugLog("CheckForUpdates", "Error: %s", ErrorText(error));
        if (call.Manual)
            ShowError("An error was encountered checking for updates: \r\n\r\n" + ErrorText(error));
    }
}
