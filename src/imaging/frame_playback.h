#pragma once

#include <QFile>
#include <QString>

#include <memory>

class TPictavoIO;
class TPVDeviceStream;
class TPVIOParams;

// Playing the frames of a multi-picture file (an animated GIF, the pages of a TIFF file) in a view: how long each frame
// stays, and the stepping from one frame to the next through the view's input/output component.
//
// The player keeps the file open for the whole of one playback and reads each frame from that handle, rather than
// opening the file and counting its frames again for every frame as Seek does; the component's parameters carry the
// frame index and count from one read to the next. It opens the file again when the component has since loaded
// another one, and Close ends the playback's hold on it.

/// The time the frame just read is shown, in milliseconds: 0 (no playback) when the file has fewer than two frames,
/// else the frame's own delay, and 100 for a frame that gives none.
int FramePlayDelay(const TPVIOParams& params);

class TPVFramePlayer {
public:
    TPVFramePlayer();
    ~TPVFramePlayer();
    TPVFramePlayer(const TPVFramePlayer&) = delete;
    TPVFramePlayer& operator=(const TPVFramePlayer&) = delete;

    enum class TPVFrameStep {
        Next,    ///< The frame after the one shown was loaded.
        First,   ///< The one shown was the last, and the first was loaded.
        Failed,  ///< Nothing was loaded: the file cannot be read again, or the read failed (Aborting is set).
    };
    /// Loads the frame after the one the component read last, or the first after the last one, into its picture, on
    /// this thread whatever the component's mode.
    TPVFrameStep Advance(TPictavoIO& io);
    /// Lets the file go; the next Advance opens it again.
    void Close();
    bool IsOpen() const { return file_.isOpen(); }

private:
    bool Open(const QString& fileName);

    QFile file_;
    std::unique_ptr<TPVDeviceStream> stream_;
};
