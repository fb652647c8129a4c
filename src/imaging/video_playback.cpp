/*
 * Tests file names against the media masks of the settings and answers the component's media
 * calls: opening a file or loading a frame reports failure, while the window for notices is stored
 * in the video object.
 */
#include "imaging/video_playback.h"

#include "imaging/global_settings.h"
#include "imaging/library_context.h"
#include "imaging/picture_io.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

bool IsVideoFile(const QString& fileName)
{
    const TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    if (settings.WindowsVersion < 4)
        return false;
    // The masks name files, not folders: a point or a star in a folder's name must not make a match.
    const QString name = QFileInfo(fileName).fileName();
    if (name.isEmpty())
        return false;
    // Trimming lets "*.avi; *.mpg;" give two usable masks. The converted pattern is anchored, so
    // "*.avi" takes CLIP.AVI but not clip.avi.txt.
    for (const QString& mask : settings.MediaFileMasks.split(';', Qt::SkipEmptyParts)) {
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(mask.trimmed()),
                                         QRegularExpression::CaseInsensitiveOption);
        if (pattern.match(name).hasMatch())
            return true;
    }
    return false;
}

bool TPictavoIO::OpenMediaFile(const QString& fileName)
{
    (void)fileName;
    // A refused open also leaves the abort flag set.
    aborting_.store(true);
    return false;
}

bool TPictavoIO::LoadMediaFrame(int frame)
{
    (void)frame;
    return Finish(Fail());
}

void TPictavoIO::UpdateVideoWindow(WId window)
{
    DShow.NotifyWindow = window;
}
