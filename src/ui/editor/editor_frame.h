#pragma once
// The message editor that every message window embeds: the text as HTML or plain text, its pictures, stationery and
// insertions, the attachments under it, and the checks that run before a message goes out. The host window owns the
// subject edit, the ribbon and the menus, and shows the frame's commands there.
//
// The frame is made of parts in files of their own: the core (set-up and host interface, content, character sets,
// editing and keys, command states, pictures) and the parts for files, spelling, and stationery and insertions
// (EditorFiles, EditorSpelling, EditorInsertions). The parts share the frame's state through EditorFrameAccess
// (editor_frame_private.h), add their commands by name to one EditorActionList with the rules that set their states,
// and are told of the core's moments (the editor shown, the document changed, the ready pass) through EditorPartHooks.
// What needs the HTML document waits until the document is ready and then goes in, in a fixed order; the text that was
// loaded is what leaves, byte for byte, until the user edits the document.

#include "foundation/mail_records.h"
#include "foundation/smtp_address.h"
#include "sending/sending_profile.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class EditorActionList;
class HtmlControl;
class QComboBox;
class QKeyEvent;
class QShowEvent;
class QLineEdit;
class QMenu;
class TColorPickerButton;
class TfraAttachment;
class TVtUrlRichEdit;
class TfraEditor;

/// Who edits: the kind decides where working copies of pictures go. Stored values.
enum class EditorKind { Viewer = 0, NewMessage = 1, Automated = 2 };

/// What the send commands ask of the host.
enum class EditorSendKind { Now = 0, Scheduled = 1, Test = 2 };
enum class EditorSaveChoice { SaveAndClose = 1, Cancel = 2 };

/// The commands that the feature bits show.
namespace EditorFeature {
inline constexpr quint8 PlainTextSwitch = 1;
inline constexpr quint8 CustomPlainTextBody = 2;
inline constexpr quint8 Encoding = 4;
inline constexpr quint8 Personalization = 8;
inline constexpr quint8 Attach = 16;
inline constexpr quint8 Stationery = 32;
inline constexpr quint8 Pictures = 64;
inline constexpr quint8 InsertLink = 128;
inline constexpr quint8 All = 255;
}  // namespace EditorFeature

/// What the host tells of the message's sending.
struct EditorSendingInfo {
    TSendingProfile Profile;
    TSmtpAddress SenderAddress;
    bool IsDefaultProfile = true;
};

/// The host's side of an editable frame. Every callback may be absent.
struct EditorHost {
    EditorKind Kind = EditorKind::NewMessage;
    QLineEdit* SubjectEdit = nullptr;
    std::function<void(TfraEditor&)> OnPreview;
    std::function<void(TfraEditor&, EditorSendKind)> OnSend;
    std::function<void(TfraEditor&, EditorSaveChoice)> OnSaveClose;
    std::function<void(TfraEditor&, bool& allow)> OnPersonalizationUsed;
    std::function<void(TfraEditor&, int& fieldSet, QStringList& list)> OnGetPersonalizationFields;
    std::function<void(TfraEditor&)> OnUpdateHeading;
    std::function<void(TfraEditor&, const QString& fileName)> OnOpenFile;
    std::function<void(TfraEditor&)> OnChange;
    std::function<void(TfraEditor&, bool contentCarried)> OnModeChanged;
    std::function<void(TfraEditor&, int profileId, const TSmtpAddress& sender)> OnMessageLoaded;
    /// A sent message of the recent menu: the host loads it from that record of the send log.
    std::function<void(TfraEditor&, qint64 sentLogRecord)> OnOpenSentMessage;
    std::function<void(TfraEditor&, EditorSendingInfo&)> OnGetSendingInfo;
    /// The HTML control was made while LoadRequest held a start request ("T~A~S~K", "L~O~G" or a file): the host
    /// loads that message now.
    std::function<void(TfraEditor&, const QString& request)> OnLoadRequest;
    int PersonalizationFieldSet = 0;
};

/// The host's controls that the frame drives.
struct EditorHostControls {
    QMenu* RecentMenu = nullptr;
    bool FromSentLog = false;
    std::function<void(TfraEditor&)> OnUpdate;
    bool SaveMode = false;
    TColorPickerButton* ColourButton = nullptr;
    QComboBox* SizeCombo = nullptr;
    QComboBox* FontCombo = nullptr;
};

class TfraEditor : public QWidget {
    Q_OBJECT
public:
    explicit TfraEditor(QWidget* parent = nullptr);
    ~TfraEditor() override;

    // Set-up.
    void Initialize(const EditorHost& host);
    void InitializeReadOnly(QLineEdit* subjectEdit);
    void SetHostControls(const EditorHostControls& controls);
    void ShowSaveActions(bool saveMode);
    void SetEditorFeatures(quint8 features);
    quint8 GetEditorFeatures() const;
    void SetReadOnly(bool value);
    bool IsReadOnly() const;
    void SetFooterText(const QString& text);

    EditorActionList& Actions() const;
    HtmlControl& HTMLEditor() const;  ///< its engine's view is made by the first call that needs it
    TVtUrlRichEdit& TextEditor() const;
    TfraAttachment& Attachments() const;
    QLineEdit* SubjectEdit() const;
    const EditorHost& Host() const;

    // Content.
    void SetHTMLMode(bool html);
    /// Switches the mode; with carry the content goes along, after the question when formatting would be lost.
    void _SetHTMLMode(bool html, bool carry);
    void SetHTMLBody(const QString& html);
    void SetTextBody(const QString& text);
    /// Raises EError "HTML Editor is still loading document" when asked and the document cannot be read.
    QString GetMessageBody(bool raiseIfLoading, bool finish) const;
    QString GetPlainTextBody() const;
    QString GetHTMLSource() const;
    bool HasContent() const;
    int GetEstimatedMessageSize() const;
    void SetCustomPlainTextBody(const QString& text);
    void SetCustomPlainTextBodyActive(bool on);
    bool HasCustomPlainTextBody() const;
    QString CustomPlainTextBody() const;
    void SetModified(bool value);
    bool IsModified() const;
    void SetCaretPosition(int position);
    void SetSelectedText(const QString& text);
    void InsertIntoActiveEditor(const QString& text);
    void InsertHtmlAtCaret(const QString& html);  ///< now, or once the document is ready
    QString GetCharSet();
    void SetCharSet(const QString& charSet);
    void SetHTMLBasePath(const QString& path);
    QString GetHTMLBasePath() const;
    bool IsDocumentReady() const;
    bool IsDocumentCreated() const;
    bool IsSourceCacheActive() const;
    void DropSourceCache();

    // Pictures.
    /// Adds the local pictures of the source (the body when empty) to EmbeddedImages; with updateBasePath, a folder
    /// in which the user found a missing picture becomes the base path.
    void CheckSourceForEmbeddedImages(bool askForMissing, const QString& source, bool updateBasePath);
    /// Keeps the pictures that the body (the message's when empty) still uses, and its background picture.
    QStringList GetTrueAttachmentsList(const QString& body = {});
    /// Brings a picture into the message, as a working copy where it needs one, and with insertTag shows it at the
    /// caret. The path that the message uses; empty when nothing was inserted.
    QString InsertPicture(const QString& fileName, bool insertTag = true);
    void InsertPictureFromFile();
    /// With doPaste, pastes the clipboard's picture as a file of the message. Whether the clipboard holds a picture
    /// and no text while the HTML editor is active; false when pasting it failed.
    bool PastePicture(bool doPaste);
    void CompressPictures(bool force);
    /// The body's background picture as a path: a bare name lies in the base folder.
    QString GetBackgroundPicture() const;
    /// Gives the body that background picture; an empty path removes it.
    void SetBackgroundPicture(const QString& path);
    bool HasLocalBackgroundPicture() const;
    QString GetSelectedPicturePath() const;
    /// Points the selected picture at the new file, as one step of picture undo; the error beep and false when the
    /// document did not take it.
    bool ReplacePicture(const QString& oldPath, const QString& newPath);
    static QString ImageFileNameToContentID(const QString& fileName);
    /// The body with its local pictures as "cid:" references, or as the given form.
    QString SetHTMLImageSources(const QString& body, bool contentIds);

    // Stationery, signatures and insertions.
    void LoadStationeryFile();
    bool ApplyStationery(const QString& fileName, bool interactive);
    void ApplyCssFile(const QString& fileName, bool withPendingSignature);
    void InsertSignature(const TSendingSignature& signature);
    void InsertLink();
    void InsertPersonalizationItem(int kind);

    // Editing.
    int GetActiveEditor() const;  ///< 0 the subject edit, 1 the HTML control, 2 the plain editor
    bool HTMLActive() const;
    bool HasSelection() const;
    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    bool HandlePaste(bool doNormal);
    bool PasteHTMLBody();
    void UpdateEditorButtons();
    /// The keys that the host's key-up handler passes on; the event is accepted when the frame acted on it.
    void HandleShortCut(QKeyEvent& key);

    // Files, spelling, printing.
    bool OpenMessageFile(const QString& fileName, QLineEdit* subjectEdit, bool addToRecent);
    QString ReadHTMLFile(const QString& fileName);
    void LoadHTMLFile(const QString& fileName, bool checkPictures);
    bool SaveToFile(const QString& fileName, bool compressFirst, const QString& subject = {});
    void Save(bool askName);
    void SaveMessageAs();
    bool BrowseForMessageFile(QString& fileName, bool withRecipientLists);
    void AddToRecentFiles(const QString& fileName);
    bool EditHTMLSource();
    bool EditPlainTextBody();
    bool CheckSpelling(QLineEdit* subjectEdit, bool showEndMessage, int fromPosition = 0);
    bool SpellingCheckStopped() const;  ///< the last check ended before the end of the text
    void SetLiveSpelling(bool on);
    void SetLiveCorrect(bool on);
    void Print(bool withSubject);
    void ShowEditorStatus();
    void AskSourceCodePreservation();

    // Sending.
    EditorSendingInfo GetSendingInfo();
    TSendingProfile GetSendingProfile();
    TSmtpAddress GetSenderAddress();
    TSmtpAddress GetEffectiveSender();
    bool UsesDefaultProfile();
    bool CheckPersonalization(bool rescan);
    bool CheckBeforeSend(TSendingProfile& profile);
    void SendTestMessage();
    void RestoreFPUControlWord();

    // State that the hosts read and set.
    bool HTMLMode = false;
    bool UserModified = false;
    bool Untouched = true;
    bool DefaultStationeryApplied = false;
    bool PendingPrint = false;
    QString LoadRequest;  ///< "T~A~S~K", "L~O~G" or a file, before the HTML control exists
    QString CurrentFile;
    QString DateFormat;
    QString DateCurrentYearText;
    int PersonalizationFieldSet = 0;
    bool UsesPersonalization = false;
    QStringList PersonalizationFields;
    QStringList PersonalizationFieldValues;
    QStringList& EmbeddedImages();
    bool Important = false;  ///< this message only; never saved

Q_SIGNALS:
    void DocumentReadyPassDone();  ///< the pending content was applied; tests wait for it

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct EditorFrameAccess;
};
