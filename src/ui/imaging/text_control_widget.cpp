/*
 * Puts an editable text control on screen. Key, input-method, mouse and clipboard events change
 * the Control model, and Repaint then queues a paint in which Control draws itself into an
 * offscreen picture that is copied to the widget. Control's caret figures are in device pixels, so
 * paintEvent stores the pixel ratio in ratio_, and the mouse and input-method code convert with
 * the value of the last paint. The blink timer runs while the widget has the focus.
 */
#include "ui/imaging/text_control_widget.h"

#include "imaging/clipboard_formats.h"
#include "imaging/desktop_helpers.h"
#include "imaging/drawing_canvas.h"
#include "imaging/font_records.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/raster_canvas.h"
#include "imaging/unit_startups.h"
#include "ui/imaging/colour_prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include <cmath>

namespace {

// The clipboard formats are registered once, in the current context, by the library's start-up.
QString TextMemoMimeType()
{
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    if (settings.TextMemoClipboardFormat == 0)
        RegisterTextMemoFormat();
    return ClipboardFormatName(settings.TextMemoClipboardFormat);
}

}  // namespace

TPVTextControlWidget::TPVTextControlWidget(QWidget* parent) : QWidget(parent), library_(CurrentLibraryContext())
{
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    offscreen_.SetBits(24);
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a whole on-and-off cycle, so the timer takes half: 1000 ms gives a
    // flip every 500 ms. A value of zero or less also gives 500 ms.
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, [this] {
        caretShown_ = !caretShown_;
        update();
    });
}

TPVTextControlWidget::~TPVTextControlWidget() = default;

void TPVTextControlWidget::Prepare()
{
    Control.Prepare();
    Repaint();
}

void TPVTextControlWidget::Refresh()
{
    Control.Update();
    Repaint();
}

void TPVTextControlWidget::SetSingleFormat(bool value)
{
    Control.SingleFormat = value;
    Refresh();
}

// Shows the caret at once, so that it does not blink out while the user types or moves it. Several
// calls within one event lead to one paint, because update() merges requests.
void TPVTextControlWidget::Repaint()
{
    ShowCaret();
    update();
}

void TPVTextControlWidget::ShowCaret()
{
    caretShown_ = true;
    if (hasFocus())
        blink_.start();
}

bool TPVTextControlWidget::ClipboardAvailable() const
{
    return QGuiApplication::clipboard() != nullptr;
}

bool TPVTextControlWidget::CopyToClipboard()
{
    if (!Control.HasSelection())
        return false;
    if (!OpenClipboardRetry([this] { return ClipboardAvailable(); }))
        return false;
    const TPVTextMemoBlock selection = Control.Selection();
    const QByteArray block = MakeTextMemoBlock(selection);
    const QString type = TextMemoMimeType();
    auto* mime = new QMimeData;
    mime->setText(TextMemoPlainText(selection.Text));
    mime->setData(type, block);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime);
    // The clipboard owns mime after setMimeData, so the check reads back what is held now and
    // compares the bytes, not just the format's presence.
    const QMimeData* held = clipboard->mimeData();
    return held && held->data(type) == block;
}

void TPVTextControlWidget::CutToClipboard()
{
    if (CopyToClipboard())
        Control.DeleteSelection();
}

// Inserts at the caret and leaves a selection alone; HandleShortcut deletes the selection before
// it calls this. The memo block is tried first, and an unreadable one falls back to the plain
// text.
void TPVTextControlWidget::PasteFromClipboard()
{
    if (!OpenClipboardRetry([this] { return ClipboardAvailable(); }))
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    bool complete = true;
    const QString type = TextMemoMimeType();
    std::optional<TPVTextMemoBlock> block;
    if (mime->hasFormat(type))
        block = ReadTextMemoBlock(mime->data(type));
    if (block) {
        complete = Control.InsertText(block->Text, &block->Formats);
    } else if (mime->hasText()) {
        QString text = mime->text();
        // Text ends at the first zero character, and dropping each CR leaves LF alone as the line
        // break, the same character that Enter inserts.
        if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
            text.truncate(zero);
        text.remove(QLatin1Char('\r'));
        complete = Control.InsertText(text);
    }
    if (!complete)
        QApplication::beep();
}

// The first shortcut in the chain that equals the keys wins. The result says whether the keys were
// claimed, not whether anything changed: under SingleFormat a font or back-colour shortcut does
// nothing but still returns true, which keeps keyPressEvent from typing the key.
bool TPVTextControlWidget::HandleShortcut(const QKeySequence& keys)
{
    const TPVPictavoGlobalSettings& settings = library_.Settings();
    if (keys == settings.MemoShortCutAlignLeft)
        Control.SetParagraphAlignment(taLeft);
    else if (keys == settings.MemoShortCutAlignCenter)
        Control.SetParagraphAlignment(taCentred);
    else if (keys == settings.MemoShortCutAlignRight)
        Control.SetParagraphAlignment(taRight);
    else if (keys == settings.MemoShortCutJustify)
        Control.SetParagraphAlignment(taJustified);
    else if (keys == settings.MemoShortCutCopy)
        CopyToClipboard();
    else if (keys == settings.MemoShortCutCut)
        CutToClipboard();
    else if (keys == settings.MemoShortCutPaste) {
        Control.DeleteSelection();
        PasteFromClipboard();
    } else if (keys == settings.MemoShortCutFont) {
        if (!Control.SingleFormat) {
            const TPVCharFormat& current = Control.CurrentFormat;
            bool ok = false;
            QFont chosen = QFontDialog::getFont(&ok, CharFormatFont(current), this);
            if (ok) {
                TPVTextFont font;
                font.Name = chosen.family();
                // pixelSize() is -1 for a font set in points, so points are converted at 96 dots
                // per inch: 12 points give 12 * 96 / 72 = 16 and a Height of -16. A pixel size is
                // stored negative in the same way.
                font.Height = chosen.pixelSize() > 0 ? -chosen.pixelSize()
                                                     : -static_cast<int>(std::lround(chosen.pointSizeF() * 96 / 72));
                font.Style = static_cast<std::uint8_t>(
                    (chosen.bold() ? FontStyleBold : 0) | (chosen.italic() ? FontStyleItalic : 0) |
                    (chosen.underline() ? FontStyleUnderline : 0) | (chosen.strikeOut() ? FontStyleStrikeOut : 0));
                font.Color = current.FontColor;
                Control.ApplyFont(font);
            }
        }
    } else if (keys == settings.MemoShortCutBold)
        Control.ToggleStyle(FontStyleBold);
    else if (keys == settings.MemoShortCutItalic)
        Control.ToggleStyle(FontStyleItalic);
    else if (keys == settings.MemoShortCutUnderline)
        Control.ToggleStyle(FontStyleUnderline);
    else if (keys == settings.MemoShortCutBackColor) {
        if (!Control.SingleFormat) {
            TColor colour = Control.CurrentFormat.BackColor;
            if (PromptForColor(colour))
                Control.SetBackColor(colour);
        }
    } else
        return false;
    return true;
}

// Accepting a ShortcutOverride makes Qt send the key as an ordinary key press, which brings it to
// HandleShortcut. A shortcut added there belongs in this list too, or a window shortcut with the
// same keys takes it first.
bool TPVTextControlWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The memo shortcuts and the editing keys are the control's, not the window's.
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence keys(key->keyCombination());
        const TPVPictavoGlobalSettings& s = library_.Settings();
        for (const QKeySequence* memo :
             {&s.MemoShortCutAlignLeft, &s.MemoShortCutAlignCenter, &s.MemoShortCutAlignRight, &s.MemoShortCutJustify,
              &s.MemoShortCutCopy, &s.MemoShortCutCut, &s.MemoShortCutPaste, &s.MemoShortCutFont, &s.MemoShortCutBold,
              &s.MemoShortCutItalic, &s.MemoShortCutUnderline, &s.MemoShortCutBackColor}) {
            if (keys == *memo) {
                event->accept();
                return true;
            }
        }
        // Printable text is claimed as well, so a one-letter window shortcut cannot swallow
        // typing. A chord whose text is a control character fails the test.
        if (!key->text().isEmpty() && key->text()[0].unicode() >= 32) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Characters that type nothing are skipped before the selection is touched, so a key without
// printable text leaves the selection standing. However many characters are refused, there is one
// beep.
void TPVTextControlWidget::TypeText(const QString& text)
{
    bool refused = false;
    for (QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            continue;
        Control.DeleteSelection();
        // In overwrite mode the character after the caret goes first: X typed at position 1 of
        // "abc" gives "aXc".
        if (!Control.InsertMode)
            Control.DeleteChar(Control.CaretPos);
        if (!Control.InsertChar(c))
            refused = true;
    }
    if (refused)
        QApplication::beep();
}

void TPVTextControlWidget::keyPressEvent(QKeyEvent* event)
{
    TPVTextControl& c = Control;
    const int old = c.CaretPos;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    bool caretKey = false;
    bool handled = true;
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (c.HasSelection()) {
            c.DeleteSelection();
        } else {
            // Moves first and then deletes at the new position: from caret 3 it steps to 2 and
            // deletes character 2. At the start of the text the caret does not move and nothing is
            // deleted.
            c.MoveLeft();
            if (c.CaretPos != old)
                c.DeleteChar(c.CaretPos);
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!c.InsertChar(QLatin1Char('\n')))
            QApplication::beep();
        break;
    case Qt::Key_End:
        ctrl ? void(c.CaretPos = c.TextLength()) : c.LineEnd();
        caretKey = true;
        break;
    case Qt::Key_Home:
        ctrl ? void(c.CaretPos = 0) : c.LineHome();
        caretKey = true;
        break;
    case Qt::Key_Left:
        ctrl ? c.WordLeft() : c.MoveLeft();
        caretKey = true;
        break;
    case Qt::Key_Right:
        ctrl ? c.WordRight() : c.MoveRight();
        caretKey = true;
        break;
    case Qt::Key_Up:
        c.LineUp();
        caretKey = true;
        break;
    case Qt::Key_Down:
        c.LineDown();
        caretKey = true;
        break;
    case Qt::Key_Insert: c.InsertMode = !c.InsertMode; break;
    case Qt::Key_Delete:
        if (c.HasSelection())
            c.DeleteSelection();
        else
            c.DeleteChar(c.CaretPos);
        break;
    case Qt::Key_F1:
        if (shift)
            c.DecreaseFontSize();
        break;
    case Qt::Key_F2:
        if (shift)
            c.IncreaseFontSize();
        break;
    default: handled = false;
    }
    // After a real move, text typed next takes the format of the character left of the caret. A
    // key that could not move it, such as Left at the start of the text, changes neither format
    // nor selection.
    if (caretKey && c.CaretPos != old) {
        if (const std::optional<TPVCharFormat> format = c.GetCharFormat(c.CaretPos - 1))
            c.CurrentFormat = *format;
        c.UpdateSelection(old, shift);
    }
    // A Ctrl chord types nothing (AltGr, which arrives as Ctrl with Alt, does).
    const bool chord = ctrl && !(modifiers & Qt::AltModifier);
    // The order of the tests matters: a key used by the switch is not offered to the shortcuts,
    // and a key that matched a shortcut types nothing.
    if (!handled && !HandleShortcut(QKeySequence(event->keyCombination())) && !chord)
        TypeText(event->text());
    if (OnKeyDown)
        OnKeyDown(*this, *event);
    event->accept();
    Repaint();
    repaint();
}

void TPVTextControlWidget::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty()) {
        TypeText(event->commitString());
        Repaint();
    }
    event->accept();
}

QVariant TPVTextControlWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImCursorRectangle:
        // Caret figures are device pixels and Qt expects widget coordinates: a CaretX of 30 at
        // ratio 1.5 is reported as 20.
        return QRectF(Control.CaretX / ratio_, Control.CaretY / ratio_, 1, Control.CaretHeight / ratio_);
    case Qt::ImCursorPosition: return Control.CaretPos;
    case Qt::ImEnabled: return true;
    default: return QWidget::inputMethodQuery(query);
    }
}

QPoint TPVTextControlWidget::DevicePoint(QPointF point) const
{
    return {static_cast<int>(point.x() * ratio_), static_cast<int>(point.y() * ratio_)};
}

void TPVTextControlWidget::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint point = DevicePoint(event->position());
    // The anchor is kept as a point, so its text position is found again by placing the caret
    // there first; the selection then runs from that position to the clicked one.
    if (event->modifiers() & Qt::ShiftModifier) {
        Control.CaretFromPoint(anchor_.x(), anchor_.y());
        const int remembered = Control.CaretPos;
        Control.CaretFromPoint(point.x(), point.y());
        if (Control.CaretPos != remembered)
            Control.UpdateSelection(remembered, true);
    } else {
        Control.SelStart = Control.SelEnd = 0;
        Control.CaretFromPoint(point.x(), point.y());
    }
    anchor_ = point;
    Repaint();
    if (OnCursorMoved)
        OnCursorMoved(*this);
}

void TPVTextControlWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Every move builds the selection anew from the anchor, so dragging back towards it shrinks
    // the selection instead of adding to it.
    Control.SelStart = Control.SelEnd = 0;
    Control.CaretFromPoint(anchor_.x(), anchor_.y());
    const int remembered = Control.CaretPos;
    const QPoint point = DevicePoint(event->position());
    Control.CaretFromPoint(point.x(), point.y());
    if (Control.CaretPos != remembered)
        Control.UpdateSelection(remembered, true);
    Repaint();
    if (OnCursorMoved)
        OnCursorMoved(*this);
}

void TPVTextControlWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double click in place of the second press, so the press handling runs here to
    // place the caret for SelectWord.
    mousePressEvent(event);
    Control.SelectWord();
    Repaint();
}

void TPVTextControlWidget::paintEvent(QPaintEvent*)
{
    ratio_ = devicePixelRatioF();
    const QSize size(static_cast<int>(width() * ratio_), static_cast<int>(height() * ratio_));
    if (size.isEmpty())
        return;
    if (offscreen_.Width() != size.width() || offscreen_.Height() != size.height())
        offscreen_.SetSize(size.width(), size.height());
    QImage& image = offscreen_.Image();
    {
        // The background: what lies under the control through a brush that is not solid, then the brush.
        QPainter back(&image);
        const RasterBrush& brush = Control.BackBrush;
        if (brush.Style != bsSolid && !BackgroundBitmap.isNull())
            back.drawImage(QRect(QPoint(0, 0), size), BackgroundBitmap, QRect(pos(), this->size()));
        if (brush.Style != bsClear) {
            RasterCanvas& raster = offscreen_.Canvas();
            raster.Brush = brush;
            // QImage takes one active painter at a time, so this one ends before the raster canvas
            // draws into the same image.
            back.end();
            TPVCanvas fill(raster, false, false);
            fill.Brush().SetColor(brush.Color);
            fill.Brush().SetStyle(brush.Style);
            fill.FillRect(0, 0, size.width(), size.height());
        }
    }
    const double zoom = Control.Zoom;
    // The ratio is folded into the zoom just for the drawing and taken out afterwards, so the host
    // finds the zoom it set. The box passed to PaintTo is in unzoomed units: a width of 300 at
    // zoom 1.5 is passed as 200.
    Control.Zoom = zoom * ratio_;
    Control.AutoHeight = AutoHeight && isVisible() && parentWidget();
    {
        TPVCanvas canvas(offscreen_.Canvas(), false, true);
        Control.PaintTo(canvas, 0, 0, static_cast<int>(width() / zoom), static_cast<int>(height() / zoom));
    }
    Control.Zoom = zoom;
    if (Control.NeededHeight) {
        // The text runs below the box: the control grows, and the resize paints it again.
        const int needed = static_cast<int>(std::ceil(*Control.NeededHeight / ratio_));
        // The needed height is rounded up so that the last line is not cut: 301 device pixels at
        // ratio 1.5 need 201. The comparison stops the resize and repaint from repeating.
        if (needed > height()) {
            resize(width(), needed);
            return;
        }
    }
    QPainter painter(this);
    // With its ratio set, the picture covers the widget's size in widget coordinates; back at 1,
    // the next paint can address it in device pixels.
    image.setDevicePixelRatio(ratio_);
    painter.drawImage(QPoint(0, 0), image);
    image.setDevicePixelRatio(1);
    // The caret goes on the widget and not into the picture, so Drawing() returns the text without
    // it. Inverting the pixels keeps it visible on light and dark ground.
    if (hasFocus() && caretShown_) {
        const QRectF caret(Control.CaretX / ratio_, Control.CaretY / ratio_, 1, Control.CaretHeight / ratio_);
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.fillRect(caret, Qt::black);
    }
}

void TPVTextControlWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Control.Update();
}

void TPVTextControlWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ShowCaret();
    update();
}

void TPVTextControlWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    blink_.stop();
    caretShown_ = false;
    update();
}

bool TPVTextControlWidget::focusNextPrevChild(bool)
{
    // Tab stays with the control (it types nothing).
    return false;
}

TPVEdit::TPVEdit(QWidget* parent) : QLineEdit(parent) {}

// Takes Tab and Backtab before QLineEdit's own event handling can move the focus with them.
bool TPVEdit::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TPVEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
