#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class WordProcessor;
struct LabelDefinition;

// The label editor's sheet panel: the sheets kept in Labels.ddt, the chosen one's sizes, margins, gaps, rows and
// columns, the paper size and the return address. The chosen sheet is the one labels print on; the editing control
// is given a page of exactly one label of it.

class LabelSheetPanel : public QWidget {
public:
    LabelSheetPanel(WordProcessor& editor, QWidget* parent = nullptr);
    ~LabelSheetPanel() override;

    /// Reads the sheet list (the built-in sheets when there is none), chooses the sheet named by selectedLabel (the
    /// default sheet when empty or not found) and applies it; the return address fills the edit and ticks its box
    /// when not empty.
    void Load(bool useInches, const QString& selectedLabel, const QString& returnAddress);
    /// Writes the sheet list with the chosen sheet, named anew.
    void Save();
    void SetUseInches(bool inches);

    /// The chosen sheet, on which labels print.
    const LabelDefinition& Current() const;
    QString SelectedLabelName() const;
    /// The text printed at the top of every label; empty unless its box is ticked.
    QString ReturnText() const;
    /// Columns × rows of the chosen sheet.
    int LabelsPerSheet() const;

    /// Rows or columns changed, which changes the page estimate.
    std::function<void()> CountsChanged;

private:
    struct Controls;
    std::unique_ptr<Controls> m_controls;
};
