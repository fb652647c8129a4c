/*
 * Keeps the list of watchers that the component's two notification methods fill and empty, and
 * tells those still listed when the list is destroyed.
 */
#include "imaging/processing_watchers.h"

#include "imaging/processing_component.h"

TPVProcessingWatchers::~TPVProcessingWatchers()
{
    // A watcher told may remove itself, or another one, from the list.
    while (!watchers_.empty()) {
        // Taken off the list before the call, and the front is read afresh each pass, so changes
        // made by the watcher invalidate nothing here.
        TPVProcessingWatcher* watcher = watchers_.front();
        watchers_.erase(watchers_.begin());
        watcher->ProcessingComponentGone(owner_);
    }
}

void TPVProcessingWatchers::Add(TPVProcessingWatcher& watcher)
{
    if (std::find(watchers_.begin(), watchers_.end(), &watcher) == watchers_.end())
        watchers_.push_back(&watcher);
}

void TPVProcessingWatchers::Remove(TPVProcessingWatcher& watcher)
{
    std::erase(watchers_, &watcher);
}

void TPictavoProc::FreeNotification(TPVProcessingWatcher& watcher)
{
    watchers_.Add(watcher);
}

void TPictavoProc::RemoveFreeNotification(TPVProcessingWatcher& watcher)
{
    watchers_.Remove(watcher);
}
