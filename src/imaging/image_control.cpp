/*
 * Keeps free callbacks in registration order, each in its own heap record whose address is the
 * handle, so handles stay valid while the vector moves its elements.
 */
#include "imaging/image_control.h"

#include <algorithm>

TPVImageControl::TPVFreeNotifyHandle TPVFreeNotifications::Add(TPVImageControl::TPVFreeNotifyEvent callback)
{
    records_.push_back(std::make_unique<Record>(Record{std::move(callback)}));
    return records_.back().get();
}

void TPVFreeNotifications::Remove(TPVImageControl::TPVFreeNotifyHandle handle)
{
    const auto found =
        std::find_if(records_.begin(), records_.end(), [&](const auto& record) { return record.get() == handle; });
    if (handle && found != records_.end())
        records_.erase(found);
}

void TPVFreeNotifications::CallDestroying(TPVImageControl* sender)
{
    while (!records_.empty()) {
        // The record leaves the list before its callback runs, so the loop holds no iterator that
        // a callback could invalidate.
        std::unique_ptr<Record> first = std::move(records_.front());
        records_.erase(records_.begin());
        if (first->Callback)
            first->Callback(sender);
    }
}
