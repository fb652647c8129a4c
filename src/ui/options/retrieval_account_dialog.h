#pragma once

#include "incoming/retrieval_account.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TfraPOPSettings;
class TLinkLabel;

/// Who an account retrieves for; it chooses the question of the editor's first page.
enum class RetrievalPurpose { MailingList = 0, MemberSending = 1, AutoResponders = 2 };

/// The retrieval-account editor: a wizard of up to three steps, the retrieval method, then the folder or the POP
/// server, then what becomes of processed and of unrelated messages. It edits a copy; the caller gets the account
/// only when the wizard is finished. Settings that no page shows (the folders of the move choices while the e-mail
/// software is not Outlook, the enabled flag) come back as they went in. With Outlook as the e-mail software the
/// account reads a folder of the desktop mail store, chosen from the recent folders or with the folder picker, and
/// may move what it handled or did not know into other folders; with any other e-mail software it reads the Inbox.
class TdlgRetrievalAccountEdit : public QDialog {
public:
    /// The pages by their place in pgcWiz.
    enum Page { kRetrievalPage = 0, kFolderPage = 1, kFolderDisposalPage = 2, kPopPage = 3, kPopDisposalPage = 4 };

    TdlgRetrievalAccountEdit(QWidget* owner, RetrievalPurpose purpose, bool editing);

    void LoadAccount(const TRetrievalAccount& account);
    /// The account as the pages stand now.
    TRetrievalAccount BuildAccount() const;
    /// The page that the dialog opens on.
    int StartPage() const;
    void ShowPage(int page);
    int CurrentPage() const;

    /// Whether the e-mail software is offered as the place to read: only where an e-mail program is configured and
    /// this program can read it (a folder of the desktop store with Outlook, the Inbox with any other).
    static bool EmailSoftwareOffered();
    /// Outlook is the e-mail software: the folder choices are offered.
    static bool OutlookChosen();

    QStackedWidget* pgcWiz;
    QLabel* lblHeading;
    QLabel* lblPurpose;
    QRadioButton* rdbremPOP;
    QRadioButton* rdbremOLEorMAPI;
    QLabel* lblOLEorMAPIExplanation;
    QLabel* lblOLFolder;
    QComboBox* cmbOutlookFolder;
    QPushButton* btnSelectFolder;
    QPushButton* btnTestFolder;
    QCheckBox* chkOutlookShowErrors;
    QLabel* lblRules;
    TLinkLabel* lnkRules;
    QRadioButton* rdbOLMarkRead;
    QRadioButton* rdbOLDelete;
    QRadioButton* rdbOLMove;
    QComboBox* cmbOLMoveFolder;
    QPushButton* btnOLMoveSelect;
    QRadioButton* rdbOLIgnore;
    QRadioButton* rdbOLErrors;
    QRadioButton* rdbOLUnknownMove;
    QComboBox* cmbOLUnknownMoveFolder;
    QPushButton* btnOLUnknownMoveSelect;
    QLineEdit* edtOLAccountName;
    TfraPOPSettings* fraPOPSettings;
    QPushButton* btnTestAccount;
    QRadioButton* rdbPOPDelete;
    QRadioButton* rdbPOPForward;
    QLineEdit* edtPOPForwardEmail;
    QRadioButton* rdbPOPLeave;
    QRadioButton* rdbPOPErrors;
    QRadioButton* rdbPOPUnknownForward;
    QLineEdit* edtPOPUnknownForwardEmail;
    QLineEdit* edtPOPAccountName;
    QPushButton* btnHelp;
    QPushButton* btnPrevious;
    QPushButton* btnNext;
    QPushButton* btnFinish;
    QPushButton* btnCancel;

private:
    QWidget* MakeRetrievalPage();
    QWidget* MakeFolderPage();
    QWidget* MakeFolderDisposalPage();
    QWidget* MakePopPage();
    QWidget* MakePopDisposalPage();
    void NextClicked();
    void PreviousClicked();
    void FinishClicked();
    void TestAccountClicked();
    void UpdateForwardFields();
    void UpdateMoveFields();
    void SelectFolder(QComboBox* combo, const QString& heading);
    void EnteringFolderDisposal();
    bool ValidateFolderPage();
    bool ValidateFolderDisposal();
    /// Asks before going on when another listed account reads the same mail.
    bool CheckDuplicateSource() const;
    bool ValidatePopPage();
    bool ValidatePopDisposal() const;
    QString StepCaption() const;

    RetrievalPurpose m_purpose;
    bool m_editing;
    bool m_outlook;
    /// A new account, a POP account without a server, or a folder account on the default folder.
    bool m_notConfigured = true;
    /// The account as it came; what no page shows is kept from it.
    TRetrievalAccount m_account;
};

/// The retrieval-account editor, for a new account (made with InitRetrievalAccount) or an existing one; true when
/// the user finished it.
bool AddRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account);
bool EditRetrievalAccount(RetrievalPurpose purpose, TRetrievalAccount& account);
