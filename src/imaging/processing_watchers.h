#pragma once

#include <algorithm>
#include <vector>

// Who is told when a processing component goes: a window that shows what a component holds (the histogram box)
// keeps a pointer to it and must drop that pointer before it dangles.

class TPictavoProc;

/// Told once, while the component is being destroyed; it must not call the component then.
class TPVProcessingWatcher {
public:
    virtual void ProcessingComponentGone(TPictavoProc& component) = 0;

protected:
    ~TPVProcessingWatcher() = default;
};

/// The component's watchers, each once, told in the order they came when the list is destroyed.
class TPVProcessingWatchers {
public:
    explicit TPVProcessingWatchers(TPictavoProc& owner) : owner_(owner) {}
    ~TPVProcessingWatchers();
    TPVProcessingWatchers(const TPVProcessingWatchers&) = delete;
    TPVProcessingWatchers& operator=(const TPVProcessingWatchers&) = delete;

    void Add(TPVProcessingWatcher& watcher);
    void Remove(TPVProcessingWatcher& watcher);

private:
    TPictavoProc& owner_;
    std::vector<TPVProcessingWatcher*> watchers_;
};
