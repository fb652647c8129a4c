#pragma once

#include "compose/letter_document.h"
#include "compose/letter_pages.h"

#include <QByteArray>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>

#include <memory>

class LetterRuler;

// The letter editor's word processor: a QTextEdit over a LetterDocument's body, shown as pages of the letter's
// paper with its margins, header and footer, rulers, zoom, special characters, the fold mark and placed pictures,
// which a drag moves; the text flowing round a picture beside it makes room for it where it is dropped.
// Everything QTextEdit offers (cursor, formats, undo, find, clipboard) works on it as on any QTextEdit; what it adds
// is the page. Merge fields show in red here; the copy that prints (a LetterDocument of its own) shows only their
// text.
//
// QTextEdit keeps the editing (its text control handles keys, mouse, selection, drag and drop and the input method),
// while the view is this class's own: the body is paginated by its layout (compose/letter_pages.h), the pages stand
// on a desk that the scroll bars move over, and every point that passes between the window and the text control
// goes through the page mapping here. So QTextEdit's own scroll-bar, repaint and scroll-to-caret connections are
// replaced by this class's, and QTextEdit's own cursorRect(), cursorForPosition() and anchorAt() do not know the
// pages: use CaretRect(), CursorAt() and AnchorAt(). Nor may the line wrap mode be changed: QTextEdit would lay the
// document out to the window's width again.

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
    /// A label run or a print run is in progress: the fold mark is not painted.
    void SetRunInProgress(bool running);
    bool RulersShown() const { return m_rulersShown; }
    bool SpecialCharactersShown() const { return m_specialCharacters; }
    bool PageMarginsShown() const { return m_marginsShown; }
    bool FoldLineShown() const { return m_foldLine; }
    bool UseInches() const { return m_inches; }
    bool LabelLook() const { return m_labels; }
    /// The scale of the view: window pixels for one layout unit.
    qreal ZoomFactor() const { return m_scale; }

    // The page mapping, in the viewport's coordinates.

    /// The cursor at a point of the viewport.
    QTextCursor CursorAt(const QPoint& viewportPoint) const;
    /// The caret's rectangle.
    QRect CaretRect() const;
    /// The link under a point, empty when none.
    QString AnchorAt(const QPoint& viewportPoint) const;
    /// A page's paper, counted from 0.
    QRect PageRect(int pageIndex) const;
    /// The viewport point of a document point of the layout, and back.
    QPointF ViewportPoint(const QPointF& documentPoint) const;
    QPointF DocumentPoint(const QPointF& viewportPoint) const;
    /// The page's metrics in the layout's units.
    const LetterPageMetrics& Metrics() const { return m_metrics; }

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

private Q_SLOTS:
    void RepaintDocumentRectSlot(const QRectF& rect);
    void EnsureVisibleSlot(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab and Shift+Tab in a table: to the next or the previous cell; after the last cell a new row.
    void MoveToNeighbourCell(bool back);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct PictureDrag {
        int Position = -1;
        int Page = 0;
        QPointF Grab;  ///< Where the picture was taken, from its corner, on paper.
        QRectF Rect;   ///< Where it is now, on its page's paper.
        bool Moved = false;
    };

    void TakeOverTheView();
    void UpdateScale();
    void UpdateScrollBars();
    void UpdateRulers();
    void CheckCaretPlace();
    void EnsureVisible(const QRectF& documentRect);
    void RepaintDocumentRect(const QRectF& documentRect);
    void RestartBlink();
    bool Draft() const;
    qreal Gap() const;
    int PageAtDesk(qreal deskY) const;
    QPointF PageOrigin(int pageIndex) const;
    QPointF DeskOffset() const;
    QPointF DocumentPointOnPage(const QPointF& viewportPoint, int* pageIndex) const;
    QRectF DocumentCaretRect() const;
    /// The picture at or just before the caret, -1 when none.
    int PicturePosition() const;
    /// The placed picture under a viewport point.
    const PlacedPicture* PlacedPictureAt(const QPoint& viewportPoint) const;
    /// The in-line picture under a viewport point, -1 when none.
    int InlinePictureAt(const QPoint& viewportPoint) const;
    void SelectPicture(int position);
    QList<QAbstractTextDocumentLayout::Selection> PaintSelections(const QRectF& band) const;
    std::unique_ptr<QMouseEvent> MappedEvent(const QMouseEvent& event) const;

    std::unique_ptr<LetterDocument> m_letter;
    LetterPageSetup m_laidOutPage;
    LetterPageMetrics m_metrics;
    /// The placed pictures where the layout puts them, worked out again after a change when next needed.
    const QList<PlacedPicture>& Pictures() const;
    mutable QList<PlacedPicture> m_pictures;
    mutable bool m_picturesDirty = true;
    bool m_flowPending = false;
    int m_zoom = 100;
    qreal m_scale = 1;
    int m_pageCount = 1;
    bool m_rulersShown = false;
    bool m_specialCharacters = false;
    bool m_marginsShown = false;
    bool m_foldLine = false;
    bool m_inches = false;
    bool m_labels = false;
    bool m_running = false;
    bool m_caretOn = true;
    bool m_inScrollUpdate = false;
    QTimer m_blink;
    PictureDrag m_drag;
    int m_lastPage = 0;
    int m_lastLine = 0;
    int m_lastPageCount = 0;
    LetterRuler* m_horizontalRuler = nullptr;
    LetterRuler* m_verticalRuler = nullptr;

    friend class LetterRuler;
};
