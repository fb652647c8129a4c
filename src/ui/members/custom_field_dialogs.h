#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TVtStringGrid;

/// "Custom Field": the name, type and description of one custom field, new or the current definition row.
class TdlgCustomFieldEdit : public QDialog {
public:
    explicit TdlgCustomFieldEdit(QWidget* owner = nullptr);

    /// Create mode makes a new field; edit mode works on the current row of the definitions.
    void SetCreateMode(bool create);
    bool CreateMode() const { return m_createMode; }

    QLabel* lblHeading;
    QLabel* lblEmailName;
    QLabel* lblType;
    QLabel* lblEmailAddress;
    QLineEdit* edtFieldName;
    QComboBox* cmbFieldType;
    QPlainTextEdit* memDescription;
    QDialogButtonBox* btnButtons;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool CheckUniqueName(const QString& name) const;
    bool SaveField();

    bool m_createMode = false;
    QString m_shownName;
};

/// One entry of the field list: "ID~type~name".
struct TCustomFieldListEntry {
    int ID = -1;
    int Type = -1;
    QString Name;
};

/// "Edit Custom Field List": the custom fields with Add, Edit and Remove. An attached grid of field names and
/// values follows each change.
class TdlgCustomFieldList : public QDialog {
public:
    explicit TdlgCustomFieldList(QWidget* owner = nullptr);

    void AttachGrid(TVtStringGrid* grid) { m_grid = grid; }
    bool Changed() const { return m_changed; }

    static TCustomFieldListEntry ParseEntry(const QString& item);
    void RefreshList();
    /// Edits the field of the ID, or creates one for an ID below 1.
    void EditField(int id);
    void RemoveSelected();

    QLabel* lblRACAddresses;
    QListWidget* lbxCustomFieldList;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QPushButton* btnRemove;
    QPushButton* btnHelp;
    QPushButton* btnOK;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCustomFieldListEntry SelectedEntry() const;
    void ListDoubleClick();
    void UpdateButtons();
    void AddGridRow(const QString& name);
    int GridRowOf(const QString& name) const;

    TVtStringGrid* m_grid = nullptr;
    bool m_changed = false;
};

/// Shows the list dialog, attached to the grid when one is given; when a field changed, the search fields are built
/// again. True when something changed.
bool ShowCustomFieldListDialog(TVtStringGrid* grid = nullptr);
