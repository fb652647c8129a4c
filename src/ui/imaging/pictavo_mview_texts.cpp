// The multi-image view's texts, file information, filling from a folder and sorting.
//
// The file information of an image is read once (when a fill stores what the listing gave, not even that) and kept
// in its record; sorting takes each image's key once before it starts, and moves the records themselves, so that
// whatever holds a record (a load, an undo step) follows it to its new place.
#include "imaging/folder_content.h"
#include "imaging/number_helpers.h"
#include "imaging/system_services.h"
#include "imaging/thumbnail_caches.h"
#include "ui/imaging/pictavo_mview.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// The system colours of a selected cell in the filled style.
constexpr TColor kHighlightColour = 0xFF00000D;
constexpr TColor kHighlightTextColour = 0xFF00000E;

/// A hash of what tells two fonts apart: the font's own hash covers its description, not its decorations and
/// spacings.
std::uint64_t FontHash(const QFont& font)
{
    return qHashMulti(0, font, font.underline(), font.overline(), font.strikeOut(), font.kerning(),
                      int(font.capitalization()), font.letterSpacing(), int(font.letterSpacingType()),
                      font.wordSpacing());
}

}  // namespace

// What the macros, the hint and the sort ask of one image, answered from its record.
class TPictavoMView::ImageFacts final : public TPVMImageFacts {
public:
    // Holds a number, not a record, so it is valid only while the image stays in place. The
    // callers here make one on the stack for a single question.
    ImageFacts(TPictavoMView& view, int index) : view_(view), index_(index) {}

    QString Source() override { return view_.GetImageFileName(index_); }
    bool IsFolder() override
    {
        const TPVMImage* record = view_.Record(index_);
        return record && record->Kind == kMImageFolder;
    }
    int SourceWidth() override { return view_.GetImageSourceWidth(index_); }
    int SourceHeight() override { return view_.GetImageSourceHeight(index_); }
    int BitCount() override { return view_.GetImageBitCount(index_); }
    // Reads the file on the first request only and then answers from the record. The result is
    // kept in info_ because a reference has to be returned; the next call overwrites it.
    const TPVMFileInfo& FileInfo() override
    {
        view_.ReadFileInfoOnce(index_);
        info_ = view_.StoredFileInfo(index_);
        return info_;
    }
    QString FileType() override { return view_.GetImageFileType(index_); }
    QString ExpandedCaption(TPVMTextPos position) override
    {
        const TPVMText* text = view_.TextAt(index_, position);
        // Expands the caption directly rather than through CellText, so OnGetText is not asked
        // here.
        return text ? ::ExpandTextMacro(text->Caption(), *this) : QString();
    }

private:
    TPictavoMView& view_;
    int index_;
    TPVMFileInfo info_;
};

// ---- The texts ----

void TPictavoMView::CreateRecordTexts(TPVMImage& record)
{
    // The three texts share the owner and the view's defaults and differ only in position and in
    // the default font for it.
    const auto make = [this](TPVMTextPos position) {
        auto text = std::make_shared<TPVMText>(&textOwner_, position);
        text->Background = Background();
        text->Font = DefaultTextFont(position);
        text->Transparent = DefaultTextTransparent();
        return text;
    };
    record.TopText = make(pvmtpTop);
    record.BottomText = make(pvmtpBottom);
    record.InfoText = make(pvmtpInfo);
}

TPVMText* TPictavoMView::TextAt(int index, TPVMTextPos position) const
{
    switch (position) {
    case pvmtpTop: return GetTopText(index);
    case pvmtpBottom: return GetBottomText(index);
    case pvmtpInfo: return GetInfoText(index);
    }
    return nullptr;
}

// Makes the top or bottom gap high enough for one line of the text's font. Info text takes no gap
// of its own, and an empty caption needs none.
void TPictavoMView::FitGapsToText(const TPVMText& text)
{
    if (text.Position() == pvmtpInfo || text.Caption().isEmpty())
        return;
    const int h = QFontMetrics(text.Font).height();
    // The gaps only grow, and nothing is updated: the caller updates once it has set what it sets.
    LockPaint();
    // With a line height of 16 and a margin of 3, a gap below 18 becomes 21; a framed bottom gap
    // becomes 23. A gap of 18 or more is left as it is.
    if (text.Position() == pvmtpTop && UpperGap() < h + 2)
        SetUpperGap(h + TextMargin() + 2);
    else if (text.Position() == pvmtpBottom && BottomGap() < h + 2)
        SetBottomGap(h + TextMargin() + (Style() == pvmsFramed ? 4 : 2));
    UnlockPaintNoRefresh();
}

QString TPictavoMView::ExpandTextMacro(const QString& text, int index)
{
    // Without an image there is nothing to fill the macros from, so the text comes back
    // unexpanded.
    if (index < 0 || index >= GetImageCount())
        return text;
    ImageFacts facts(*this, index);
    return ::ExpandTextMacro(text, facts);
}

QString TPictavoMView::CellText(int index, TPVMTextPos position)
{
    const TPVMText* text = TextAt(index, position);
    if (!text)
        return {};
    QString shown = ExpandTextMacro(text->Caption(), index);
    // The handler gets the expanded text and may replace it; what it leaves is shown as it is,
    // with no further expansion.
    if (OnGetText)
        OnGetText(*this, index, position, shown);
    return shown;
}

int TPictavoMView::InfoTextHeight(int index)
{
    const TPVMText* text = GetInfoText(index);
    // Goes by the caption as set, before macros or OnGetText have changed it.
    return text && !text->Caption().isEmpty() ? QFontMetrics(text->Font).height() : 0;
}

// Returns the shortened text with its size, measured once per key. The reference points into the
// cache and may not outlive the next call, which can insert or clear; callers copy what they keep.
const TPictavoMView::FittedText& TPictavoMView::FitText(const QString& shown, const QFont& font,
                                                        std::uint8_t truncationSide, int limit)
{
    // Holds everything the result depends on, so a changed font or cell width simply makes a new
    // entry and nothing has to be invalidated.
    const FitKey key{shown, font, truncationSide, limit};
    if (const auto found = fittedTexts_.constFind(key); found != fittedTexts_.constEnd())
        return *found;
    // Bounds the memory by dropping the whole cache on a miss once 4096 entries are held; texts
    // still in use are measured again.
    if (fittedTexts_.size() >= 4096)
        fittedTexts_.clear();
    const QFontMetrics metrics(font);
    FittedText fit;
    fit.Fitted = FitTextWithEllipsis(shown, truncationSide, metrics, limit);
    fit.Width = metrics.horizontalAdvance(fit.Fitted);
    fit.Height = metrics.height();
    return *fittedTexts_.insert(key, std::move(fit));
}

// Lays out the cell's texts, reports their layout in the cell and, unless MeasureOnly is set,
// paints them. Both modes run the same calculations, so they give the same key for the same cell.
void TPictavoMView::DrawThumbnailTexts(TPVMCellTexts& cell)
{
    // The room for a line: a cell 120 wide with a margin of 3 leaves 120 - 6 - 2 = 112.
    const int limit = cell.Width - 2 * TextMargin() - 2;
    cell.BottomTextHeight = 0;
    cell.HasInfoText = false;
    cell.HasBottomText = false;
    cell.HasAnyText = false;
    cell.WithinCell = true;
    // FNV-1a over everything drawn, in the cell's own coordinates.
    std::uint64_t key = 14695981039346656037ull;
    // Each value is mixed in before the multiplication, so the order of the add calls is part of
    // the key.
    const auto add = [&key](std::uint64_t value) {
        key ^= value;
        key *= 1099511628211ull;
    };
    add(std::uint64_t(std::uint32_t(cell.Width)));
    add(std::uint64_t(std::uint32_t(cell.Height)));
    for (const TPVMTextPos position : {pvmtpTop, pvmtpInfo, pvmtpBottom}) {
        const TPVMText* text = TextAt(cell.Index, position);
        const QString shown = text ? CellText(cell.Index, position) : QString();
        // Tested after expansion and OnGetText, since a caption may expand to nothing. Such a text
        // leaves no flag, no paint and no trace in the key.
        if (shown.isEmpty())
            continue;
        cell.HasAnyText = true;
        const FittedText& fit = FitText(shown, text->Font, text->TruncationSide, limit);
        // Copied, because the next FitText call may invalidate what fit refers to.
        const QString fitted = fit.Fitted;
        const int tw = fit.Width;
        const int th = fit.Height;
        const QColor brush = MViewColour(cell.Highlighted ? kHighlightColour : text->Background);
        const QColor ink = MViewColour(cell.Highlighted ? kHighlightTextColour : text->FontColor);
        int x = cell.Left + (cell.Width - tw) / 2;
        int y = 0;
        switch (position) {
        case pvmtpTop: y = cell.Top + TextMargin(); break;
        case pvmtpInfo:
            cell.HasInfoText = true;
            // The info line stands directly on the bottom gap: in a cell 150 high with a gap of 20
            // and an info height of 16 it starts at 114.
            y = cell.Top + cell.Height - BottomGap() - cell.InfoHeight;
            break;
        case pvmtpBottom:
            cell.HasBottomText = true;
            x = cell.Left + (cell.Width - (tw + 2)) / 2 + 1;
            // For a cell 150 high, a line of 16 and a margin of 3, the text starts at 150 - 16 - 3
            // - 1 = 130, and the height reported is 19.
            y = cell.Top + cell.Height - th - TextMargin() - 1;
            cell.BottomTextHeight = th + 3;
            break;
        }
        // One text reaching over any edge is enough to clear the flag for the whole cell.
        if (!QRect(cell.Left, cell.Top, cell.Width, cell.Height).contains(QRect(x, y, tw, th)))
            cell.WithinCell = false;
        // Positions go in relative to the cell, so scrolling it elsewhere does not change the key.
        // Anything new that affects the painting below must be added here, or two different
        // drawings would share a key.
        for (const std::uint64_t value :
             {std::uint64_t(position), std::uint64_t(qHash(fitted)), std::uint64_t(FontHash(text->Font)),
              std::uint64_t(std::uint32_t(x - cell.Left)), std::uint64_t(std::uint32_t(y - cell.Top)),
              std::uint64_t(std::uint32_t(tw)), std::uint64_t(std::uint32_t(th)), std::uint64_t(brush.rgba()),
              std::uint64_t(ink.rgba()), std::uint64_t(text->Transparent), std::uint64_t(Style()),
              std::uint64_t(std::uint32_t(cell.InfoHeight)), std::uint64_t(std::uint32_t(BottomGap()))})
            add(value);
        if (cell.MeasureOnly)
            continue;
        QPainter& painter = *cell.Painter;
        // In the flat style the info text's background runs across the full cell width; in the
        // others it covers only the text itself.
        if (position == pvmtpInfo && Style() == pvmsFlat && !text->Transparent)
            painter.fillRect(cell.Left, y, cell.Width, cell.InfoHeight, brush);
        if (position == pvmtpBottom && !text->Transparent)
            painter.fillRect(cell.Left, cell.Top + cell.Height - th - 1, cell.Width, th + 1, brush);
        // Needed for bottom text too: the strip above starts th + 1 from the lower edge, but the
        // text starts higher by the margin, so its upper rows would have no background.
        if (!text->Transparent)
            painter.fillRect(x, y, tw, th, brush);
        painter.setFont(text->Font);
        painter.setPen(ink);
        painter.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, fitted);
    }
    // A hash that comes out as 0 is changed to 1, so a finished key is never 0.
    cell.Key = key == 0 ? 1 : key;
}

// ---- Files ----

int TPictavoMView::InsertFile(int index, const QString& fileName, const TPVMFileTexts& texts)
{
    const int before = GetImageCount();
    InsertImageEx(index, texts.Select);
    // An unchanged count is how a refused insertion shows; the caller gets -1 and no record is
    // touched.
    if (GetImageCount() == before)
        return -1;
    // A number outside the list means the end: with 5 images, both -1 and 9 give place 5.
    const int at = index >= 0 && index < before ? index : before;
    // The name must be in the record before LoadImageNow, which is given only the number.
    SetImageFileName(at, fileName);
    if (!texts.DelayLoad)
        LoadImageNow(at);
    GetTopText(at)->SetCaption(DefaultTextToMacro(texts.Top, fileName));
    GetInfoText(at)->SetCaption(DefaultTextToMacro(texts.Info, fileName));
    GetBottomText(at)->SetCaption(DefaultTextToMacro(texts.Bottom, fileName));
    return at;
}

int TPictavoMView::AppendFile(const QString& fileName, const TPVMFileTexts& texts)
{
    return InsertFile(GetImageCount(), fileName, texts);
}

TPVMFileInfo TPictavoMView::StoredFileInfo(int index) const
{
    const TPVMImage* record = Record(index);
    // A size of -1 marks the answer for an image that does not exist.
    if (!record)
        return {.Size = -1};
    return {.Size = record->FileSize,
            .CreateDate = DateTime::FromDays(record->CreateDate),
            .EditDate = DateTime::FromDays(record->EditDate)};
}

// Dates are kept in the record as day numbers, which StoredFileInfo turns back. A number without a
// record is ignored.
void TPictavoMView::StoreFileInfo(int index, const TPVMFileInfo& info)
{
    if (TPVMImage* record = Record(index)) {
        record->FileSize = info.Size;
        record->CreateDate = info.CreateDate.Days();
        record->EditDate = info.EditDate.Days();
    }
}

void TPictavoMView::ReadFileInfo(int index)
{
    // Starts from what the record holds, so the reading works on the present values before they
    // are stored again.
    TPVMFileInfo info = StoredFileInfo(index);
    if (!Record(index))
        return;
    ::ReadFileInfo(GetImageFileName(index), info);
    StoreFileInfo(index, info);
}

// Keeps the sort, the hint and the macros from going to the disk again for information the record
// already has.
void TPictavoMView::ReadFileInfoOnce(int index)
{
    if (Record(index) && !StoredFileInfo(index).IsRead())
        ReadFileInfo(index);
}

QString TPictavoMView::GetImageFileType(int index) const
{
    return FileTypeName(GetImageFileName(index));
}

QString TPictavoMView::GetImageHint(int index)
{
    if (index < 0 || index >= GetImageCount())
        return {};
    ImageFacts facts(*this, index);
    return ImageHintText(facts);
}

// Adds the folder's entries that pass the filter and OnImageAdd, in listing order. Painting stays
// locked until the end, so the view is refreshed once and not per file.
void TPictavoMView::FillFromDirectory(const QString& folder, const TPVMFillOptions& options)
{
    LockPaint();
    // The companion is not made for this: a view without one has nothing to abort.
    if (HasMIO())
        GetMIO().SetAborting(false);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    TPVDirContent listing(prefix + QStringLiteral("*.*"));
    int added = 0;
    QString name;
    while (listing.FindNext(name, true, options.IncludeFolders, options.IncludeHidden)) {
        const QString path = prefix + name;
        // Checked before the count, so filtered entries do not use up MaxCount.
        if (!options.Filter.Admits(path, listing.IsFolder))
            continue;
        // A negative MaxCount sets no limit and 0 adds nothing. An abort is noticed between
        // entries, and the images already added stay.
        if ((options.MaxCount >= 0 && added >= options.MaxCount) || (HasMIO() && GetMIO().Aborting()))
            break;
        bool allow = true;
        if (OnImageAdd)
            OnImageAdd(*this, GetImageCount(), path, listing.IsFolder, listing.IsHidden, listing.Size,
                       listing.CreationTime.Days(), listing.LastWriteTime.Days(), allow);
        if (!allow)
            continue;
        TPVMFileTexts texts = options.Texts;
        // Selecting every new image in turn would be wasted work; the last image of the view is
        // selected once after the loop.
        texts.Select = false;
        const int index = AppendFile(path, texts);
        if (index < 0)
            continue;
        // What the listing gave is what the texts and the sort use: the file is not asked again.
        StoreFileInfo(index,
                      {.Size = listing.Size, .CreateDate = listing.CreationTime, .EditDate = listing.LastWriteTime});
        // This kind is what ImageFacts::IsFolder answers from later.
        if (listing.IsFolder)
            Record(index)->Kind = kMImageFolder;
        ++added;
    }
    SelectIndex(GetImageCount() - 1);
    UnlockPaint();
    // Comes after UnlockPaint, so the refresh is not held back by the lock.
    Update();
}

// ---- Sorting ----

void TPictavoMView::Sort(TPVPictavoMViewSortBy sortBy, bool ascending, bool caseSensitive)
{
    // Kept in members because SortCompare receives only two numbers and reads the rest from here.
    // For pvsbCustom and pvsbNone the choice is recorded but nothing is moved.
    sortBy_ = sortBy;
    sortAscending_ = ascending;
    sortCaseSensitive_ = caseSensitive;
    if (sortBy == pvsbCustom || sortBy == pvsbNone)
        return;
    // Each image's key is taken once, and moves with its image as the sort exchanges them.
    sortKeys_.clear();
    sortKeys_.reserve(GetImageCount());
    for (int index = 0; index < GetImageCount(); ++index) {
        ImageFacts facts(*this, index);
        // Making a key may read a file, so it is done once per image instead of in each
        // comparison.
        sortKeys_.push_back(MakeSortKey(sortBy, facts));
    }
    SortWith([this](int i, int j) { return SortCompare(i, j); });
    // Must be empty again between sorts: SortWith swaps keys whenever there are any, and
    // SortCustom uses none.
    sortKeys_.clear();
}

void TPictavoMView::SortCustom(const SortCompareEvent& compare)
{
    SortWith(compare);
}

// Common to both sorts: it ends playback, drops the selection, exchanges records under the lock
// and then selects the old number again.
void TPictavoMView::SortWith(const SortCompareEvent& compare)
{
    const int count = GetImageCount();
    if (count == 0 || !compare)
        return;
    // Comes before the selection is read, because stopping restores the selection that playback
    // had put aside.
    StopPlaying();
    const int selected = SelectedImage();
    // The selection is dropped before records change places, so it does not stay tied to one that
    // is being moved.
    DeselectNoUpdate();
    {
        std::lock_guard guard(ViewLock());
        SortIndexed(count, compare, [this](int i, int j) {
            if (i == j)
                return;
            SwapImages(i, j);
            // Keys follow their images, so key i keeps describing image i. If images 2 and 5
            // change places without their keys, the next comparison of 2 would use the wrong
            // file's data.
            if (!sortKeys_.empty())
                std::swap(sortKeys_[i], sortKeys_[j]);
        });
    }
    // The same number stays selected, whichever image has come to it.
    if (selected >= 0)
        SelectIndex(selected);
    UpdateEx(false, false);
}

int TPictavoMView::SortCompare(int i, int j)
{
    // Numbers without a key compare as equal, which is also the answer when no sort is running and
    // the keys are empty.
    if (i < 0 || j < 0 || i >= static_cast<int>(sortKeys_.size()) || j >= static_cast<int>(sortKeys_.size()))
        return 0;
    return CompareSortKeys(sortKeys_[i], sortKeys_[j], sortBy_, sortAscending_, sortCaseSensitive_);
}
