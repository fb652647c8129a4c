#include "imaging/bitmap.h"
#include "imaging/picture_io.h"
#include "imaging/picture_io_thread.h"

#include <system_error>

// The component's own thread. A read runs there as one piece: the reads it makes inside itself (LoadFromFileAuto's
// LoadFromFile, Seek's) see the raised work depth and run at once; only OnFinishWork drops the depth, so that what it
// starts is a new operation.

TPictavoIO::WorkScope::WorkScope(TPictavoIO& io) : io_(io)
{
    io_.WaitForRead();
    if (io_.workDepth_++ == 0) {
        io_.aborting_.store(false);
        io_.errorText_.clear();
    }
}

TPictavoIO::WorkScope::~WorkScope()
{
    --io_.workDepth_;
}

void TPictavoIO::WaitForRead()
{
    if (readThread_)
        readThread_->WaitIdle();
}

bool TPictavoIO::StartedOnThread(std::function<void()> read)
{
    if (readThread_ && readThread_->IsCurrent() && workDepth_ > 0)
        return false;
    if (!asynchronous_.load())
        return false;
    // Without a thread to be had, the read runs in the caller's.
    if (!readThread_) {
        try {
            readThread_ = std::make_unique<TPVReadThread>();
        } catch (const std::system_error&) {
            return false;
        }
    }
    // The flag is cleared here rather than when the read begins, so that a stop asked for in between holds.
    WaitForRead();
    aborting_.store(false);
    readThread_->Run([this, read = std::move(read)] {
        ++workDepth_;
        read();
        --workDepth_;
    });
    return true;
}

void TPictavoIO::NotifyFinished()
{
    if (!OnFinishWork)
        return;
    const int depth = workDepth_;
    workDepth_ = 0;
    const std::function<void(TPictavoIO*)> handler = OnFinishWork;
    handler(this);
    workDepth_ = depth;
}

void TPictavoIO::SetBitmapDirect(TPVBitmap* bitmap)
{
    WaitForRead();
    if (bitmap != own_.get())
        own_.reset();
    bitmap_ = bitmap;
}
