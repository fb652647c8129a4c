#pragma once
// The state of the message editor frame that its parts share. Only the frame's own files include this.

#include "compose/embedded_pictures.h"
#include "compose/picture_undo.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/html_control.h"

#include <QColor>
#include <QPointer>

#include <functional>

class EditorFiles;
class EditorInsertions;
class EditorSpelling;
class QAction;
class QFrame;
class QSplitter;
class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;

/// What the frame's core asks of its other parts at the moments only the core sees. Each part sets the ones that
/// belong to it when it is made; one left unset does nothing.
struct EditorPartHooks {
    /// Stationery: apply the default stationery to a new message, or again when its text comes back into HTML.
    std::function<void()> ApplyDefaultStationery;
    /// Spelling: the spell checker's set-up, without its live options.
    std::function<void()> ConfigureSpelling;
    /// Spelling: the visible editor changed; it becomes the live checker's control.
    std::function<void()> EditorShown;
    /// Spelling: the HTML document changed; the live marks are to be redrawn.
    std::function<void()> DocumentChanged;
    /// Spelling: the document is ready for the live spelling and auto-correct options.
    std::function<void()> ApplyLiveSpellOptions;
    /// Spelling: the check that runs before a send, without its end message; false when it was stopped early.
    std::function<bool()> CheckSpellingBeforeSend;
    /// Files: print the document that a viewer asked to print once it was there.
    std::function<void()> PrintPending;
    /// Files: the editor status report and the source-code preservation question behind their hidden keys.
    std::function<void()> ShowEditorStatus;
    std::function<void()> AskSourceCodePreservation;
};

struct TfraEditor::Private {
    TfraEditor& Frame;
    explicit Private(TfraEditor& frame);
    ~Private();

    // Controls.
    QFrame* EditorPanel = nullptr;  ///< holds the two editors; lowered in plain mode
    QStackedWidget* Editors = nullptr;
    HtmlControl* Html = nullptr;  ///< the control exists at once; its engine view is made on first use
    TVtUrlRichEdit* Text = nullptr;
    QSplitter* Splitter = nullptr;
    int SplitterHandleWidth = 0;
    TfraAttachment* Attach = nullptr;
    QLabel* FooterText = nullptr;
    std::unique_ptr<EditorActionList> Actions;
    QTimer* IgnoreModifies = nullptr;  ///< runs once, 2700 ms after the document's creation

    // Host.
    EditorHost Host;
    EditorHostControls HostControls;
    bool ReadOnly = false;
    bool Initialized = false;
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
    /// A document was handed to the control and has not come back ready yet.
    bool LoadInProgress = false;
    /// Guards the ready pass against the control's signals that it causes itself.
    bool InReadyPass = false;
    /// The control has a document ready whose ready pass has not run yet: what waits for the document is not in it,
    /// so the frame is not ready.
    bool ReadyPassDue = false;
    /// The document as it stood once the ready pass had put in what was waiting: the control tells of those changes
    /// later, and a document that still reads so was not edited by the user.
    QString SettledSource;
    QString CustomPlainTextBody;
    QString CharSet;
    QString DocumentFile;
    /// The control's source-code preservation switch: the body leaves with its non-ASCII characters as entities.
    bool SourceCodePreservation = true;

    // Editing.
    bool Updating = false;
    bool PendingBold = false, PendingItalic = false, PendingUnderline = false;
    bool KeepPendingFormats = false;
    int PendingCaretPosition = -1;  ///< where the caret stood when a style was chosen with nothing typed
    QString LastLinkHint;

    // Format painter.
    QString PaintFontName;
    int PaintFontSize = 0;  ///< HTML font size; 0 none
    QColor PaintColour;     ///< invalid: none
    bool PaintBold = false, PaintItalic = false, PaintUnderline = false;
    bool PaintBullets = false, PaintNumbering = false;
    bool PaintRepeat = false;

    // Pictures.
    EmbeddedPictures Pictures;
    QString LastWebPicture;
    TImageUndo PictureUndo;
    TImageReset PictureReset;
    PictureWorkingFiles WorkingPictures;

    // Parts.
    std::unique_ptr<EditorFiles> Files;
    std::unique_ptr<EditorSpelling> Spelling;
    std::unique_ptr<EditorInsertions> Insertions;
    EditorPartHooks Hooks;

    // Steps that the frame's files share.
    void Initialize(const EditorHost& host, bool readOnly);
    QAction* Action(const char* name) const;  ///< null when no part added it
    void AddSetupActions();
    void AddContentActions();
    void AddEditingActions();
    void AddPictureActions();
    /// The background dialog on the body's background; its choice becomes the body's.
    /// The background commands act: HTML mode, the document made, not read-only.
    bool CanChangeBackground() const;
    /// Checks the picture command when the body has a background picture, else the colour command when it has a
    /// colour: what the background menu shows.
    void MarkBackgroundCommands();
    void ChooseBackground();
    void ChooseBackgroundPicture();
    void ChooseBackgroundColour();
    /// The body's background colour; invalid when it has none.
    QColor BackgroundColour() const;
    /// The picture becomes the body's background and one of the message's pictures.
    void SetBackgroundFile(const QString& path);
    /// The body's background picture goes and the colour takes its place; an invalid colour removes that too.
    void SetBackgroundColour(const QColor& colour);
    void AddPictureCommandActions();
    void AddStateRules();
    void ApplyEditorFeatures();
    void ConnectHtmlControl();
    void HTMLEditorCreate();
    void HTMLEditorCanGetDOM();
    void HTMLEditorChange();
    void TextEditorChange();
    void HTMLEditorSelectionChange();
    void HTMLEditorKeyDown(QKeyEvent* event, bool& consumed);
    bool TextEditorKeyDown(QKeyEvent* event);
    void HTMLEditorMouseUp();
    void HTMLEditorMouseDown();
    void HTMLEditorMouseMove(const QString& address);
    void LoadIntoControl(const QString& html);
    void FixWordLineBreakTags();
    void ApplyDefaultFonts();
    void ApplyPendingSignature();
    void FillEncodingMenu();
    void DoSetEncoding(const QString& hint);
    void ToggleStyle(HtmlCommand command, bool& pending, QAction& action);
    void FormatPainterClicked(QAction& action);
    void ApplyFormatPainter();
    QString FormatPainterHint() const;
    void HostFontNameChanged();
    void HostFontSizeChanged();
    void HostColourChanged(const QColor& colour);
    void FocusVisibleEditor();
    void ShowContextMenu(const QPoint& globalPosition);
    void PasteRequested(const HtmlPasteRequest& request);
    void PictureListChanged(const QString& source);

    // The picture commands (editor_frame_picture_commands.cpp).
    enum class PictureSizing { FixAspect, ResetSize, Reduce, Enlarge };
    /// A picture source of the document as a path: a bare name lies in the base folder; empty for the web.
    QString PicturePath(const QString& source) const;
    /// The selected picture when it is a local file that exists.
    QString SelectedLocalPicture() const;
    /// The files that the document's pictures and its background show.
    QStringList DocumentPicturePaths() const;
    /// Deletes a replaced working file when nothing may need it any more.
    void DiscardPicture(const QString& path);
    /// The undo step goes; a mode switch does this.
    void ClearPictureUndo();
    /// The message was saved or stored: the files it names stay.
    void PicturesKept();
    void PictureListEntry(const QString& oldPath, const QString& newPath);
    /// Points the selected picture at the file; false when the document did not take it.
    bool SetSelectedPictureSource(const QString& path);
    QString NewWorkingPicture(const QString& path) const;
    void TransformPicture(int code);
    void FilterPicture(int filter);
    void CropPicture();
    void SizePicture(PictureSizing sizing);
    void UndoPictureChange();
    void ResetPicture();
    void FillAlignMenu(QMenu& menu);
    void FillBorderMenu(QMenu& menu);
    bool ActiveEditorCanUndo() const;
    bool ClipboardHasText() const;
    bool ClipboardHasPictureOnly() const;
};

/// How the frame's parts reach its shared state.
struct EditorFrameAccess {
    static TfraEditor::Private& Of(TfraEditor& frame) { return *frame.d; }
    static const TfraEditor::Private& Of(const TfraEditor& frame) { return *frame.d; }
};

/// The texts of the format painter's hint while it is off.
inline constexpr char kFormatPainterHint[] =
    "Copy the current text formatting to apply to another location (Hold down shift to apply it to multiple "
    "locations)";
