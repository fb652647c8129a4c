#pragma once
// Spelling of the editor frame: the check with its dialog, live marks and auto-correct.

#include "compose/spell_checker.h"

#include <QObject>

#include <memory>

class QEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTimer;
class TfraEditor;
class Thesaurus;

class EditorSpelling : public QObject {
public:
    explicit EditorSpelling(TfraEditor& frame);
    ~EditorSpelling() override;

    SpellChecker& Checker() { return m_checker; }

    /// The check of the subject edit, when given, and then of the body; false when the user cancelled it.
    bool CheckSpelling(QLineEdit* subjectEdit, bool showEndMessage, int fromPosition);
    bool CheckStopped() const { return m_stopped; }
    bool IsChecking() const { return m_checking; }

    /// Set-up without the live options; the frame runs it once, and the checks run it when it has not run yet.
    void Configure();
    /// The live options from the editor settings, both off when read-only; the frame runs it once the document is
    /// ready for them.
    void SetLiveSpellCheckingOptions();
    void SetLiveSpelling(bool on);
    void SetLiveCorrect(bool on);
    /// Live spelling stops for a load; Resume starts it again after a delay when it was on.
    bool PauseLiveSpelling();
    void ResumeLiveSpelling(bool wasOn);

    /// The document or the plain text changed: the marks are drawn again once typing pauses.
    void DocumentChanged();
    /// The visible editor changed: it becomes the one that carries the marks.
    void EditorShown();
    /// The misspelt words that are marked now, in the visible editor's text.
    const QList<WordSpan>& LiveMarks() const { return m_marks; }

    void ShowOptions();
    void ShowThesaurus();
    /// The spelling menu at the point; it offers the corrections of the misspelt word at the caret.
    void ShowSpellingMenu(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddActions();
    void ConnectEditors();
    void LiveCheckTimer();
    void RedrawMarks();
    void ClearMarks();
    void WriteLiveStates();
    bool HtmlBusy() const;
    Thesaurus* OpenThesaurus();
    /// The word at the caret of the visible editor, or the selected text; Length 0 when there is none.
    WordSpan WordAtCaret(QString& text) const;
    void ReplaceRange(const WordSpan& span, const QString& replacement);
    void FillSpellingEntries(QMenu& menu, QAction* before, QList<QAction*>& added);
    /// Live correction of the word before the caret, when a key ends it.
    void HtmlKeyPressed(QKeyEvent* event, bool& consumed);
    bool TextKeyPressed(QKeyEvent* event);
    /// Corrects the words that typed separators ended, once the document holds them.
    void CorrectTypedWords();

    TfraEditor& m_frame;
    SpellChecker m_checker;
    TSpellCheckIgnorePersonalizationField m_tokens;
    std::unique_ptr<Thesaurus> m_thesaurus;
    QTimer* m_liveTimer;
    int m_timerTag = 0;
    bool m_configured = false;
    bool m_liveOptionsApplied = false;
    bool m_checking = false;
    bool m_stopped = false;
    QList<WordSpan> m_marks;
    QList<QAction*> m_editorMenuEntries;
    int m_correctFrom = -1;  ///< where the words typed since the last correction begin; -1 none
};
