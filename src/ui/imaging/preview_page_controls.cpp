/*
 * Supplies the pages with label texts, an empty page widget, placements for effects that have a
 * position, and two groups of controls that turn the user's changes into preview requests. In both
 * groups a control's signal reaches a handler that compares the controls with the values last
 * accepted, stores any difference and asks the dialog for a deferred preview. SetValues goes the
 * other way: it fills the controls with writing_ set, so the signals it causes are ignored. The
 * handlers also do nothing while the dialog has its handlers off.
 */
#include "ui/imaging/preview_page_controls.h"

#include "imaging/bitmap.h"
#include "imaging/global_settings.h"
#include "imaging/language_words.h"
#include "imaging/library_context.h"
#include "imaging/text_helpers.h"
#include "ui/imaging/preview_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QWidget>

#include <algorithm>

QString WordWithColon(int word)
{
    return GetLanguageWord(word) + ":";
}

QString ChannelLabel(int word, char letter)
{
    std::uint8_t language = CurrentLibraryContext().Settings().Language;
    // The setting may say that the language follows the system, so it is resolved before the
    // comparison; otherwise an English system would get the form with the letter. For the letter
    // H, English gives the word and a colon, other languages the word followed by " (H):".
    if (language == kLanguageFromLocale)
        language = LanguageFromLocale(QLocale::system());
    if (language == kLanguageEnglish)
        return WordWithColon(word);
    return QString("%1 (%2):").arg(GetLanguageWord(word)).arg(QChar(letter));
}

QString FramedWord(int word)
{
    return " " + GetLanguageWord(word) + " ";
}

QWidget* MakePageWidget(const char* objectName, QGridLayout*& grid)
{
    // The widget is made without a parent and belongs to the dialog once it is put into the page
    // stack. The layout belongs to the widget, so callers only borrow the pointer returned in
    // grid.
    auto* page = new QWidget;
    page->setObjectName(objectName);
    grid = new QGridLayout(page);
    return page;
}

EffectPlacement CentredPlacement(TfPreviews& dialog)
{
    TPVBitmap& source = dialog.SourcePicture();
    // Half the longer side serves as both width and height, so the area is square even on an
    // oblong picture. Integer division drops the half: 801 × 600 gives 400.
    const int across = std::max(source.GetWidth(), source.GetHeight()) / 2;
    return {.Left = source.GetWidth() / 2, .Top = source.GetHeight() / 2, .Width = across, .Height = across};
}

EffectPlacement PlacementOnTarget(const TfPreviews& dialog, const EffectPlacement& placement, bool preview)
{
    if (!preview)
        return placement;
    const TfPreviews::SourceGeometry view = dialog.SourceViewGeometry();
    // Zoom is a percentage, so 50 gives a factor of 0.5. The casts cut towards zero: a width of 33
    // becomes 16.
    const double f = view.Zoom / 100.0;
    return {.Left = static_cast<int>(placement.Left * f - view.ViewX),
            .Top = static_cast<int>(placement.Top * f - view.ViewY),
            .Width = static_cast<int>(placement.Width * f),
            .Height = static_cast<int>(placement.Height * f)};
}

TrackBarGroup::TrackBarGroup(TfPreviews& dialog, QGridLayout& grid) : dialog_(dialog), grid_(grid) {}

void TrackBarGroup::Add(const char* labelName, const char* barName, const char* editName, int minimum, int maximum)
{
    QWidget* page = grid_.parentWidget();
    // Taken before the row is stored, so it is the index that the new row will have.
    const int index = Count();
    Row row{new QLabel(page), new QSlider(Qt::Horizontal, page), new QLineEdit(page)};
    row.Label->setObjectName(labelName);
    row.Label->setBuddy(row.Bar);
    row.Bar->setObjectName(barName);
    row.Bar->setRange(minimum, maximum);
    row.Bar->setTickPosition(QSlider::TicksBelow);
    row.Bar->setTickInterval(10);
    row.Bar->setPageStep(10);
    row.Edit->setObjectName(editName);
    row.Edit->setText("0");
    // The minimum is measured because its minus sign makes it the longest text: "-100" has 4
    // characters, so the edit is as wide as six digits and 12 pixels more.
    const int digits = QString::number(minimum).size();
    row.Edit->setMaximumWidth(row.Edit->fontMetrics().horizontalAdvance(QString(digits + 2, '8')) + 12);
    row.Edit->setAccessibleName(barName);
    const int line = grid_.rowCount();
    grid_.addWidget(row.Label, line, 0);
    grid_.addWidget(row.Bar, line, 1);
    grid_.addWidget(row.Edit, line, 2);
    grid_.setColumnStretch(1, 1);
    // The handlers capture this, so the group must not be moved or copied once it has rows. The
    // slider signals programmed changes too, hence the writing_ flag; textEdited comes only from
    // the user's typing.
    QObject::connect(row.Bar, &QSlider::valueChanged, row.Bar, [this] { BarMoved(); });
    QObject::connect(row.Edit, &QLineEdit::textEdited, row.Edit, [this, index] { EditChanged(index); });
    rows_.push_back(row);
    values_.push_back(0);
}

void TrackBarGroup::SetValues(const std::vector<int>& values)
{
    writing_ = true;
    // Stops at the shorter of the two counts: surplus values are ignored, and rows without a value
    // keep theirs.
    for (int i = 0; i < Count() && i < static_cast<int>(values.size()); ++i) {
        values_[i] = values[i];
        rows_[i].Bar->setValue(values[i]);
        rows_[i].Edit->setText(QString::number(values[i]));
    }
    writing_ = false;
}

void TrackBarGroup::EditChanged(int index)
{
    if (writing_ || !dialog_.HandlersActive())
        return;
    // Text that is no number, such as a lone "-", counts as 0. The edit only moves the bar; the
    // bar's signal then runs BarMoved, which stores the value and asks for the preview.
    const int value = StrToIntDefWrap(rows_[index].Edit->text(), 0);
    if (value != values_[index])
        rows_[index].Bar->setValue(value);
}

void TrackBarGroup::BarMoved()
{
    if (writing_ || !dialog_.HandlersActive())
        return;
    bool changed = false;
    // The signal does not say which bar moved, so all are compared with the stored values. If none
    // differs, no preview is requested.
    for (int i = 0; i < Count(); ++i)
        changed |= rows_[i].Bar->value() != values_[i];
    if (!changed)
        return;
    writing_ = true;
    // Typing 150 where the maximum is 100 moves the bar from 0 to 100; the text then disagrees
    // with the bar and is replaced by "100", even though the edit has the focus.
    for (int i = 0; i < Count(); ++i) {
        values_[i] = rows_[i].Bar->value();
        // The edit being typed in keeps its text, so that typing "-" or "1" on the way to "-12" is not undone.
        if (!rows_[i].Edit->hasFocus() || StrToIntDefWrap(rows_[i].Edit->text(), 0) != values_[i])
            rows_[i].Edit->setText(QString::number(values_[i]));
    }
    writing_ = false;
    dialog_.RequestPreview(false);
}

SpinEditGroup::SpinEditGroup(TfPreviews& dialog, QGridLayout& grid) : dialog_(dialog), grid_(grid) {}

void SpinEditGroup::Add(const char* labelName, const char* editName, int minimum, int maximum, int step)
{
    QWidget* page = grid_.parentWidget();
    Row row{new QLabel(page), new QSpinBox(page)};
    row.Label->setObjectName(labelName);
    row.Label->setBuddy(row.Edit);
    row.Edit->setObjectName(editName);
    row.Edit->setRange(minimum, maximum);
    row.Edit->setSingleStep(step);
    const int line = grid_.rowCount();
    grid_.addWidget(row.Label, line, 0);
    grid_.addWidget(row.Edit, line, 1);
    // Connected after the range is set, so that a value adjusted to fit the range does not count
    // as a change.
    QObject::connect(row.Edit, &QSpinBox::valueChanged, row.Edit, [this] { Changed(); });
    rows_.push_back(row);
    values_.push_back(row.Edit->value());
}

void SpinEditGroup::SetValues(const std::vector<int>& values)
{
    writing_ = true;
    for (int i = 0; i < Count() && i < static_cast<int>(values.size()); ++i) {
        rows_[i].Edit->setValue(values[i]);
        // Read back because the spin box limits the value to its range: -20 with a minimum of 0 is
        // stored as 0. The stored value thus equals the shown one, and Changed later sees only
        // real changes.
        values_[i] = rows_[i].Edit->value();
    }
    writing_ = false;
}

void SpinEditGroup::Changed()
{
    if (writing_ || !dialog_.HandlersActive())
        return;
    bool changed = false;
    for (int i = 0; i < Count(); ++i)
        changed |= rows_[i].Edit->value() != values_[i];
    if (!changed)
        return;
    // All values are stored before the request, so the same change is not taken for a new one at
    // the next signal.
    for (int i = 0; i < Count(); ++i)
        values_[i] = rows_[i].Edit->value();
    dialog_.RequestPreview(false);
}
