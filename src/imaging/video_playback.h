#pragma once

#include <QRect>
#include <QString>
#include <QtGui/qwindowdefs.h>

class QPainter;

// Video in the image library: the video object that a view shows live video through, and the test for video file
// names. This build has no video decoder and no filter graph, and says so wherever it is asked: the object has no
// graph, its graph is stopped, its video measures 0 x 0 and it has no events waiting; what is asked of it to draw or
// place does nothing. A view therefore takes its plain paths (no video rectangle, no video messages acted on), and a
// frame reader its failure path. The flags that a view writes are kept as they are written.

/// The input/output component's video object.
class TPVDirectShow {
public:
    /// A filter graph exists; never here.
    bool HasGraph() const { return false; }
    /// 0 stopped, 1 paused, 2 running; always stopped here.
    int GetGraphState() const { return 0; }
    /// The size the video is made at; 0 x 0 without a graph.
    void GetNativeVideoSize(int& width, int& height) const
    {
        width = 0;
        height = 0;
    }
    /// Places the part source of the video at dest in the window; nothing to place without a graph.
    void SetVideoPosition(const QRect& source, const QRect& dest)
    {
        (void)source;
        (void)dest;
    }
    /// Draws the current video picture into the window; nothing to draw without a graph.
    void RepaintVideo(WId window, QPainter* painter)
    {
        (void)window;
        (void)painter;
    }
    /// Takes the next waiting event of the graph without waiting, 1 being the end of the video; false when there is
    /// none, as always here.
    bool GetNextEvent(int& code)
    {
        code = 0;
        return false;
    }

    /// The video is drawn into the attached view's window.
    bool RenderToWindow = false;
    /// The view is told of each new frame; it clears this while it handles one.
    bool NewFrameNotify = false;
    /// Set by the view when the graph reports the end of the video.
    bool EndOfStream = false;
    /// The window that the object's notices go to; 0 for none.
    WId NotifyWindow = 0;
};

/// Whether the file name matches one of the settings' media file masks (";"-separated, in any case). Only systems of
/// version code 4 and above have a media reader; on the others nothing is a video file.
bool IsVideoFile(const QString& fileName);
