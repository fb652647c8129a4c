#include "ui/letters/letter_printing.h"

#include "compose/letter_document.h"
#include "ui/letters/word_processor.h"

// Interim: the merge and the print run land with the label sheets.

struct LetterPrinting::Run {
    LetterDocument PrintCopy;
};

LetterPrinting::LetterPrinting(QWidget&, WordProcessor&, TdlgSendRecipients&, LetterEditorState&, LabelSheetPanel*)
    : m_run(std::make_unique<Run>())
{
}

LetterPrinting::~LetterPrinting() = default;

bool LetterPrinting::CollectLetterFields()
{
    return true;
}

QString LetterPrinting::MergeFieldText(const QString& fieldName)
{
    return fieldName;
}

bool LetterPrinting::PrintLetters()
{
    return false;
}

bool LetterPrinting::Preview()
{
    return false;
}

LetterDocument& LetterPrinting::PrintCopy()
{
    return m_run->PrintCopy;
}
