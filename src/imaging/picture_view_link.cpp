#include "imaging/picture_view_link.h"

#include <algorithm>

TPVViewLink::TPVBitmapChangeHandle TPVBitmapChangeEvents::Add(TPVViewLink::TPVBitmapChangeEvent callback)
{
    records_.push_back(std::make_unique<Record>(Record{std::move(callback)}));
    return records_.back().get();
}

void TPVBitmapChangeEvents::Remove(TPVViewLink::TPVBitmapChangeHandle handle)
{
    const auto found =
        std::find_if(records_.begin(), records_.end(), [&](const auto& record) { return record.get() == handle; });
    if (handle && found != records_.end())
        records_.erase(found);
}

void TPVBitmapChangeEvents::Call(TPVViewLink* sender)
{
    // The records are looked up again before each call, since a callback may remove others.
    std::vector<const Record*> registered;
    registered.reserve(records_.size());
    for (const auto& record : records_)
        registered.push_back(record.get());
    for (const Record* record : registered) {
        const bool still = std::any_of(records_.begin(), records_.end(),
                                       [&](const auto& candidate) { return candidate.get() == record; });
        if (still && record->Callback) {
            // A copy, so that a callback that removes its own registration does not free the code it is running.
            const TPVViewLink::TPVBitmapChangeEvent callback = record->Callback;
            callback(sender, false);
        }
    }
}

void TPVBitmapChangeEvents::CallDestroying(TPVViewLink* sender)
{
    while (!records_.empty()) {
        std::unique_ptr<Record> first = std::move(records_.front());
        records_.erase(records_.begin());
        if (first->Callback)
            first->Callback(sender, true);
    }
}
