#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class Table;
class TVtStringGrid;

/// The text that a value shows when the editor cannot write it back.
inline constexpr char kValueCannotBeModified[] = "(Value cannot be modified)";

/// "Edit Fields": the fields of a table's current record as a list of names and values. Only the rows that the user
/// edited are written back, each converted by its field's type; a value that cannot be converted keeps the dialog
/// open with the user's texts, and the record as it was.
class TdlgEditFieldsOfTable : public QDialog {
public:
    explicit TdlgEditFieldsOfTable(QWidget* owner = nullptr);

    /// Shows the current record's fields; the table is not owned and must outlive the dialog.
    void SetTable(Table& table);
    void SetHeading(const QString& heading);
    void SetNote(const QString& note);

    /// The rows edited since the values were shown, each after a comma (",3,7"); empty when none.
    QString ChangedRows() const { return m_changedRows; }
    bool IsRowChanged(int row) const;
    /// Marks a row as edited. A row cannot be marked unchanged again: that raises "Cannot unset change status".
    void SetRowChanged(int row, bool changed);

    QLabel* lblHeading;
    QLabel* lblNote;
    TVtStringGrid* sgdFields;

private:
    void LoadValues();
    void btnOKClick();
    void WriteChangedRows();

    Table* m_table = nullptr;
    QString m_changedRows;
    bool m_loading = false;
};

/// Edits the table's current record in the dialog; true when it closed with OK.
bool EditFieldsOfTable(QWidget* owner, Table& table, const QString& caption, const QString& heading,
                       const QString& note);
