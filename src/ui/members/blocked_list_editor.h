#pragma once

#include <QDialog>
#include <QStringList>

class DataGrid;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

/// "Edit Blocked Addresses": the list of blocked addresses and domains, with the memo that adds more.
class BlockedListEditor : public QDialog {
public:
    explicit BlockedListEditor(QWidget* owner = nullptr);
    ~BlockedListEditor() override;

    /// Set when the Add button added the memo's lines.
    bool AddressesAdded = false;
    bool CheckMembersAfterwards() const;

    DataGrid* dxgBlockedList;
    QLineEdit* edtFind;
    QPushButton* btnFind;
    QPlainTextEdit* memAdd;
    QPushButton* btnAdd;
    QPushButton* btnPaste;
    QPushButton* btnImport;
    QCheckBox* chkCheckNotInDB;
    QPushButton* btnExport;
    QPushButton* btnPrint;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QPushButton* btnHelp;
    QMenu* popImport;
    QMenu* popGrid;
    QSplitter* splitter;

    void UpdateButtons();
    /// The Add button: every memo line to the list.
    void AddMemoLines();
    void DeleteSelected();
    /// Rewrites the focused entry with what the user types.
    void EditCurrent();
    void FindNext();
    void CopySelected();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildGrid();
    void BuildMenus();
    void ImportFromFile();
    void GetFromEmailFolder();
    void BulkAddition();
    void ExportList();
    void AddedOtherwise(const QStringList& lines);
    bool GridKey(class QKeyEvent& event);
    QString LayoutFile() const;

    bool m_findFromTop = true;
    bool m_shown = false;
    int m_panelHeight = 0;
};

/// Shows the editor; afterwards, when addresses were added and the user asked for it, unsubscribes the members whose
/// addresses are now blocked.
void ShowBlockedListEditor(QWidget* owner = nullptr);

/// Inserts the clipboard's text at the memo's caret, one address a line unless raw or very long. False, with a beep,
/// when the clipboard holds no text.
bool PasteAddressesFromClipboard(QPlainTextEdit& memo, bool raw);
/// Asks for a file and appends its valid address entries to lines; false when none was chosen or found.
bool ImportAddressesFromFile(QWidget* owner, QStringList& lines, bool structured);
