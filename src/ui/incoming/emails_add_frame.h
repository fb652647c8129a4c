#pragma once

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TVtjvCheckTreeViewComboBox;

/// The actions of the add-addresses frame, in list order; the import receives their codes.
enum class AddressAction { Add = 0, Remove = 1, Undeliverable = 2 };

/// The two entries of the group picker that take each address's groups from its own categories.
inline constexpr const char* kOutlookCategories = "OUTLOOK CATEGORIES";
inline constexpr const char* kEudoraGroupNames = "EUDORA GROUP NAMES";

/// A list of addresses to add to groups, remove from them or process as undeliverable, in one go: the address memo,
/// the action, the group or the bounce type, and the acknowledgement options. Collected addresses may come with
/// parallel lists of keys, details and categories; the categories then offer a picker entry that uses each address's
/// own groups.
class TfraEmailsAdd : public QWidget {
public:
    explicit TfraEmailsAdd(QWidget* parent = nullptr);

    /// What the collection delivered, parallel by index: keys (addresses in capitals), details lines and categories.
    QStringList Keys;
    QStringList Details;
    QStringList Categories;

    /// Called when the page or dialog shows: the empty-memo help, the acknowledgement options, the action.
    void Refresh();
    void SetHeading(const QString& text);
    /// Offers the categories entry in the group picker, or takes it away.
    void EnableCategories(bool on);
    /// Appends addresses at the end of the memo, in one insertion.
    void AppendAddresses(const QStringList& addresses);
    /// Pastes the clipboard's addresses into the memo.
    void PasteAddresses();
    /// Processes the memo's addresses; true when the import ran, after which the memo is empty.
    bool Process();

    QLabel* lblHeading;
    QPlainTextEdit* memAddresses;
    QWidget* pnlEmpty;
    QLabel* lblExample;
    QPushButton* btnPaste;
    QPushButton* btnLoad;
    QLabel* Label1;
    QComboBox* cmbAction;
    QLabel* lblGroup;
    TVtjvCheckTreeViewComboBox* cmbGroup;
    QComboBox* cmbBounceType;
    QLabel* lblOptions;
    QCheckBox* chkSendAcknowledgement;
    QCheckBox* chkSendDoubleOptIn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ActionChanged();
    void GroupChanged();
    void UpdateAckOptions();
    void UpdateCountSentence();
    void UpdateEmptyHelp();
    void LoadFromFile();
    AddressAction Action() const;

    bool m_categoriesAvailable = false;
    bool m_inActionChange = false;
};
