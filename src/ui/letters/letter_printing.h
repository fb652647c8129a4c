#pragma once

#include "foundation/smtp_address.h"
#include "platform/date_time.h"

#include <QString>
#include <QStringList>

#include <memory>

class LabelSheetPanel;
class LetterDocument;
class QWidget;
class TdlgSendRecipients;
class WordProcessor;

// How the letter editor prints: the checks and the confirmation before a print, the print range, the send-log row
// and the history of a run, one print job for all letters (or all label sheets), the mail merge of every field for
// the current recipient, and the preview.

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

private:
    struct Run;
    std::unique_ptr<Run> m_run;
};
