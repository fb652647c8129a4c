#include "ui/imaging/pictavo_mview.h"

#include <algorithm>

// ---- The selection ----

int TPictavoMView::SelectedImage() const
{
    return IndexOfRecord(selected_);
}

void TPictavoMView::SetSelectedImage(int index)
{
    if (Playing() || index < 0 || index >= GetImageCount())
        return;
    if (index == SelectedImage() && !modifierHeld_)
        return;
    SelectIndex(index);
    rangeAnchor_ = index;
    UpdateEx(false, true);
}

void TPictavoMView::SelectIndex(int index)
{
    if (Playing() || index < 0 || index >= GetImageCount())
        return;
    if (selectedBitmap_)
        ReleaseSelectedBitmap(true);
    const TPVMRecordId id = RecordIdOf(index);
    if (enableMultiSelect_) {
        const bool listed = selectionSet_.count(id) > 0;
        if (!modifierHeld_) {
            for (TPVMRecordId other : std::vector<TPVMRecordId>(selection_))
                DoImageDeselect(IndexOfRecord(other));
            selection_.clear();
            selectionSet_.clear();
            selection_.push_back(id);
            selectionSet_.insert(id);
        } else if (listed) {
            const bool removable = !(MultiSelectionOptions & pvmoLeaveOneSelected) || selection_.size() > 1;
            if (removable) {
                DoImageDeselect(index);
                selection_.erase(std::find(selection_.begin(), selection_.end(), id));
                selectionSet_.erase(id);
                selected_ = kNoRecord;
                return;
            }
        } else {
            selection_.push_back(id);
            selectionSet_.insert(id);
        }
    }
    selected_ = id;
    CallBitmapChangeEvents();
    DoImageSelect(index);
}

void TPictavoMView::Deselect()
{
    DeselectNoUpdate();
    UpdateEx(false, false);
}

void TPictavoMView::DeselectNoUpdate()
{
    ReleaseSelectedBitmap(true);
    if (enableMultiSelect_) {
        for (TPVMRecordId id : std::vector<TPVMRecordId>(selection_))
            DoImageDeselect(IndexOfRecord(id));
    } else if (SelectedImage() >= 0) {
        DoImageDeselect(SelectedImage());
    }
    selection_.clear();
    selectionSet_.clear();
    selected_ = kNoRecord;
}

bool TPictavoMView::IsSelected(int index) const
{
    const TPVMRecordId id = RecordIdOf(index);
    return id != kNoRecord && (id == selected_ || selectionSet_.count(id) > 0);
}

int TPictavoMView::GetMultiSelectedCount() const
{
    if (enableMultiSelect_)
        return static_cast<int>(selection_.size());
    return SelectedImage() >= 0 ? 1 : 0;
}

int TPictavoMView::GetMultiSelectedImage(int n) const
{
    if (enableMultiSelect_)
        return n >= 0 && n < static_cast<int>(selection_.size())
                   ? IndexOfRecord(selection_[static_cast<std::size_t>(n)])
                   : -1;
    return n == 0 ? SelectedImage() : -1;
}

void TPictavoMView::SetEnableMultiSelect(bool value)
{
    if (value == enableMultiSelect_)
        return;
    enableMultiSelect_ = value;
    Update();
}

void TPictavoMView::DoImageSelect(int index)
{
    if (UserAction() && OnImageSelect)
        OnImageSelect(*this, index);
}

void TPictavoMView::DoImageDeselect(int index)
{
    if (UserAction() && !Destroying() && OnImageDeselect)
        OnImageDeselect(*this, index);
}

// ---- Check boxes ----

void TPictavoMView::SetCheckboxes(TPVMCheckboxesType value)
{
    if (value == checkboxes_)
        return;
    checkboxes_ = value;
    viewport()->update();
}

bool TPictavoMView::GetChecked(int index) const
{
    const TPVMImage* record = Record(index);
    return record && record->Checked;
}

void TPictavoMView::SetChecked(int index, bool value)
{
    TPVMImage* record = Record(index);
    if (!record || record->Checked == value)
        return;
    record->Checked = value;
    viewport()->update();
}
