#pragma once

#include "compose/letter_document.h"

#include <QByteArray>
#include <QStringList>
#include <QTextEdit>

#include <memory>

// The letter editor's word processor: a QTextEdit over a LetterDocument's body, shown as pages of the letter's
// paper with its margins, header and footer, rulers, zoom, special characters, the fold mark and placed pictures.
// Everything QTextEdit offers (cursor, formats, undo, find, clipboard) works on it as on any QTextEdit; what it adds
// is the page. Merge fields show in red here; the copy that prints (a LetterDocument of its own) shows only their
// text.

class WordProcessor : public QTextEdit {
    Q_OBJECT

public:
    explicit WordProcessor(QWidget* parent = nullptr);
    ~WordProcessor() override;

    /// The letter being edited; document() is its Body().
    LetterDocument& Letter() { return *m_letter; }
    const LetterDocument& Letter() const { return *m_letter; }
    /// Lays the pages out again after the letter's page, header or footer changed from outside.
    void Reformat();

    // The view.

    /// 0 normal (manual page breaks shown, 100 %), 1 page width, 2 full page, any other value a percentage.
    void SetZoom(int zoom);
    int Zoom() const { return m_zoom; }
    void SetRulersShown(bool shown);
    void SetSpecialCharactersShown(bool shown);
    void SetPageMarginsShown(bool shown);
    /// The fold mark on page 1 (letters).
    void SetFoldLineShown(bool shown);
    /// The rulers' unit.
    void SetUseInches(bool inches);
    /// Labels: pages without frames on a desk of the window colour; letters: centred pages on a grey desk that
    /// fades from D3D3D3 to 404040.
    void SetLabelLook(bool labels);
    /// Links the user followed, painted green.
    QStringList VisitedLinks;

    // Where the caret is, counted from 1.

    int PageCount() const;
    int CaretPage() const;
    /// The caret's line on its page.
    int CaretLine() const;

    // Editing.

    void InsertMergeField(const QString& name);
    /// A picture from a file, embedded, or linked to the file when asked.
    bool InsertPicture(const QString& fileName, bool linked = false);
    void InsertHorizontalLine();
    /// A form feed: the next paragraph starts a page.
    void InsertPageBreak();

    /// The picture at or just before the caret, which the picture menu places; false when there is none.
    bool HasSelectedPicture() const;
    ObjectPosition SelectedPicturePosition() const;
    ObjectWrap SelectedPictureWrap() const;
    bool SelectedPictureFixed() const;
    void PlaceSelectedPicture(ObjectPosition position, ObjectWrap wrap, bool fixed);
    /// The selected picture's bytes as stored, and its format name ("png", "jpeg", ...).
    QByteArray SelectedPictureData(QString* formatName = nullptr) const;

Q_SIGNALS:
    /// The caret moved to another page or line, or the page count changed.
    void CaretPlaceChanged();
    /// Right-click on a picture (it is selected first), at the global position.
    void PictureMenuRequested(const QPoint& globalPosition);
    void PictureDoubleClicked();
    /// A link clicked with Ctrl or in a read-only view.
    void LinkActivated(const QString& url);
    /// Files dropped onto the editor that are not pictures.
    void FilesDropped(const QStringList& fileNames);

private:
    std::unique_ptr<LetterDocument> m_letter;
    int m_zoom = 100;
};
