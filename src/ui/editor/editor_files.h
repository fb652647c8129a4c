#pragma once
// Opening and saving the message, the recent files, the external editor, the source and plain-body dialogs, printing
// and the diagnostics of the editor frame.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QLineEdit;
class QMenu;
class TfraEditor;
struct MessageFileContent;
struct TVtMessage;
struct TSmtpAddress;

/// How many files the recent-files list keeps.
inline constexpr int kRecentFilesCount = 6;

class EditorFiles : public QObject {
public:
    explicit EditorFiles(TfraEditor& frame);
    ~EditorFiles() override;

    bool OpenMessageFile(const QString& fileName, QLineEdit* subjectEdit, bool addToRecent);
    QString ReadHTMLFile(const QString& fileName);
    void LoadHTMLFile(const QString& fileName, bool checkPictures);
    bool SaveToFile(const QString& fileName, bool compressFirst, const QString& subject);
    void Save(bool askName);
    void SaveMessageAs();
    bool BrowseForMessageFile(QString& fileName, bool withRecipientLists);

    /// The recent files, newest first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddToRecentFiles(const QString& fileName);
    /// Fills the host's recent menu from the send log or from the recent files, as the host asked.
    void FillRecentMenu();
    /// An entry of the recent menu: a sent message (tag 0 or more) or a file.
    void OpenRecent(int tag, const QString& fileName);

    /// Edits the message in the desktop's editor, in the file when one is given; true once it was loaded back.
    bool EditMessageInExternalEditor(QString& fileName);
    bool EditHTMLSource();
    bool EditPlainTextBody();
    /// The command: only for the sending methods that send a plain body of their own.
    void EditPlainTextCommand();

    void Print(bool withSubject);
    void ShowEditorStatus();
    void AskSourceCodePreservation();

private:
    void AddActions();
    void ApplyLoadedMessage(const QString& fileName, const TVtMessage& message, int profileId,
                            const TSmtpAddress& sender, const QString& basePath, bool customPlainText,
                            const QString& dateFormat, const QString& currentYearText, QLineEdit* subjectEdit);
    void WatchRecentMenu();
    void OpenCommand();

    TfraEditor& m_frame;
    QStringList m_recentFiles;
    QPointer<QMenu> m_recentMenu;
};

/// The masks of the files that the editor opens as a message, without the kinds that this program cannot read.
QString EditorMessageFileMask();
/// The filter of the open dialog.
QString MessageFileFilter(bool withRecipientLists);
