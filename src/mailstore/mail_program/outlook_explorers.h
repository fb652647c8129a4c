#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class OutboxDeliveries;
struct TOutlookSettings;

class OutlookFolderObject;

// The windows of the mail program and the commands of their bars, as the program drives them: a search is shown in
// one of the windows, and the older versions send and receive through a command of a window's bar.
//
// On the desktop store the windows are the program's own search windows, which the window layer gives through
// MailProgramHost (mail_program_host.h); they show no navigation pane. Their bars hold the store's commands
// (OutlookCommandBars), by the ids that the mail program's bars have always given them, so that a caller that finds a
// command by its id runs the store's own work. The toolbar add-in adds bars of its own through the same interface.

/// The pane numbers of IsPaneVisible.
enum class OutlookPane { OutlookBar = 1, FolderList = 2, Preview = 3, Navigation = 4 };
/// The display mode of a new window: 2 shows no navigation pane.
inline constexpr int kExplorerWithoutNavigation = 2;
/// The control type of a button, and the ids of "Send/Receive" on the bars of the older versions.
inline constexpr int kControlButton = 1;
inline constexpr int kSendReceiveControlId = 5488;
inline constexpr int kSendReceiveAllControlId = 7095;

/// One command of a bar.
struct OutlookCommandBarControl {
    int Type = kControlButton;
    int Id = 0;
    QString Caption;
    std::function<void()> Run;

    void Execute() const
    {
        if (Run)
            Run();
    }
};

/// The commands of a window's bars.
class OutlookCommandBars {
public:
    virtual ~OutlookCommandBars() = default;
    /// The first control of that type and id; null when there is none.
    virtual const OutlookCommandBarControl* FindControl(int type, int id) const;
    void Add(OutlookCommandBarControl control) { m_controls.append(std::move(control)); }

private:
    QList<OutlookCommandBarControl> m_controls;
};

/// The store's bars: "Send/Receive" under both of its ids, which hands the Outbox to the sending tool.
OutlookCommandBars StoreCommandBars(const TOutlookSettings& settings, OutboxDeliveries& deliveries);

/// One window of the mail program.
class OutlookExplorer {
public:
    virtual ~OutlookExplorer() = default;
    virtual bool IsPaneVisible(OutlookPane pane) const = 0;
    /// Shows the window.
    virtual void Display() = 0;
    /// Searches; scope 1 is every folder.
    virtual void Search(const QString& query, int scope) = 0;
    /// Brings the window to the front.
    virtual void Activate() = 0;
    virtual const OutlookCommandBars& CommandBars() const = 0;
};
