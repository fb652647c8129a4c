#pragma once

#include "foundation/settings/advanced_options.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

/// "Extra Advanced Options": every option of the shipped catalogue with its value in the settings file, where each
/// change is written at once. The settings in memory are saved before it opens, so that the file holds the values
/// in force.
class TdlgOptionsAdvancedExtra : public QDialog {
public:
    /// Raises EError when the settings cannot be saved first or the catalogue is missing.
    explicit TdlgOptionsAdvancedExtra(QWidget* owner = nullptr, const QString& catalogue = AdvancedOptionsFileName());

    /// Whether any option was updated or reset.
    bool Changed() const { return m_changed; }

    /// Lists the options of the chosen category or filter.
    void FillGrid();
    /// The option of the selected row; an empty one of type string when no row is selected.
    TAdvancedOption SelectedOption() const;

    QComboBox* cmbCategory;
    QLineEdit* edtFilter;
    QTableWidget* sgdOptions;
    QGroupBox* grpSelected;
    QLabel* lblName;
    QLabel* lblCategory;
    QLabel* lblDefault;
    QLabel* lblDescription;
    QLineEdit* edtValue;
    QSpinBox* spnIntValue;
    QComboBox* cmbBoolValue;
    QPushButton* btnSetOption;
    QPushButton* btnReset;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSelectedOption();
    void SetOrReset(bool reset);

    QStringList m_lines;
    bool m_changed = false;
    bool m_filled = false;
};

/// Shows the grid; afterwards, when an option was changed, the settings are loaded again from the file. Raises
/// EError as the dialog's creation does.
bool ShowExtraAdvancedOptions(QWidget* owner = nullptr);
