#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"
#include "sending/print_range.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LabelSheetPanel;
class LetterDocument;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QWidget;
class TdlgLetterPrint;
class TdlgSendRecipients;
class WordProcessor;
struct LabelDefinition;

// How the letter editor prints: the checks and the confirmation before a print, the print range, the send-log row
// and the history of a run, one print job for all letters (or all label sheets), the mail merge of every field for
// the current recipient, and the preview.
//
// The editor's own text is never merged: each run merges a copy, so the template keeps its fields, its undo and its
// modified flag whatever happens to the run. A letter that was not saved stays unsaved after any print; only the
// editor's own close after printing everything may close without asking.
//
// Labels are merged one at a time and printed sheet by sheet in the one print job, so that a run of any length holds
// no more than one sheet of labels. Member history is written only on a recipient that is a member of the list:
// a row of a recipients file, or a typed address that no member has, has no member to write it on.

/// What the letter editor's window and its printing share while the window is open.
struct LetterEditorState {
    bool Labels = false;
    /// The personalization fields of the document, cut by the condition-field rule; their defaults; the current
    /// recipient's values.
    QStringList UsedFields;
    QStringList FieldDefaults;
    QStringList FieldValues;
    bool HasPersonalization = false;
    TSmtpAddress CurrentAddress;
    /// When the window was shown: the date of the member history a print writes.
    DateTime ShownAt;
    /// The send-log row of this window's real prints; -1 until the first.
    int LogRow = -1;
    int RecipientCount = 0;
    /// A label run is in progress: the window holds back its status and format updates.
    bool Generating = false;
};

/// One print run's range and kind, as the print dialog gave them.
struct LetterPrintRun {
    TPrintExtent Start;
    TPrintExtent Finish;
    /// Letters, or label pages, of a test print; 0 for all of the range.
    int TestCount = 0;
    /// A test print writes neither the send log nor member history.
    bool Test = false;
};

/// A label generation's limits. Preview is set by the caller and cleared when the run reached the last recipient.
struct LabelGeneration {
    bool Preview = false;
    /// Sheets to fill at most; 0 for all of the range.
    int SheetLimit = 0;
    bool NoHistory = false;
    TPrintExtent Start;
    TPrintExtent Finish;
};

/// Where generated labels go, one merged label at a time.
class LabelTarget {
public:
    virtual ~LabelTarget() = default;
    /// Before the first label: a printer takes its job here, so that its failure comes before any history.
    virtual void Begin() {}
    /// The label's merged body; the target takes what it needs before the next is merged into the same document.
    virtual void AddLabel(const LetterDocument& label) = 0;
    /// After the last label, on every way out.
    virtual void Finish() {}
};

class LetterPrinting {
public:
    /// The panel is the label sheet panel in label mode, null for letters.
    LetterPrinting(QWidget& window, WordProcessor& editor, TdlgSendRecipients& recipients, LetterEditorState& state,
                   LabelSheetPanel* panel);
    ~LetterPrinting();

    /// Collects the document's merge-field names into the used fields and their defaults; always true.
    bool CollectLetterFields();
    /// The merge of one field for the current recipient.
    QString MergeFieldText(const QString& fieldName);

    /// "Print Letters" / "Print Labels": true when everything was printed and the editor is to close with OK.
    bool PrintLetters();
    /// "Preview": true when printing from the preview printed everything and the editor is to close with OK.
    bool Preview();

    /// The hidden copy that is merged and printed.
    LetterDocument& PrintCopy();

    /// The printer of every run; the print dialog chooses it. A test makes it write a PDF file.
    QPrinter& Printer();
    /// The print range dialog, made on the first print and kept while the window is open.
    TdlgLetterPrint& PrintDialog();

    /// The editor's spelling check before a print, when the settings ask for one: false when the user stopped it
    /// before its end. Unset, no check is made.
    std::function<bool()> CheckSpelling;

    // The steps, as the commands above run them.

    /// The document is ready to print: it holds text or a field, else the user is told. Collects the fields.
    bool CheckLetterReady();
    /// The send-log row and the list and group history of a run; keeps the row in the state.
    void LogPrintedLetters();
    /// "Labels on <date>" / "Letters on <date>".
    QString GetDocumentTitle() const;
    /// One merged letter for each recipient of the range, in one print job. True when the run reached its end or
    /// its test count.
    bool PrintLetters(const LetterPrintRun& run);
    /// The labels of the range printed sheet by sheet in one print job, a test count being a number of sheets.
    bool PrintLabels(const LetterPrintRun& run);
    /// Merges the editor's label for each recipient of the range into the target. True when the run ended normally.
    bool GenerateLabels(const LabelDefinition& sheet, LabelGeneration& generation, LabelTarget& target);
    /// Fills the preview's text with all labels; throws when the user cancelled.
    void RegenerateLabelPreview(QTextEdit& preview);
    /// A step of the run for the progress window; false when the user cancelled.
    bool ShowPrintProgress(const QString& text, qint64 total);
    /// Set-up and clean-up round every print loop.
    void BeginRecipientLoop();
    void EndRecipientLoop();

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};

/// Writes labels into a document one after another in a table of the sheet's columns, as the preview shows them.
void AppendLabelToPreview(QTextDocument& preview, const LabelDefinition& sheet, const LetterDocument& label, int index);
