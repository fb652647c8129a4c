/*
 * Prints the letter or label text in the editor once per recipient, with its merge fields filled
 * in, and shows it in a preview. Each run first collects the fields the text uses, then walks the
 * recipient chooser from the start to the finish of the range. At each recipient it reads the
 * details into the shared editor state, from which the merge callback takes its values, and merges
 * a copy, so the editor's own text stays as it is. Letters go straight into the print job; labels
 * go through a LabelTarget, which either gathers them into sheets for the printer or fills the
 * preview. The send log entry has to be made before the loop, because the members' history records
 * refer to its row.
 */
#include "ui/letters/letter_printing.h"

#include "app/program_settings.h"
#include "compose/computed_tokens.h"
#include "compose/label_sheets.h"
#include "compose/letter_document.h"
#include "compose/letter_pages.h"
#include "compose/personalization.h"
#include "database/data_module.h"
#include "database/open_database.h"
#include "database/send_log.h"
#include "database/tables/member_table.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/hourglass.h"
#include "foundation/mail_records.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/scoped_value.h"
#include "foundation/settings/editor_settings.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/text.h"
#include "members/history_codes.h"
#include "members/member_history.h"
#include "members/member_records.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "sending/recipient_chooser.h"
#include "sending/sending_profiles.h"
#include "ui/letters/label_sheet_panel.h"
#include "ui/letters/letter_print_dialog.h"
#include "ui/letters/word_processor.h"
#include "ui/sending/preview_dialog.h"
#include "ui/sending/send_recipients_dialog.h"

#include <QHash>
#include <QListWidget>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextTable>

#include <cmath>

namespace {

// The task type LogPrintedLetters gives its send log entry, for labels as well as letters.
constexpr int kLetterTaskType = 3;
/// A run for more recipients than this ends with the completion beep.
constexpr int kBeepAfterRecipients = 100;
/// The label preview shows this many sheets until the user asks for all.
constexpr int kPreviewSheets = 10;

// Shown wherever LabelSheetFits refuses the sheet, before a print as well as before a preview.
const QString kLabelsDoNotFit = "Your labels do not fit on this sheet: its margins and gaps leave no room for them. "
                                "Change the sheet's sizes, margins or gaps before printing.";

/// Excluded from a print: any reason but a member's vacation, which a letter does not mind.
bool IsExcludedFromPrint(ExclusionReason reason)
{
    return reason != ExclusionReason::NotExcluded && reason != ExclusionReason::Vacation;
}

/// The printer could not take the job: reported as a printing error, not as one of the merge.
class PrintFailure : public EError {
public:
    using EError::EError;
};

/// A print job on the printer, begun with its first page, so that a run that prints nothing uses no paper, and
/// ended on every way out.
class PrintJob {
public:
    // Only stores the printer and title; nothing is opened until Painter() is first called. The
    // printer is held by reference and must outlive the job.
    PrintJob(QPrinter& printer, QString title) : m_printer(printer), m_title(std::move(title)) {}
    // Ending the painter is what closes the print job, and it also happens while an exception
    // unwinds. A job whose Painter() was never called has no active painter and is left alone.
    ~PrintJob()
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    Q_DISABLE_COPY_MOVE(PrintJob)

    /// The job's painter, begun on the first call: the device must have the first page's layout by then.
    QPainter& Painter()
    {
        // Later calls find the painter active and return it, so all pages of a run land in one
        // job.
        if (!m_painter.isActive()) {
            // The name has to be set before begin(), which starts the job under it.
            m_printer.setDocName(m_title);
            if (!m_painter.begin(&m_printer)) {
                if (!m_printer.outputFileName().isEmpty())
                    throw PrintFailure(QString("The file %1 cannot be written.").arg(m_printer.outputFileName()));
                // An output file name means the job was going to a file, so the message above
                // names that file. Otherwise an empty printer name is taken to mean that there is
                // no printer at all.
                throw PrintFailure(m_printer.printerName().isEmpty()
                                       ? QString("There is no printer to print on.")
                                       : QString("The printer %1 cannot be opened.").arg(m_printer.printerName()));
            }
        }
        return m_painter;
    }
    // Kept in the job because it has to outlast single letters and sheets: the page printing
    // functions are handed it on every call.
    bool FirstPage = true;

private:
    QPrinter& m_printer;
    QString m_title;
    QPainter m_painter;
};

/// Prints the labels a sheet at a time: a sheet is printed when it is full and at the end.
class SheetPrinter : public LabelTarget {
public:
    // Sheet, printer and job are held by reference. PrintLabels declares the job before this
    // object, so the job is still there for as long as sheets can be printed.
    SheetPrinter(const LabelDefinition& sheet, QPrinter& printer, PrintJob& job)
        : m_sheet(sheet), m_printer(printer), m_job(job)
    {
    }

    // The sheet's page layout goes to the printer before Painter() begins the job, since the first
    // page takes the layout in force at that moment. GenerateLabels calls this just before the
    // first label, so a run in which everyone is excluded opens no job.
    void Begin() override
    {
        SetLabelSheetPage(m_sheet, m_printer);
        m_job.Painter();
    }

    void AddLabel(const LetterDocument& label) override
    {
        // The caller merges the next recipient into the same document it passes here, so a label
        // that waits for its sheet needs a copy of its own.
        auto copy = std::make_unique<LetterDocument>();
        copy->CopyFrom(label);
        // Done on the copy only: a paragraph whose fields are empty for this recipient may have
        // text for the next one and must stay in the template.
        RemoveEmptyFieldParagraphs(copy->Body());
        m_labels.push_back(std::move(copy));
        // With 3 columns and 8 rows the 24th label prints the sheet and empties the list, so the
        // 25th begins a new one.
        if (static_cast<int>(m_labels.size()) >= m_sheet.Columns * m_sheet.Rows)
            PrintSheet();
    }

    // Prints the partly filled last sheet. With 50 labels at 24 to a sheet, two sheets are already
    // out and the remaining 2 labels are printed here. With no labels waiting it does nothing, so
    // it does not open a job either.
    void Finish() override
    {
        if (!m_labels.empty())
            PrintSheet();
    }

    int Sheets = 0;

private:
    void PrintSheet()
    {
        // Plain pointers are enough here, because m_labels owns the documents until it is cleared
        // after the sheet is printed.
        QList<const LetterDocument*> labels;
        for (const auto& label : m_labels)
            labels << label.get();
        PrintLabelSheet(m_sheet, labels, m_printer, m_job.Painter(), m_job.FirstPage);
        m_labels.clear();
        ++Sheets;
    }

    const LabelDefinition& m_sheet;
    QPrinter& m_printer;
    PrintJob& m_job;
    // The labels of the sheet being filled, in recipient order; between calls there are always
    // fewer than a full sheet.
    std::vector<std::unique_ptr<LetterDocument>> m_labels;
};

/// Fills the preview's document with the labels, as a table of the sheet's columns.
class PreviewLabels : public LabelTarget {
public:
    PreviewLabels(const LabelDefinition& sheet, QTextDocument& preview) : m_sheet(sheet), m_preview(preview)
    {
        // A regenerated preview reuses the same document, so the labels of the earlier pass have
        // to go first.
        m_preview.clear();
    }

    void AddLabel(const LetterDocument& label) override
    {
        // The argument is the template GenerateLabels goes on merging, so empty paragraphs are
        // removed from a copy here too.
        LetterDocument copy;
        copy.CopyFrom(label);
        RemoveEmptyFieldParagraphs(copy.Body());
        // The index passed is the count before the increment: the first label gets 0, which makes
        // AppendLabelToPreview start a new table.
        AppendLabelToPreview(m_preview, m_sheet, copy, m_count++);
    }

private:
    const LabelDefinition& m_sheet;
    QTextDocument& m_preview;
    int m_count = 0;
};

}  // namespace

// Puts one label into the cell its index gives, counting along the rows: with 3 columns, index 7
// is row 7 / 3 = 2, column 7 % 3 = 1, both from 0. Index 0 starts a new table at the end of the
// document; later labels go into the document's last frame if that is a table, so nothing may add
// another frame between two calls.
void AppendLabelToPreview(QTextDocument& preview, const LabelDefinition& sheet, const LetterDocument& label, int index)
{
    // At least one column, because the count is a divisor below.
    const int columns = std::max<int>(1, sheet.Columns);
    QTextTable* table = nullptr;
    if (const QList<QTextFrame*> frames = preview.rootFrame()->childFrames(); index > 0 && !frames.isEmpty())
        table = qobject_cast<QTextTable*>(frames.last());
    if (!table) {
        QTextTableFormat format;
        // A twip is a twentieth of a point, so dividing by 20 gives points: 144 twips become 7.2.
        format.setCellPadding(LabelTwips(sheet, sheet.InnerMargin) / 20.0);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Dotted);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> widths;
        // Equal shares of the full width, such as 33.3 percent each for 3 columns, so the columns
        // do not shift with the length of the addresses.
        for (int column = 0; column < columns; ++column)
            widths << QTextLength(QTextLength::PercentageLength, 100.0 / columns);
        format.setColumnWidthConstraints(widths);
        QTextCursor cursor(&preview);
        cursor.movePosition(QTextCursor::End);
        table = cursor.insertTable(1, columns, format);
    }
    // The table starts with one row and grows as needed. With 3 columns, index 3 belongs to row 1;
    // a table of 1 row is too short for it and gets a second.
    while (table->rows() <= index / columns)
        table->appendRows(1);
    QTextCursor cell = table->cellAt(index / columns, index % columns).firstCursorPosition();
    if (!sheet.ReturnText.isEmpty()) {
        QTextCharFormat small;
        // The return text is set at 70 percent of the label's font size but never below 5 points:
        // 12 becomes 8.4, while 6 would be 4.2 and is raised to 5. A font sized in pixels reports
        // -1 point and gets 5 too.
        small.setFontPointSize(std::max(5.0, label.Body().defaultFont().pointSizeF() * 0.7));
        cell.insertText(sheet.ReturnText, small);
        // A paragraph of its own keeps the label's first line from running on after the return
        // text.
        cell.insertBlock();
    }
    cell.insertFragment(QTextDocumentFragment(&label.Body()));
}

// Everything the printing keeps between calls. The window, editor, recipients and state belong to
// the caller and must outlive it.
struct LetterPrinting::Run {
    Run(QWidget& window, WordProcessor& editor, TdlgSendRecipients& recipients, LetterEditorState& state,
        LabelSheetPanel* panel)
        : Window(window), Editor(editor), Recipients(recipients), State(state), Panel(panel)
    {
    }

    QWidget& Window;
    WordProcessor& Editor;
    TdlgSendRecipients& Recipients;
    LetterEditorState& State;
    // Dereferenced only on the label paths; printing or previewing letters never touches it.
    LabelSheetPanel* Panel;
    // Refilled from the editor at the start of each letter run, then merged again in place for
    // each recipient.
    LetterDocument PrintCopy;
    QPrinter Printer{QPrinter::HighResolution};
    // Created on first use. It holds a reference to Printer and is declared after it, so it is
    // destroyed first.
    std::unique_ptr<TdlgLetterPrint> PrintDialog;

    // What one run reads once, for every merge.
    QString Signature;
    TSmtpAddress Sender;
    QString DateFormat;
    QString CurrentYearText;
    /// The personalization fields of each merge field's name.
    QHash<QString, QStringList> FieldTokens;
    // Set while BeginRecipientLoop has the data sources disabled, so that EndRecipientLoop knows
    // whether to enable them again.
    bool MembersDetached = false;

    TRecipientChooser& Chooser() { return Recipients.Chooser(); }
};

LetterPrinting::LetterPrinting(QWidget& window, WordProcessor& editor, TdlgSendRecipients& recipients,
                               LetterEditorState& state, LabelSheetPanel* panel)
    : m_run(std::make_unique<Run>(window, editor, recipients, state, panel))
{
}

// Defined here, where Run is a complete type, as the unique_ptr needs it to delete the object.
LetterPrinting::~LetterPrinting() = default;

LetterDocument& LetterPrinting::PrintCopy()
{
    return m_run->PrintCopy;
}

QPrinter& LetterPrinting::Printer()
{
    return m_run->Printer;
}

TdlgLetterPrint& LetterPrinting::PrintDialog()
{
    // The one dialog is kept for later prints, which is how its choices survive from one print to
    // the next.
    if (!m_run->PrintDialog)
        m_run->PrintDialog = std::make_unique<TdlgLetterPrint>(m_run->Printer, &m_run->Window);
    return *m_run->PrintDialog;
}

// The merge

bool LetterPrinting::CollectLetterFields()
{
    LetterEditorState& state = m_run->State;
    // The fields typed into the text count as well as those inserted: a copy shows them all.
    LetterDocument letter;
    // Marking typed fields changes the document, so it is done on a copy and the editor's letter
    // is left alone.
    letter.CopyFrom(m_run->Editor.Letter());
    MarkTypedMergeFields(letter);
    QStringList names = MergeFieldNames(letter.Body());
    names += MergeFieldNames(letter.Header());
    names += MergeFieldNames(letter.Footer());
    names.removeDuplicates();
    // The names joined are the text whose fields are used: a condition's name lists its condition and the fields of
    // its branches, as in a message.
    GetPersonalizationFieldsUsedInMessage(names.join('\n'), state.UsedFields, false, false, &state.FieldDefaults);
    // CheckLetterReady and Preview rely on this flag, so the fields have to be collected before
    // either looks at it.
    state.HasPersonalization = !state.UsedFields.isEmpty();
    m_run->FieldTokens.clear();
    return true;
}

// Gives the text of one merge field for the current recipient by treating the field's name as a
// small message and replacing the fields in it. ReadRecipient must have stored the recipient's
// address and values, and BeginRecipientLoop the signature, sender and date settings, before a
// merge calls this.
QString LetterPrinting::MergeFieldText(const QString& fieldName)
{
    Run& run = *m_run;
    // Each name is parsed once per run and then looked up: 3 fields for 500 recipients take 3
    // parses, not 1500.
    auto tokens = run.FieldTokens.find(fieldName);
    if (tokens == run.FieldTokens.end()) {
        QStringList fields;
        GetPersonalizationFieldsUsedInMessage(fieldName, fields);
        tokens = run.FieldTokens.insert(fieldName, fields);
    }
    return ReplacePersonalizationFields({.Text = fieldName,
                                         .Recipient = run.State.CurrentAddress,
                                         .CurrentYearText = run.CurrentYearText,
                                         .DateFormat = run.DateFormat,
                                         .Signature = run.Signature,
                                         .Sender = run.Sender,
                                         .Defaults = run.State.FieldDefaults,
                                         .Values = run.State.FieldValues,
                                         .Tokens = *tokens});
}

// The command

bool LetterPrinting::CheckLetterReady()
{
    CollectLetterFields();
    // A letter whose visible text is empty still counts as written if it uses personalization
    // fields.
    if (m_run->Editor.Letter().PlainText().trimmed().isEmpty() && !m_run->State.HasPersonalization) {
        ShowInformation("You have not entered any text for this letter.");
        return false;
    }
    return true;
}

QString LetterPrinting::GetDocumentTitle() const
{
    return QString(m_run->State.Labels ? "Labels on %1" : "Letters on %1")
        .arg(DateTimeText(DateTextKind::ShortDate, 0, u"", Today(), false));
}

// Runs the whole print command: checks, recipients, range dialog, log entry, then the loop. The
// result is true only when the run finished and the dialog was set to print all; a test or a
// partial range gives false even though it printed.
bool LetterPrinting::PrintLetters()
{
    static constexpr char kTag[] = "tbitPrintClick";
    AddToDebugLog(kTag, "Commence");
    Run& run = *m_run;
    TRecipientChooser& chooser = run.Chooser();
    // This also collects the used fields, which the recipient loop needs to read each recipient's
    // values.
    if (!CheckLetterReady())
        return false;
    if (run.State.Labels && !LabelSheetFits(run.Panel->Current())) {
        ShowInformation(kLabelsDoNotFit);
        return false;
    }
    // The question comes up only if the setting is on, a spelling check is provided and that check
    // was stopped; declining it ends the print.
    if (Instance<TMessageEditorSettings>().CheckSpellingBeforeSending && CheckSpelling && !CheckSpelling() &&
        !Confirm("The spelling check was stopped before it finished. Do you want to print anyway?"))
        return false;

    chooser.PrepareRecipients();
    const int count = chooser.GetRecipientCount();
    // LogPrintedLetters records this count, and the progress of a letter run uses it as its total.
    run.State.RecipientCount = count;
    // Printing for nobody would print one letter with every field empty.
    if (count <= 0) {
        ShowInformation("You have not specified any recipients for this document (or your recipients do not have "
                        "postal addresses).");
        return false;
    }
    // An administrator can set a text to be confirmed before every print; while it is empty,
    // nothing is asked. Each | in it becomes a line break, so "Check paper|Check ink" is shown on
    // two lines.
    if (const QString confirmation = Instance<TProgramSettings>().AdminSendingConfirmationMessage;
        !confirmation.isEmpty()) {
        const QString text = "Printing For: " + chooser.GetRecipientsDescription(true) +
                             "\nCount: " + FormatThousands(count) + "\n\n" + QString(confirmation).replace('|', '\n');
        if (MessageDialog({.Text = text, .Buttons = {Answer::Ok, Answer::Cancel}}) != Answer::Ok)
            return false;
    }

    const RecipientChoice mode = chooser.GetRecipientMode();
    // Only in these three modes is the member table's current record offered as the default name;
    // otherwise the name stays empty.
    const bool members = mode == RecipientChoice::AllMembers || mode == RecipientChoice::SelectedGroups ||
                         mode == RecipientChoice::CheckedMembers;
    QString defaultName;
    if (members && dmQV().tblMain.Active() && !dmQV().tblMain.IsEmpty())
        defaultName = dmQV().tblMain.Get(Member::FullName);
    TdlgLetterPrint& dialog = PrintDialog();
    if (dialog.ShowPrintRangeDialog(count, run.State.Labels, defaultName) != QDialog::Accepted)
        return false;

    const LetterPrintRun range{.Start = dialog.GetPrintStart(),
                               .Finish = dialog.GetPrintFinish(),
                               .TestCount = dialog.GetTestCount(),
                               .Test = dialog.IsTestPrint()};
    // A row of -1 means that nothing is logged yet. Later prints with the same state reuse the row
    // and add no second log entry, and test prints are never logged.
    if (!range.Test && run.State.LogRow == -1)
        LogPrintedLetters();
    // The modified flag stays as it is: a print saves nothing, so closing afterwards still asks about the changes.
    const bool printed = run.State.Labels ? PrintLabels(range) : PrintLetters(range);
    AddToDebugLog(kTag, "End: %s", printed ? "printed" : "stopped");
    if (!printed)
        return false;
    if (count > kBeepAfterRecipients)
        BeepOnCompletion();
    return dialog.IsPrintAll();
}

// Makes the send log entry first, because the list and group histories both carry its row number.
void LetterPrinting::LogPrintedLetters()
{
    Run& run = *m_run;
    TRecipientChooser& chooser = run.Chooser();
    const bool labels = run.State.Labels;
    const QString shortText = chooser.GetRecipientsDescription(false);
    const int row = AddToSendLog({.SenderIsMember = false,
                                  .TaskType = kLetterTaskType,
                                  .Date = Now(),
                                  .Message = MakePlainVtMessage(GetDocumentTitle(), run.Editor.Letter().ToRtf()),
                                  .RecipientCount = run.State.RecipientCount,
                                  .RecipientGroups = chooser.GetRecipientGroupsText(),
                                  .Recipients = shortText,
                                  .Sender = Instance<TSendingProfiles>().GetSenderAddress(SendingRole::Administrator)});
    // A result of 0 or less becomes -1, the value PrintLetters tests for, so that the next print
    // tries to log again.
    run.State.LogRow = row > 0 ? row : -1;
    AddToListHistory(labels ? HistoryCode::AdminPrintedLabelsForList : HistoryCode::AdminPrintedLettersForList,
                     shortText, run.State.LogRow, Now());
    AddToHistoryForGroups(chooser.GetSelectedGroupNames().join(','),
                          labels ? HistoryCode::AdminPrintedLabelsForGroup : HistoryCode::AdminPrintedLettersForGroup,
                          QString::number(run.State.LogRow), Now(), TSmtpAddress());
}

// The loops

bool LetterPrinting::ShowPrintProgress(const QString& text, qint64 total)
{
    // The position is the chooser's index, so excluded recipients move the bar as well. The loops
    // stop as soon as this returns false.
    return UpdateProgress({.Caption = m_run->State.Labels ? "Printing Labels" : "Printing Letters",
                           .Message = text,
                           .Position = m_run->Chooser().CurrentIndex(),
                           .Total = total});
}

// Prepares what the loops share. Each call is paired with EndRecipientLoop through a Finally
// guard.
void LetterPrinting::BeginRecipientLoop()
{
    Run& run = *m_run;
    // A cancellation left over from an earlier run must not stop this one.
    SetProcessingCancelled(false);
    const RecipientChoice mode = run.Chooser().GetRecipientMode();
    // In the member modes the data sources are disabled for the length of the loop.
    run.MembersDetached = mode == RecipientChoice::AllMembers || mode == RecipientChoice::SelectedGroups ||
                          mode == RecipientChoice::CheckedMembers;
    if (run.MembersDetached)
        DisableDataSources();
    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    run.Signature = profiles.GetProfile(SendingRole::Administrator).Signature.PlainSignature;
    run.Sender = profiles.GetSenderAddress(SendingRole::Administrator);
    const TPersonalizationSettings& personalization = Instance<TPersonalizationSettings>();
    run.DateFormat = personalization.PersonalizationCustomDateFormat;
    run.CurrentYearText = personalization.PersonalizationCustomDateCurrentYearText;
    run.FieldTokens.clear();
}

void LetterPrinting::EndRecipientLoop()
{
    Run& run = *m_run;
    // The exchange resets the flag as it reads it, so the sources are enabled only once for each
    // time they were disabled.
    if (std::exchange(run.MembersDetached, false))
        EnableDataSources();
    HideProgress();
}

namespace {

/// The current recipient as a print needs it: false when the chooser could not read it (it has said so).
bool ReadRecipient(TRecipientChooser& chooser, LetterEditorState& state, RecipientDetails& details)
{
    // Asks only for the fields the letter uses and puts their values where MergeFieldText reads
    // them, so this has to come before the merge of the same recipient.
    if (!chooser.GetCurrentRecipientDetails(details, &state.UsedFields, &state.FieldValues, true))
        return false;
    state.CurrentAddress = MakeSmtpAddress(details.Address, details.Name);
    return true;
}

}  // namespace

// Walks the range and prints a letter for each recipient who is not excluded. True means the end
// of the range or the test count was reached; a cancellation, an unreadable recipient or an error
// gives false.
bool LetterPrinting::PrintLetters(const LetterPrintRun& range)
{
    Run& run = *m_run;
    TRecipientChooser& chooser = run.Chooser();
    const auto hourglass = ShowHourglass();
    // The bar's position is an index into the whole list, so the test count serves as total only
    // when the run starts at the first recipient. For 5 test letters from recipient 40 on, a total
    // of 5 would already be passed at the start.
    const qint64 total =
        range.TestCount > 0 && range.Start.Kind == PrintExtentKind::Open ? range.TestCount : run.State.RecipientCount;
    const auto progress = [&](const QString& text) { return ShowPrintProgress(text, total); };
    BeginRecipientLoop();
    // Runs on every return, and after the error message below has been shown.
    const Finally end([this] { EndRecipientLoop(); });
    try {
        if (!SkipToPrintStart(chooser, range.Start, range.Finish, progress))
            return false;
        run.PrintCopy.CopyFrom(run.Editor.Letter());
        MarkTypedMergeFields(run.PrintCopy);
        // The layout has to reach the printer before job.Painter() begins the first page.
        SetLetterPageLayout(run.Printer, run.PrintCopy.Page);
        PrintJob job(run.Printer, GetDocumentTitle());
        int printed = 0;
        while (true) {
            // Read while the chooser still stands on this recipient, and acted on only after the
            // letter is printed, so the finish of the range is itself included.
            const bool last = IsPrintEnd(chooser, range.Finish);
            RecipientDetails details;
            if (!ReadRecipient(chooser, run.State, details))
                return false;
            if (IsExcludedFromPrint(details.Exclusion)) {
                if (!progress(QString("Skipping excluded contact: %1").arg(details.DisplayText)))
                    return false;
            } else {
                // Once per recipient and before all three merges, so that body, header and footer
                // are merged under the same reset.
                ResetRandomFieldValue();
                const auto merge = [this](const QString& name) { return MergeFieldText(name); };
                // The copy is not refilled from the editor for each recipient: every merge
                // replaces the texts the previous one put in.
                MergeDocument(run.PrintCopy.Body(), merge);
                MergeDocument(run.PrintCopy.Header(), merge);
                MergeDocument(run.PrintCopy.Footer(), merge);
                PrintLetterPages(run.PrintCopy, run.Printer, job.Painter(), job.FirstPage);
                // Recorded once the letter is in the job: a printer that fails records nobody.
                if (!range.Test && details.IsMember)
                    RecordAdminSentToCurrentMember(run.State.LogRow, HistoryCode::AdminPrintedLetterForMember,
                                                   run.State.ShownAt);
                // Only printed letters count towards a test. With a test count of 3 and the second
                // recipient excluded, the run ends after the fourth recipient.
                if (range.TestCount > 0 && ++printed >= range.TestCount)
                    return true;
                // Cancelling here stops the next letter, not this one: the letters already in the
                // job are printed when the job is ended on the way out.
                if (!progress(QString("Printing letter for %1").arg(details.DisplayText)))
                    return false;
            }
            // At the last recipient of the range the chooser is not moved on.
            if (last || !chooser.NextRecipient())
                return true;
        }
    } catch (const std::exception& error) {
        ShowError("An error was encountered printing your letters: " + ErrorText(error));
        return false;
    }
}

bool LetterPrinting::PrintLabels(const LetterPrintRun& range)
{
    Run& run = *m_run;
    const LabelDefinition& sheet = run.Panel->Current();
    if (!LabelSheetFits(sheet)) {
        ShowInformation(kLabelsDoNotFit);
        return false;
    }
    PrintJob job(run.Printer, GetDocumentTitle());
    SheetPrinter target(sheet, run.Printer, job);
    // The test count is a number of sheets here, not of labels: 2 on a sheet of 3 by 8 allows 48
    // labels.
    LabelGeneration generation{
        .SheetLimit = range.TestCount, .NoHistory = range.Test, .Start = range.Start, .Finish = range.Finish};
    try {
        // GenerateLabels reports other errors itself and lets only a PrintFailure through, which
        // is worded below as a printing error.
        return GenerateLabels(sheet, generation, target);
    } catch (const PrintFailure& error) {
        ShowError("An error was encountered printing your labels: " + ErrorText(error));
        return false;
    }
}

// Merges one label per recipient who is not excluded and hands it to the target, for printing and
// preview alike. The generation is also a result: its Preview flag is cleared only when the walk
// reaches the end of the range, so a flag still set tells the caller that the labels are
// incomplete.
bool LetterPrinting::GenerateLabels(const LabelDefinition& sheet, LabelGeneration& generation, LabelTarget& target)
{
    Run& run = *m_run;
    TRecipientChooser& chooser = run.Chooser();
    const auto hourglass = ShowHourglass();
    const int perSheet = sheet.Columns * sheet.Rows;
    if (!LabelSheetFits(sheet) || perSheet <= 0) {
        ShowInformation(kLabelsDoNotFit);
        return false;
    }
    BeginRecipientLoop();
    run.State.Generating = true;
    run.Window.setUpdatesEnabled(false);
    // Restores the data sources, the generating flag and the window's painting on every way out,
    // including the rethrown PrintFailure; otherwise the window would stay frozen.
    const Finally end([&] {
        EndRecipientLoop();
        run.State.Generating = false;
        run.Window.setUpdatesEnabled(true);
    });
    // The walk over the range: true when it reached its end or its limit.
    const auto walk = [&]() -> bool {
        const qint64 total = generation.SheetLimit > 0 && generation.Start.Kind == PrintExtentKind::Open
                                 ? qint64(generation.SheetLimit) * perSheet
                                 : chooser.GetRecipientCount();
        const auto progress = [&](const QString& text) { return ShowPrintProgress(text, total); };
        if (!SkipToPrintStart(chooser, generation.Start, generation.Finish, progress))
            return false;
        // The template is merged in a copy of its own: the editor keeps its fields and its text.
        LetterDocument merged;
        merged.CopyFrom(run.Editor.Letter());
        MarkTypedMergeFields(merged);
        const auto merge = [this](const QString& name) { return MergeFieldText(name); };
        qint64 count = 0;
        while (true) {
            const bool last = IsPrintEnd(chooser, generation.Finish);
            RecipientDetails details;
            if (!ReadRecipient(chooser, run.State, details))
                return false;
            if (IsExcludedFromPrint(details.Exclusion)) {
                if (!progress(QString("Skipping excluded contact: %1").arg(details.DisplayText)))
                    return false;
            } else {
                ResetRandomFieldValue();
                // Only the body is merged: header and footer have no part in a label.
                MergeDocument(merged.Body(), merge);
                // The target is begun only when there is a label to add, so excluded recipients at
                // the start open nothing.
                if (count == 0)
                    target.Begin();
                target.AddLabel(merged);
                if (!generation.NoHistory && details.IsMember)
                    RecordAdminSentToCurrentMember(run.State.LogRow, HistoryCode::AdminPrintedLabelForMember,
                                                   run.State.ShownAt);
                ++count;
                // Widened to qint64 so that a large limit times the labels per sheet cannot
                // overflow an int. Returning here leaves the Preview flag as it was.
                if (generation.SheetLimit > 0 && count >= qint64(generation.SheetLimit) * perSheet)
                    return true;
                if (!progress(
                        QString(generation.Preview ? "Generating preview label for %1" : "Generating label for %1")
                            .arg(details.DisplayText)))
                    return false;
            }
            if (last || !chooser.NextRecipient()) {
                // The walk got to the end of its range, so a preview has nothing more to offer.
                generation.Preview = false;
                return true;
            }
        }
    };
    try {
        // What was merged before a stop is still printed: those recipients have it in their history.
        const bool ended = walk();
        // Called after a cancelled walk as well as a complete one; an exception skips it.
        target.Finish();
        return ended;
    } catch (const PrintFailure&) {
        // This handler has to stand before the general one, which would otherwise report the
        // failure as an error in creating the labels.
        throw;
    } catch (const std::exception& error) {
        ShowError("An error was encountered creating your labels: " + ErrorText(error));
        return false;
    }
}

// The preview

void LetterPrinting::RegenerateLabelPreview(QTextEdit& preview)
{
    Run& run = *m_run;
    PreviewLabels target(run.Panel->Current(), *preview.document());
    // No sheet limit is set, so this pass covers all recipients, and it writes no history.
    LabelGeneration generation{.NoHistory = true};
    // A cancelled or failed pass has no result to return through the callback, so it is passed on
    // as an exception.
    if (!GenerateLabels(run.Panel->Current(), generation, target))
        throw EError("Aborted");
}

// Shows the letters or labels and, if the user chooses to print from there, returns the result of
// PrintLetters(); closing the preview any other way gives false.
bool LetterPrinting::Preview()
{
    Run& run = *m_run;
    TRecipientChooser& chooser = run.Chooser();
    const int count = chooser.GetRecipientCount();
    run.State.RecipientCount = count;
    if (count <= 0) {
        ShowInformation("You have not specified any recipients for this document (or your recipients do not have "
                        "postal addresses).");
        return false;
    }
    const bool labels = run.State.Labels;
    if (labels && !LabelSheetFits(run.Panel->Current())) {
        ShowInformation(kLabelsDoNotFit);
        return false;
    }
    // Has to come before SetupPreview, which is given the used fields, their defaults and the
    // personalization flag.
    CollectLetterFields();
    chooser.PrepareRecipients();

    TSendingProfiles& profiles = Instance<TSendingProfiles>();
    const TPersonalizationSettings& personalization = Instance<TPersonalizationSettings>();
    // The preview is given a pointer to this document. Declared before the dialog, it is still
    // there when the dialog is destroyed.
    LetterDocument shown;
    shown.CopyFrom(run.Editor.Letter());
    MarkTypedMergeFields(shown);
    TdlgPreview preview(chooser, &run.Window);
    preview.SetupPreview({.Kind = RecipientType::Letter,
                          .Caption = labels ? "Preview Labels" : "Preview Letters",
                          // The labels are shown all at once: there is no recipient to step to.
                          .Navigate = !labels,
                          .DateFormat = personalization.PersonalizationCustomDateFormat,
                          .CurrentYearDateFormat = personalization.PersonalizationCustomDateCurrentYearText,
                          .Defaults = run.State.FieldDefaults,
                          .Fields = run.State.UsedFields,
                          .Personalize = !labels && run.State.HasPersonalization,
                          .Message = MakePlainVtMessage(GetDocumentTitle(), run.Editor.Letter().ToRtf()),
                          .Signature = profiles.GetProfile(SendingRole::Administrator).Signature,
                          .SenderAddress = profiles.GetSenderAddress(SendingRole::Administrator),
                          .RecipientText = chooser.GetRecipientsDescription(true),
                          .Labels = labels,
                          .Letter = &shown});
    QListWidget& statistics = preview.Statistics();
    statistics.clear();
    if (labels) {
        const int perSheet = std::max(1, int(run.Panel->Current().Columns) * run.Panel->Current().Rows);
        statistics.addItem("Labels (Estimated): |" + FormatThousands(count));
        // Rounded up, so that a started sheet counts as a page: 50 labels at 24 to a sheet give
        // (50 + 23) / 24 = 3.
        statistics.addItem("Printed Pages (Estimated): |" + FormatThousands((count + perSheet - 1) / perSheet));
        PreviewLabels target(run.Panel->Current(), *preview.LetterPreview().document());
        LabelGeneration generation{.Preview = true, .SheetLimit = kPreviewSheets, .NoHistory = true};
        // The result is not needed: after a cancellation the labels made so far are shown, and the
        // Preview flag, still set, offers the rest.
        GenerateLabels(run.Panel->Current(), generation, target);
        // The limit stopped the run before the last recipient: the rest on request.
        if (generation.Preview)
            preview.SetShowAllLabels(true, [this](QTextEdit& shown) { RegenerateLabelPreview(shown); });
    } else {
        statistics.addItem("Recipients (Estimated): |" + FormatThousands(count));
        // Pages of the unmerged letter times recipients, so long field values can make the real
        // number differ. The product is taken in qint64 to keep a large list from overflowing.
        statistics.addItem("Printed Pages (Estimated): |" +
                           FormatThousands(qint64(count) * LetterPageCount(run.Editor.Letter())));
    }
    if (preview.exec() != TdlgPreview::kPrintResult)
        return false;
    // Goes through the full command again, with its checks and the range dialog, so nothing is
    // printed straight from the preview.
    return PrintLetters();
}
