#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class WordProcessor;
struct LabelDefinition;

// The label editor's sheet panel: the sheets kept in Labels.ddt, the chosen one's sizes, margins, gaps, rows and
// columns, the paper size and the return address. The chosen sheet is the one labels print on; the editing control
// is given a page of exactly one label of it. A sheet whose margins and gaps leave no room for its labels is not
// given to the editing control: the panel says so, and the print and the preview refuse it.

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
    /// Every length of the panel and of the chosen sheet in inches or centimetres; the sheet keeps its size.
    void SetUseInches(bool inches);
    bool UseInches() const;

    /// The chosen sheet, on which labels print, with the return text.
    const LabelDefinition& Current() const;
    QString SelectedLabelName() const;
    /// The text printed at the top of every label; empty unless its box is ticked.
    QString ReturnText() const;
    /// Columns × rows of the chosen sheet.
    int LabelsPerSheet() const;
    /// The chosen sheet leaves room for its labels.
    bool Fits() const;
    /// The lines of the sheet list, as Labels.ddt keeps them.
    QStringList SheetLines() const;

    /// Rows or columns changed, which changes the page estimate.
    std::function<void()> CountsChanged;
    /// The user chose the other unit in the panel; the window follows with its rulers and menu.
    std::function<void(bool inches)> UnitChanged;

private:
    struct Controls;
    std::unique_ptr<Controls> m_controls;
};
