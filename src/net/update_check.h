#pragma once

#include <QString>

#include <functional>

// The check for a newer version: at the frequency the user chose, the program asks the maker's update server, and
// shows the server's page when it says that one exists. The server is outside the program: only the request and the
// keywords of its reply are fixed.
//
// Under the registry key that the caller names, NextUpdateCheckDate holds the date of the next automatic check and
// UpdateCheckFrequency the days between checks: 7, 30, or 0 for never.

namespace UpdateReplyKeyword {
inline constexpr char kUpdateAvailable[] = "UPDATE_AVAILABLE";  ///< The whole reply is a page to show.
inline constexpr char kErrorEncountered[] = "ERROR_ENCOUNTERED";
inline constexpr char kDesignWidth[] = "DESIGN_WIDTH:";
inline constexpr char kDesignHeight[] = "DESIGN_HEIGHT:";
}  // namespace UpdateReplyKeyword

inline constexpr char kNextUpdateCheckDateValue[] = "NextUpdateCheckDate";
inline constexpr char kUpdateCheckFrequencyValue[] = "UpdateCheckFrequency";
inline constexpr int kDefaultUpdateCheckFrequency = 7;

/// The frequency's place in the dialog's list "Weekly", "Monthly", "Never": 30 is 1, 0 is 2, anything else 0.
int UpdateFrequencyIndex(int frequency);
int UpdateFrequencyOfIndex(int index);

/// The number in pixels that follows the keyword in the page: at most 10 characters after its first occurrence are
/// looked at, characters before the first digit are skipped and any other character after one ends the number. 0
/// when the keyword or a number is missing.
int ReadDesignSize(const QString& page, const QString& keyword);

/// What the server said.
enum class UpdateReply { UpdateAvailable, ServerFailed, NoUpdate };
UpdateReply ClassifyUpdateReply(const QString& reply);

/// The query: vmajor, vminor, win (the system's name), sw (the product code) and auto (1 for an automatic check),
/// each value encoded but for the ampersand, joined by "&".
QString UpdateCheckQuery(const QString& productCode, bool manual);

/// Where the update check shows its page. The program provides the dialog; this default shows nothing and keeps the
/// frequency.
class UpdateCheckView {
public:
    virtual ~UpdateCheckView() = default;
    /// Shows the reply page modally with the frequency; gives the frequency chosen.
    virtual int ShowUpdateDialog(const QString& /*replyPage*/, int frequency) { return frequency; }
};

struct UpdateCheckCall {
    QString ProductCode;
    QString RegistryKey;  ///< Of the current user.
    /// The update script's address with its scheme, ending in "update-check?"; the query follows it.
    QString ServerAddress;
    bool Manual = false;  ///< Asked for by the user: due or not, and the outcome is told.
    bool DoubleInterval = false;
    /// Whether the machine is on a network; an automatic check waits for one.
    std::function<bool()> Connected;
};

/// Runs the check: an automatic one only when it is due, the frequency is not 0 and the machine is on a network.
/// The first automatic call on a key that has no date only stores the date a week ahead. A failure (the network, the
/// registry, or a reply that says the server failed) keeps the stored dates, so that an automatic check that failed
/// runs again next time; only a manual check tells of it. Raises nothing.
void CheckForUpdates(const UpdateCheckCall& call);
