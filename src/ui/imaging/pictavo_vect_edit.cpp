#include "imaging/colour_helpers.h"
#include "imaging/number_helpers.h"
#include "ui/imaging/pictavo_vect.h"
#include "ui/imaging/text_control_widget.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include <cmath>

// Editing texts and memos in place: a one-line editor or the text editing control over the object at the view's zoom,
// which takes the keyboard and hands the text back when editing ends. Both are children of the viewport, made on
// first need and hidden between edits.

namespace {

QColor ToQColor(TColor colour)
{
    const TRGB rgb = TColorToRGB(colour);
    return QColor(rgb.r, rgb.g, rgb.b);
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

QString FaceName(const LogFontW& font)
{
    QString face;
    for (char16_t ch : font.FaceName) {
        if (!ch)
            break;
        face += QChar(ch);
    }
    return face;
}

}  // namespace

TPVEdit& TPictavoVect::TextEditor()
{
    if (!textEdit_) {
        textEdit_ = new TPVEdit(viewport());
        textEdit_->hide();
        textEdit_->setFrame(false);
        textEdit_->installEventFilter(this);
        connect(textEdit_, &QLineEdit::textChanged, this, [this] { TextEditChange(); });
    }
    return *textEdit_;
}

TPVTextControlWidget& TPictavoVect::MemoEditor()
{
    if (!memoEdit_) {
        memoEdit_ = new TPVTextControlWidget(viewport());
        memoEdit_->hide();
        memoEdit_->installEventFilter(this);
    }
    return *memoEdit_;
}

std::function<void(TPVTextControlWidget&)> TPictavoVect::GetOnTextEditCursorMoved()
{
    return MemoEditor().OnCursorMoved;
}

void TPictavoVect::SetOnTextEditCursorMoved(std::function<void(TPVTextControlWidget&)> handler)
{
    MemoEditor().OnCursorMoved = std::move(handler);
}

void TPictavoVect::EditObject(int hobj)
{
    ResetInteraction();
    editingHandle_ = hobj;
    StartTextEdit();
    RepaintObjects();
}

void TPictavoVect::StartTextEdit()
{
    TPVVObject* o = objects_.GetObj(editingHandle_ >= 0 ? editingHandle_ : kNoObject);
    if (!o || !o->TextEditable || (o->Kind != pvokTEXT && o->Kind != pvokMEMO)) {
        editingHandle_ = -1;
        return;
    }
    if (o->Kind == pvokTEXT) {
        TPVEdit& edit = TextEditor();
        PlaceTextEditor();
        {
            const QSignalBlocker block(&edit);
            edit.setText(o->Text.value_or(QString()));
        }
        edit.show();
        edit.setFocus(Qt::OtherFocusReason);
        if (OnActivateTextEdit)
            OnActivateTextEdit(*this);
        if (OnTextEdit)
            OnTextEdit(*this, editingHandle_, edit);
        return;
    }
    TPVTextControlWidget& memo = MemoEditor();
    memo.BackgroundBitmap = GetBackBufferTBitmap().Image();
    TPVTextMemo lent;
    lent.Text = o->Text.value_or(QString());
    lent.Formats = o->Formats;
    if (o->FormatIndexes)
        lent.FormatIndexes = *o->FormatIndexes;
    memo.Control.Lend(std::move(lent));
    PlaceTextEditor();
    memo.Prepare();
    memo.show();
    memo.setFocus(Qt::OtherFocusReason);
    if (OnActivateTextEdit)
        OnActivateTextEdit(*this);
    if (OnTextEdit)
        OnTextEdit(*this, editingHandle_, memo);
}

void TPictavoVect::PlaceTextEditor()
{
    TPVVObject* o = objects_.GetObj(editingHandle_ >= 0 ? editingHandle_ : kNoObject);
    if (!o)
        return;
    const int layer = static_cast<int>(o->Layer);
    const QPoint p1 = LayerBitmapToClient(layer, {o->X1, o->Y1}), p2 = LayerBitmapToClient(layer, {o->X2, o->Y2});
    const QRect box(p1, QSize(p2.x() - p1.x(), p2.y() - p1.y()));
    const double zoomY = ZoomY() / 100;
    if (o->Kind == pvokTEXT && textEdit_) {
        if (textEdit_->geometry() != box)
            textEdit_->setGeometry(box);
        QFont font = ObjectFont(*o, zoomY, box.height());
        if (o->Font && o->Font->Height == 0)
            font.setPixelSize(std::max(1, box.height()));
        textEdit_->setFont(font);
        QPalette palette = textEdit_->palette();
        palette.setColor(QPalette::Text, ToQColor(o->PenColor));
        palette.setColor(QPalette::Base, ToQColor(o->BrushStyle == bsClear ? Background() : o->BrushColor));
        textEdit_->setPalette(palette);
        return;
    }
    if (o->Kind == pvokMEMO && memoEdit_) {
        TPVTextControl& c = memoEdit_->Control;
        c.MarginLeft = o->MemoMargins[0];
        c.MarginTop = o->MemoMargins[1];
        c.MarginRight = o->MemoMargins[2];
        c.MarginBottom = o->MemoMargins[3];
        if (o->Font) {
            c.TextFont.Name = FaceName(*o->Font);
            c.TextFont.Height = o->Font->Height;
            c.TextFont.Style = static_cast<std::uint8_t>(LogFontToFontStyle(&*o->Font));
        }
        c.TextFont.Color = o->PenColor;
        c.TextBrush = RasterBrush{o->BrushColor, static_cast<BrushStyle>(std::min<int>(o->MemoTextBrushStyle, 7))};
        c.Alignment = o->TextAlign;
        c.BackBrush = RasterBrush{o->BrushColor, static_cast<BrushStyle>(std::min<int>(o->BrushStyle, 7))};
        if (c.SingleFormat != o->MemoSingleFormat)
            memoEdit_->SetSingleFormat(o->MemoSingleFormat);
        memoEdit_->AutoHeight = o->AutoSize;
        c.AutoHeight = o->AutoSize;
        c.LineSpacing = o->MemoLineSpacing;
        c.BorderPen = RasterPen{o->MemoBorderColor, 1, static_cast<PenStyle>(std::min<int>(o->MemoBorderStyle, 6))};
        c.FixedLineHeight = o->MemoFixedLineHeight;
        const QRect bounds = box.adjusted(0, 0, 1, 1);
        if (memoEdit_->geometry() != bounds || c.Zoom != zoomY) {
            c.Zoom = zoomY;
            memoEdit_->BackgroundBitmap = GetBackBufferTBitmap().Image();
            memoEdit_->setGeometry(bounds);
            memoEdit_->Refresh();
        }
    }
}

void TPictavoVect::TextEditChange()
{
    TPVVObject* o = objects_.GetObj(editingHandle_ >= 0 ? editingHandle_ : kNoObject);
    if (!o || o->Kind != pvokTEXT || !o->AutoSize || !textEdit_)
        return;
    const QFontMetrics metrics(textEdit_->font());
    const int width = metrics.horizontalAdvance(textEdit_->text());
    o->X2 = o->X1 + RoundInt((width + metrics.horizontalAdvance(QStringLiteral("M"))) / (ZoomX() / 100));
    PlaceTextEditor();
    RepaintObjects();
}

void TPictavoVect::EndTextEdit()
{
    TPVVObject* o = objects_.GetObj(editingHandle_ >= 0 ? editingHandle_ : kNoObject);
    if (!o)
        return;
    if (o->Kind == pvokTEXT && textEdit_ && textEdit_->isVisible()) {
        o->Text = textEdit_->text();
        if (!destroying_ && o->AutoSize) {
            const QFontMetrics metrics(textEdit_->font());
            o->X2 = o->X1 + RoundInt(metrics.horizontalAdvance(textEdit_->text()) / (ZoomX() / 100));
        }
        textEdit_->hide();
        if (OnDeactivateTextEdit)
            OnDeactivateTextEdit(*this);
    } else if (o->Kind == pvokMEMO && memoEdit_ && memoEdit_->isVisible()) {
        memoEdit_->Control.CompactFormats();
        if (!destroying_ && o->AutoSize)
            o->Y2 = o->Y1 + RoundInt(memoEdit_->height() / (ZoomY() / 100));
        TPVTextMemo back = memoEdit_->Control.TakeBack();
        o->Text = back.Text;
        o->Formats = std::move(back.Formats);
        o->FormatIndexes = std::move(back.FormatIndexes);
        memoEdit_->hide();
        if (OnDeactivateTextEdit)
            OnDeactivateTextEdit(*this);
    } else
        return;
    if (!destroying_ && isVisible())
        setFocus(Qt::OtherFocusReason);
    MarkObjectsChanged();
    DoVectorialChanged();
}

bool TPictavoVect::TextEditKeyDown(QKeyEvent& event)
{
    int key = event.key();
    if (OnTextKeyDown && textEdit_)
        OnTextKeyDown(*textEdit_, key, event.modifiers());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        ResetInteraction();
        return true;
    }
    if (key == Qt::Key_Escape) {
        textEdit_->undo();
        ResetInteraction();
        return true;
    }
    // A handler that cleared the key consumed it.
    return key == 0 && event.key() != 0;
}

bool TPictavoVect::MemoEditKeyDown(QKeyEvent& event)
{
    int key = event.key();
    if (OnTextKeyDown && memoEdit_)
        OnTextKeyDown(*memoEdit_, key, event.modifiers());
    if (key == Qt::Key_Escape) {
        ResetInteraction();
        return true;
    }
    return key == 0 && event.key() != 0;
}

bool TPictavoVect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && editingHandle_ >= 0) {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (watched == textEdit_ && textEdit_ && TextEditKeyDown(key))
            return true;
        if (watched == memoEdit_ && memoEdit_ && MemoEditKeyDown(key))
            return true;
    }
    if (watched == memoEdit_ && memoEdit_ && event->type() == QEvent::Resize && editingHandle_ >= 0)
        RepaintObjects();
    return TPictavoView::eventFilter(watched, event);
}

void TPictavoVect::focusInEvent(QFocusEvent* event)
{
    TPictavoView::focusInEvent(event);
    if (editingHandle_ >= 0) {
        if (memoEdit_ && memoEdit_->isVisible())
            memoEdit_->setFocus(event->reason());
        else if (textEdit_ && textEdit_->isVisible())
            textEdit_->setFocus(event->reason());
    }
    viewport()->update();
}

void TPictavoVect::focusOutEvent(QFocusEvent* event)
{
    TPictavoView::focusOutEvent(event);
    viewport()->update();
}
