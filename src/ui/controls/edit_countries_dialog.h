#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

/// "Select Blocked Countries": the shipped country list with a check box for each.
class EditCountriesDialog : public QDialog {
public:
    explicit EditCountriesDialog(QWidget* owner = nullptr);

    /// Checks the countries of the list that are among the items; the others are not shown.
    void SetChecked(const QStringList& countries);
    /// The checked countries, in list order.
    QStringList Checked() const;
    void CheckAll(bool checked);

    QLabel* lblHeading;
    QListWidget* cbxCountries;
    QLabel* lblSelectAll;
    QLabel* lblDeselectAll;
};

/// Edits a list of blocked countries in place; false, and the list unchanged, on Cancel.
bool PromptToEditBlockedCountries(QWidget* owner, QStringList& countries);
