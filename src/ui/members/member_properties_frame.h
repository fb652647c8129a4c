#pragma once

#include "requests/member_editor.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class TDateTimePicker;
class TLinkLabel;
class TVtjvCheckTreeView;
class TVtSpinEdit;
class GroupCountDelegate;
class GroupTreeMouse;

/// The pages of the member properties frame.
enum MemberPage : int {
    mpGeneral = 0,
    mpAddress = 1,
    mpAllFields = 2,
    mpGroups = 3,
    mpCustomFields = 4,
    mpHistory = 5,
    mpSubscribeReport = 6,
    mpMap = 7,
};

/// The last page of each presentation, for the whole run.
struct MemberFramePages {
    int Compact = mpAllFields;
    int Tabbed = mpGeneral;
};

/// The one editor of a member record, as the member edit window shows it (tabbed, with a header) or the main
/// window's properties panel (compact: one grid of all fields, and the pages as icons).
class TfraMemberProperties : public QWidget {
public:
    /// Creates the frame filling the panel. changed runs when the user edits the member.
    TfraMemberProperties(QWidget* panel, bool compact, std::function<void()> changed);
    /// A frame that fills the panel, shown and ready for a member.
    static TfraMemberProperties* CreateInPanel(QWidget* panel, std::function<void()> changed, bool compact);
    ~TfraMemberProperties() override;

    MemberEditor& Editor() { return m_editor; }
    bool Compact() const { return m_compact; }
    void SetMode(MemberEditor::Mode mode) { m_editor.SetEditMode(mode); }
    MemberEditor::Mode Mode() const { return m_editor.EditMode(); }

    void PrepareNewMember();
    void LoadMember();
    bool SaveMember();
    bool Modified() const { return m_editor.Modified(); }
    bool Saved() const { return m_editor.Saved(); }

    void SetEditingEnabled(bool enabled);
    bool IsEditingEnabled() const { return m_editingEnabled; }
    int ActivePage() const;
    void SetActivePage(int page);
    bool IsPageShown(int page) const;
    void SaveActivePage();
    void RestoreActivePage();
    /// A writable edit, or an in-place editor of a grid, has the focus.
    bool HasActiveEditControl() const;

    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QList<QAction*> Actions() const { return m_actions.values(); }
    /// The commands' states, as they are on every update.
    void UpdateActions();

    /// The e-mail, phone and mobile texts as the controls hold them.
    QString EmailText() const;
    QString PhoneText() const;
    QString MobileText() const;
    /// Fills the group tree again, keeping the checks.
    void ReloadGroupTree();
    /// The tree of the Groups page, for the group commands.
    TVtjvCheckTreeView* GroupTree() const { return trvGroups; }

    /// The message viewer of a history row asked for a follow-up (1000 send again, 1002 its recipients' search).
    std::function<void(int result)> OnViewerResult;
    /// Runs when the text or selection of an edit changed, or the clipboard, so that the commands follow.
    std::function<void()> OnEditStateChanged;
    /// Runs after every page change, for the member window's toolbar.
    std::function<void(int page)> OnPageChanged;

    /// The member record as text, as printing, saving and copying write it.
    QString RecordText(bool csv, bool customFieldsOnly);
    enum class ExportTarget { File, Printer, Clipboard };
    void ExportRecord(ExportTarget target, bool customFieldsOnly);

    void ImportCustomFields();
    void OpenHistoryRow();
    void RemoveHistoryRow();
    void AddHistory();
    void ToggleSubscribeReport();
    void LoadHistory();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildHeader();
    QWidget* BuildGeneralPage();
    QWidget* BuildAddressPage();
    QWidget* BuildAllFieldsPage();
    QWidget* BuildGroupsPage();
    QWidget* BuildCustomFieldsPage();
    QWidget* BuildHistoryPage();
    QWidget* BuildSubscribeReportPage();
    QWidget* BuildMapPage();
    void BuildActions();
    QAction* MakeAction(const QString& name, const QString& caption, std::function<void()> run);

    void ShowEditor();
    void ShowGrid();
    void ShowGridRow(int row);
    void ShowIndicators();
    void ShowCustomFields();
    void FillGroupTree();
    void UpdateGroupCountLabel(bool selected);
    void RefreshPageStates();
    void RefreshMap();
    void PageChanged(int page);
    void ControlEdited(int field, const QString& text);
    void GridEdited(int row, int column);
    void EditLongGridRow();
    void EditCustomField();
    void ClearCustomField();
    void EmailInformation();
    void ChangeJoinDate();
    /// The group whose join date lies under the point, where a stored subscribe message opens; none when empty.
    QString SubscribeMessageGroupAt(const QPoint& point) const;
    void ShowAckBox();
    QWidget* ActiveEdit() const;
    int SelectedHistoryRow() const;
    void PrintRecord();

    MemberEditor m_editor;
    bool m_compact;
    std::function<void()> m_changed;
    bool m_filling = false;
    bool m_editingEnabled = true;
    bool m_historyLoaded = false;
    QList<MemberHistoryItem> m_history;
    QHash<QString, QAction*> m_actions;

    QWidget* pnlHeader = nullptr;
    QLineEdit* edtEmail = nullptr;
    QCheckBox* chkModifyAck = nullptr;
    QCheckBox* chkSendAck = nullptr;
    QLineEdit* edtFullName = nullptr;
    QLineEdit* edtGroupSummary = nullptr;
    QTabWidget* pgcPages = nullptr;
    QList<QWidget*> m_pages;

    QComboBox* cmbTitle = nullptr;
    QLineEdit* edtFirstName = nullptr;
    QLineEdit* edtLastName = nullptr;
    QLineEdit* edtCompany = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtMobile = nullptr;
    QLineEdit* edtFax = nullptr;
    TDateTimePicker* dtpBirthday = nullptr;
    QComboBox* cmbGender = nullptr;
    QComboBox* cmbLanguage = nullptr;
    QLineEdit* edtUserID = nullptr;
    QLabel* lblSubscriptionDate = nullptr;
    QLabel* lblActivity = nullptr;
    QLabel* lblMessagesSent = nullptr;
    QLabel* lblMessagesRead = nullptr;
    QLabel* lblResponses = nullptr;
    QLabel* lblMemberSent = nullptr;
    QLabel* lblMemberSentCaption = nullptr;
    QLabel* lblMessagesReadCaption = nullptr;
    TVtSpinEdit* speBounceCount = nullptr;
    QLabel* lblLastBounce = nullptr;
    QCheckBox* chkVacation = nullptr;
    QCheckBox* chkSendRights = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QList<QLabel*> m_stars;
    QLabel* imgRemoteAdmin = nullptr;
    QLabel* imgVacation = nullptr;
    QLabel* imgUndeliverable = nullptr;

    QPlainTextEdit* memAddress = nullptr;
    QLineEdit* edtCity = nullptr;
    QLineEdit* edtState = nullptr;
    QLineEdit* edtZIP = nullptr;
    QComboBox* cmbCountry = nullptr;

    QLabel* lblAllFields = nullptr;
    QTableWidget* grdAllFields = nullptr;

    TVtjvCheckTreeView* trvGroups = nullptr;
    GroupTreeMouse* m_treeMouse = nullptr;
    GroupCountDelegate* m_groupDelegate = nullptr;
    QLabel* lblGroupCount = nullptr;
    QCheckBox* chkSendWelcome = nullptr;
    QMenu* popGroups = nullptr;

    QTableWidget* grdCustomFields = nullptr;
    QTreeWidget* lvwHistory = nullptr;
    QPlainTextEdit* memSubscribeReport = nullptr;
    TLinkLabel* lnkEmailInformation = nullptr;
    QLineEdit* edtLocation = nullptr;
    QLabel* lblMap = nullptr;
    QMenu* popGrid = nullptr;
};
