#pragma once

#include "ui/editor/html_control.h"

#include <QDialog>
#include <QToolButton>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TVtSpinEdit;

/// A colour of a table or a cell, or none: a swatch whose menu clears the colour or mixes one.
class TableColorButton : public QToolButton {
public:
    explicit TableColorButton(QWidget* parent = nullptr);

    QColor Color() const { return m_color; }
    /// An invalid colour is none.
    void SetColor(const QColor& color);

private:
    QColor m_color;
};

/// "Table Properties": the attributes of a table and of its current cell. The dialog writes no HTML; it fills the
/// attribute records that the editor applies, and keeps the last values as the defaults for new tables.
class TdlgTableProperties : public QDialog {
public:
    /// Pictures chosen for the backgrounds are prepared for an automated message or for a mailing.
    explicit TdlgTableProperties(QWidget* owner, bool automated = false);

    void ShowCellPage(bool show);
    bool IsCellPageVisible() const;
    /// The saved defaults; a background picture that is neither a web address nor an existing file is dropped.
    void LoadTableDefaults();
    void SaveTableDefaults(bool includeCell) const;
    void LoadTableAttributes(const HtmlTableAttributes& table);
    void LoadCellAttributes(const HtmlCellAttributes& cell);
    /// Writes the controls into the records; attributes that the table did not have and the user left as they
    /// were shown stay unset.
    void ApplyTableAttributes(HtmlTableAttributes& table) const;
    void ApplyCellAttributes(HtmlCellAttributes& cell) const;

    QTabWidget* pgcProperties;
    TVtSpinEdit* spnColumns;
    TVtSpinEdit* spnRows;
    QLineEdit* edtCaption;
    TVtSpinEdit* spnTableWidth;
    QComboBox* cmbTableWidthUnit;
    TVtSpinEdit* spnCellSpacing;
    TVtSpinEdit* spnCellPadding;
    QComboBox* cmbTableAlignment;
    TVtSpinEdit* spnBorderWidth;
    TableColorButton* btnTableBorderColor;
    TableColorButton* btnTableBackgroundColor;
    QLineEdit* edtTableBackground;
    QPushButton* btnSelectTableBackground;
    QComboBox* cmbCellHorzAlignment;
    QComboBox* cmbCellVertAlignment;
    TableColorButton* btnCellBorderColor;
    TableColorButton* btnCellBackgroundColor;
    QLineEdit* edtCellBackground;
    QPushButton* btnSelectCellBackground;
    TVtSpinEdit* spnCellWidth;
    QComboBox* cmbCellWidthUnit;
    TVtSpinEdit* spnCellHeight;
    QComboBox* cmbCellHeightUnit;
    QCheckBox* chkWrapText;

    void accept() override;

private:
    void SelectBackground(QLineEdit& edit);
    void UpdateUnits();

    bool m_automated;
    QWidget* m_cellPage;
    /// The table as it was read, so that numbers the user leaves go back as they were, also unset ones.
    HtmlTableAttributes m_loadedTable;
    bool m_loaded = false;
    int m_shownRows = 0, m_shownColumns = 0, m_shownBorder = -1, m_shownPadding = -1, m_shownSpacing = -1;
};

/// What the editor asks of the dialog, and what it gets back.
struct TablePropertiesEdit {
    bool NewTable = true;
    /// For an existing table: the caret is in a cell, whose attributes the dialog edits too.
    bool InCell = false;
    bool Automated = false;
    HtmlTableAttributes Table;  ///< the table at the caret; on OK the chosen attributes, rows, columns and caption
    HtmlCellAttributes Cell;    ///< the cell at the caret; on OK the chosen attributes when CellEdited
    bool CellEdited = false;    ///< the cell page was shown, so the cell attributes are to be applied
};

/// Shows the dialog for a new table (its saved defaults) or for the table at the caret; true on OK. The defaults are
/// saved on OK: the cell keys only for a new table.
bool PromptForTableProperties(QWidget* owner, TablePropertiesEdit& edit);
