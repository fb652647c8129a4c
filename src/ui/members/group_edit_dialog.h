#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QDialog>
#include <QString>

#include <memory>

class ChartView;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class GroupHistoryModel;

/// The choices of a group's automated messages, as stored: its own message, the list's default, or none.
enum class GroupMessageMode { SendDefault = 0, CustomMessage = 1, DontSend = 2 };

/// "Edit Group": a group's name, description, options and automated messages, and for an existing group its
/// statistics, history and activity charts. It changes no group row itself: the caller fills it and reads it back.
class TdlgGroupEdit : public QDialog {
public:
    explicit TdlgGroupEdit(QWidget* owner = nullptr);
    ~TdlgGroupEdit() override;

    /// A new group has no statistics, history or activity.
    void SetNewGroup(bool value);
    bool NewGroup() const { return m_newGroup; }
    void SetGroupID(int id) { m_groupId = id; }
    /// Fills the name, which a rename is compared with.
    void SetGroupName(const QString& name);
    int GroupID() const { return m_groupId; }

    void SetSubscribeAck(int mode);
    int SubscribeAck() const;
    void SetSubscribeDoubleOpt(int mode);
    int SubscribeDoubleOpt() const;
    void SetUnsubscribeAck(int mode);
    int UnsubscribeAck() const;
    void SetUnsubscribeDoubleOpt(int mode);
    int UnsubscribeDoubleOpt() const;
    void SetWelcomeMessage(int mode);
    int WelcomeMessage() const;
    void SetReminderMessage(int mode);
    int ReminderMessage() const;

    /// Checks the box when the address is valid, and fills the list with it on top, or else with the automated
    /// messages' sender on top.
    void SetCustomReplyAddress(const TSmtpAddress& address);
    /// Empty unless the box is checked.
    TSmtpAddress GetCustomReplyAddress() const;

    /// Enables the message editors' choices of the confirmations and their label.
    void SetDoubleOptInAvailable(bool available);
    void SetDoubleOptOutAvailable(bool available);
    void ShowMessagesPage();

    QTabWidget* pgcGroup;
    // Properties
    QLineEdit* edtGroupName;
    QPlainTextEdit* memDescription;
    QGroupBox* grpStatistics;
    QLabel* lblCreateDate;
    QLabel* lblMembership;
    QLabel* lblAdminSent;
    QLabel* lblUserSent;
    QCheckBox* chkNotLocked;
    QCheckBox* chkAllowUserSending;
    // Messages
    QComboBox* cmbSubscribeAck;
    QComboBox* cmbUnsubscribeAck;
    QComboBox* cmbWelcomeMessage;
    QComboBox* cmbSubscribeDoubleOpt;
    QComboBox* cmbUnsubscribeDoubleOpt;
    QComboBox* cmbReminderMessage;
    QLabel* lblDoubleOpt;
    QPushButton* btnEditSubscribeAck;
    QPushButton* btnEditUnsubscribeAck;
    QPushButton* btnEditWelcomeMessage;
    QPushButton* btnEditReminderMessage;
    QPushButton* btnEditSubscribeDoubleOpt;
    QPushButton* btnEditUnsubscribeDoubleOpt;
    QPushButton* btnDelayedWelcome;
    QPushButton* btnDelayedReminder;
    QCheckBox* chkCustomReplyAddress;
    QComboBox* cmbCustomReplyAddress;
    QPushButton* btnSpecifyReplyAddress;
    // History
    QTableView* dxgGroupHistory;
    QPushButton* btnAddToHistory;
    QPushButton* btnViewMessage;
    // Activity
    QComboBox* cmbCharts;
    QPushButton* btnPreviousPeriod;
    QPushButton* btnNextPeriod;
    ChartView* chtMembership;
    ChartView* chtActivity;
    QTimer* tmrUpdateCharts;

    QDialogButtonBox* btnButtons;

    /// Reads the history again from the tables.
    void LoadHistory();
    /// Draws the chosen chart again.
    void DrawCharts(bool redraw);

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildPropertiesPage();
    QWidget* BuildMessagesPage();
    QWidget* BuildHistoryPage();
    QWidget* BuildActivityPage();
    void Connect();
    void PageChanged(int index);
    void UpdateMessageControlStatus();
    void UpdateReplyAddressControls();
    void SpecifyReplyAddress();
    void EditMessage(QPushButton* button);
    bool Validate();
    bool CheckMessageFiles();
    /// The group whose message files the editors keep: 0 while the group is being created.
    int MessageGroupID() const { return m_newGroup ? 0 : m_groupId; }

    /// The history grid's column widths, as the user left them the last time.
    void LoadHistoryLayout();
    void SaveHistoryLayout();
    void HistoryRowChanged();
    void ViewHistoryMessage();
    void HistoryActivate();
    void DeleteHistoryRow();
    void AddToHistory();
    void ShiftPeriod(int direction);
    void DrawMembershipChart(DateTime start, DateTime end);
    void DrawActivityChart(DateTime start, DateTime end);

    bool m_newGroup = false;
    int m_groupId = -1;
    QString m_originalName;
    bool m_historyLoaded = false;
    bool m_chartsDrawn = false;
    DateTime m_chartEndDate;
    DateTime m_firstStatisticsDate;
    bool m_firstStatisticsKnown = false;
    bool m_viewSubscribe = false;
    std::unique_ptr<GroupHistoryModel> m_history;
};
