#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class TfraEditor;

/// The signature, header and footer editor: edits HTML and plain lines in place; true on OK. HTML that the user did
/// not edit comes back exactly as it was given.
bool PromptToEditSignature(QWidget* owner, const QString& caption, const QString& heading, QStringList& htmlLines,
                           QStringList& plainLines);

/// A plain text and, optionally, an HTML text of its own; without one the HTML follows the plain text.
class TdlgEditSignature : public QDialog {
    Q_OBJECT
public:
    explicit TdlgEditSignature(QWidget* owner = nullptr);

    void SetHeading(const QString& heading);
    void SetPlainText(const QString& text);
    QString PlainText() const;
    void SetCustomHTML(bool custom);
    bool CustomHTML() const;
    /// Becomes the current HTML; it goes into the editor now, or once the editor is ready.
    void SetHTML(const QString& html);
    /// The current HTML unless the user edited it in the editor; then what the editor holds.
    QString HTMLResult() const;
    bool EditorReady() const { return m_ready; }

    TfraEditor& HTMLEditor() const { return *m_editor; }

private:
    void OnEditorReady();
    void OnPlainTextChanged();
    void UpdateCustomState();
    void LoadIntoEditor(const QString& html);
    void PasteText();
    void PasteHTML();
    void LoadText();
    void LoadHTML();

    QLabel* lblHeading = nullptr;
    QPlainTextEdit* TextEditor = nullptr;
    QToolButton* btnPasteText = nullptr;
    QToolButton* btnLoadText = nullptr;
    QCheckBox* chkCustomHTML = nullptr;
    TfraEditor* m_editor = nullptr;
    QToolButton* btnPasteHTML = nullptr;
    QToolButton* btnLoadHTML = nullptr;
    QDialogButtonBox* m_buttons = nullptr;

    bool m_ready = false;
    QString m_pendingHtml;
    QString m_currentHtml;
    bool m_htmlChanged = false;
};
