#include "ui/letters/label_sheet_panel.h"

#include "ui/letters/word_processor.h"

// Interim: the panel without its sheets, until the label sheets land.

struct LabelDefinition {
    int Columns = 3;
    int Rows = 6;
};

struct LabelSheetPanel::Controls {
    LabelDefinition Current;
};

LabelSheetPanel::LabelSheetPanel(WordProcessor&, QWidget* parent)
    : QWidget(parent), m_controls(std::make_unique<Controls>())
{
}

LabelSheetPanel::~LabelSheetPanel() = default;

void LabelSheetPanel::Load(bool, const QString&, const QString&) {}
void LabelSheetPanel::Save() {}
void LabelSheetPanel::SetUseInches(bool) {}

const LabelDefinition& LabelSheetPanel::Current() const
{
    return m_controls->Current;
}

QString LabelSheetPanel::SelectedLabelName() const
{
    return {};
}

QString LabelSheetPanel::ReturnText() const
{
    return {};
}

int LabelSheetPanel::LabelsPerSheet() const
{
    return m_controls->Current.Columns * m_controls->Current.Rows;
}
