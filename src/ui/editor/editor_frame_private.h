#pragma once
// The state of the message editor frame that its parts share. Only the frame's own files include this.

#include "compose/embedded_pictures.h"
#include "ui/editor/editor_frame.h"

#include <QPointer>

class EditorFiles;
class EditorInsertions;
class EditorSpelling;
class QFrame;
class QSplitter;
class QLabel;
class QStackedWidget;
class QTimer;

struct TfraEditor::Private {
    TfraEditor& Frame;
    explicit Private(TfraEditor& frame) : Frame(frame) {}

    // Controls.
    QStackedWidget* Editors = nullptr;
    HtmlControl* Html = nullptr;  ///< the control exists at once; its engine view is made on first use
    TVtUrlRichEdit* Text = nullptr;
    QSplitter* Splitter = nullptr;
    TfraAttachment* Attach = nullptr;
    QLabel* FooterText = nullptr;
    std::unique_ptr<EditorActionList> Actions;
    QTimer* IgnoreModifies = nullptr;  ///< runs once, 2700 ms after the document's creation

    // Host.
    EditorHost Host;
    EditorHostControls HostControls;
    bool ReadOnly = false;
    quint8 Features = EditorFeature::All;

    // Content.
    bool DocumentCreated = false;
    bool Modified = false;
    QString PendingHTML;
    QString PendingInsertHTML;
    QString PendingSignatureHTML;
    int PendingCaret = -1;
    QString PendingBasePath;
    bool HasPendingBasePath = false;
    QString PendingCharSet = QStringLiteral("-");
    bool PendingDefaultFonts = true;
    bool PendingLiveSpellOptions = false;
    bool PendingFixWordTags = false;
    bool PendingStationery = false;
    QString LoadedHTML;
    bool KeepLoadedHTML = false;
    QString CustomPlainTextBody;
    QString CharSet;
    QString DocumentFile;

    // Editing.
    bool Updating = false;
    bool PendingBold = false, PendingItalic = false, PendingUnderline = false;
    bool KeepPendingFormats = false;

    // Pictures.
    EmbeddedPictures Pictures;

    // Parts.
    std::unique_ptr<EditorFiles> Files;
    std::unique_ptr<EditorSpelling> Spelling;
    std::unique_ptr<EditorInsertions> Insertions;
};

/// How the frame's parts reach its shared state.
struct EditorFrameAccess {
    static TfraEditor::Private& Of(TfraEditor& frame) { return *frame.d; }
    static const TfraEditor::Private& Of(const TfraEditor& frame) { return *frame.d; }
};
