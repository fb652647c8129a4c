#pragma once

#include "imaging/raster_image.h"
#include "imaging/text_control.h"

#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>

// The text editing control on screen: a window over a TPVTextControl that takes keys, input methods, the mouse and
// the clipboard, and paints the control's drawing from a 24-bit picture of its own size, with the caret and the
// selection drawn in the paint event.
//
// Decisions:
// - The memo shortcuts are the settings' key sequences, read at every key press; they are claimed before the window's
//   own shortcuts see them.
// - Typed text is the key event's Unicode text (and an input method's committed text); characters below 32 and 127
//   type nothing.
// - The clipboard carries the memo block under the registered "PICTAVO TEXTMEMO" name beside the plain text with CR
//   LF line ends; a paste takes the block when its size holds what its characters claim, else the plain text.
// - A copy succeeds only when the clipboard could be had and holds the copied block afterwards; a cut deletes the
//   selection only then.
// - Editing keys refresh only what they changed: the caches of the characters from the edit point on are cleared by
//   the editing itself, and a full refresh (Update) is kept for size changes and SetSingleFormat.
// - At a device pixel ratio above 1 the control draws at the device's pixels, so its text stays sharp; the layout is
//   the same.

class TPVLibraryContext;

class TPVTextControlWidget : public QWidget {
public:
    /// A control in the current library context, whose settings give its shortcuts; the context must outlive it.
    explicit TPVTextControlWidget(QWidget* parent = nullptr);
    ~TPVTextControlWidget() override;

    /// The model and drawing, with the fields that the host sets.
    TPVTextControl Control;
    /// What lies under the control, in its parent's coordinates; shown through a brush that is not solid.
    QImage BackgroundBitmap;
    /// The control grows its height when the text runs below its box.
    bool AutoHeight = false;

    std::function<void(TPVTextControlWidget&)> OnCursorMoved;
    /// Every key press, after the control's own handling.
    std::function<void(TPVTextControlWidget&, QKeyEvent&)> OnKeyDown;

    /// The control's Prepare, then a repaint.
    void Prepare();
    /// Clears all measurements and positions and repaints.
    void Refresh();
    void SetSingleFormat(bool value);

    /// True when the selection is on the clipboard; nothing without a selection.
    bool CopyToClipboard();
    void CutToClipboard();
    /// Inserts the clipboard's memo block or plain text at the caret.
    void PasteFromClipboard();

    /// The picture the last paint drew (in device pixels).
    const QImage& Drawing() { return offscreen_.Image(); }

protected:
    /// Whether the clipboard can be had now; one attempt of the ten that a copy or paste makes.
    virtual bool ClipboardAvailable() const;

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    TPVLibraryContext& library_;
    bool HandleShortcut(const QKeySequence& keys);
    void TypeText(const QString& text);
    QPoint DevicePoint(QPointF point) const;
    void ShowCaret();
    void Repaint();

    RasterImage offscreen_;
    QPoint anchor_;
    QTimer blink_;
    bool caretShown_ = false;
    double ratio_ = 1.0;
};

/// The one-line edit of plain text objects: Tab and the navigation keys stay with it, and Tab types nothing.
class TPVEdit : public QLineEdit {
public:
    explicit TPVEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
