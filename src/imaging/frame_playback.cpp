/*
 * Steps through a multi-picture file over one file handle and one stream, both kept from call to
 * call. Advance has Open reuse or replace them, moves the frame index in the component's
 * parameters, then lets the component load that frame from the stream.
 */
#include "imaging/frame_playback.h"

#include "imaging/file_formats.h"
#include "imaging/io_params.h"
#include "imaging/picture_io.h"
#include "imaging/stream.h"

int FramePlayDelay(const TPVIOParams& params)
{
    if (params.FrameCount < 2)
        return 0;
    const int delay = params.GetFrameDelay();
    return delay > 0 ? delay : 100;
}

TPVFramePlayer::TPVFramePlayer() = default;
TPVFramePlayer::~TPVFramePlayer() = default;

void TPVFramePlayer::Close()
{
    // The stream was built on file_, so it goes before the file is closed.
    stream_.reset();
    file_.close();
}

bool TPVFramePlayer::Open(const QString& fileName)
{
    if (file_.isOpen() && file_.fileName() == fileName)
        return true;
    Close();
    file_.setFileName(fileName);
    if (fileName.isEmpty() || !file_.open(QIODevice::ReadOnly))
        return false;
    stream_ = std::make_unique<TPVDeviceStream>(file_);
    return true;
}

TPVFramePlayer::TPVFrameStep TPVFramePlayer::Advance(TPictavoIO& io)
{
    if (!Open(io.Params.FileName)) {
        io.SetAborting(true);
        return TPVFrameStep::Failed;
    }
    // With 3 frames, index 1 steps to 2, and index 2 wraps to 0 and reports First.
    const bool last = io.Params.FrameIndex >= io.Params.FrameCount - 1;
    io.Params.SetFrameIndex(last ? 0 : io.Params.FrameIndex + 1);
    int type = io.Params.FileType;
    if (type == kFileTypeNone) {
        stream_->Seek(0, SeekOrigin::Beginning);
        type = DetectStreamFormat(*stream_);
    }
    // Detection may have moved the position, so the load starts from byte 0 again.
    stream_->Seek(0, SeekOrigin::Beginning);
    // The frame is read on this thread even by a component in asynchronous mode: the caller shows it as soon as the
    // call returns.
    const bool asynchronous = io.Asynchronous();
    io.SetAsynchronous(false);
    const bool loaded = io.LoadFromStreamFormat(*stream_, type) && !io.Aborting();
    // The mode is put back before the result is tested, so a failed read restores it too.
    io.SetAsynchronous(asynchronous);
    if (!loaded)
        return TPVFrameStep::Failed;
    return last ? TPVFrameStep::First : TPVFrameStep::Next;
}
