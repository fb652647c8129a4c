#pragma once

#include "foundation/ini_file.h"

#include <QString>
#include <QStringList>

#include <functional>

// Hands one message to the user's default mail program. Unattended, the local mail program (sendmail) gets the
// message on its standard input with the recipients as arguments; with the dialog, the desktop's compose window
// opens with the message filled in (xdg-email), and the user sends it from there.

/// Where the mail programs are. Kept in the settings file, section Sending.
struct TMailProgramSending {
    QString SendmailPath = QStringLiteral("/usr/sbin/sendmail");
    QString ComposeProgram = QStringLiteral("xdg-email");
    int SendTimeOut = 120;  ///< Seconds that the local mail program may take for one message.

    void Load(const IniFile& ini);
    void Save(IniFile& ini) const;
};

class TMapiControl {
public:
    /// Results of the component itself, below every exit code of a program.
    static constexpr int kNotRun = -1;              ///< The program could not start, crashed or ran past its time.
    static constexpr int kAttachmentNotFound = -2;  ///< Nothing was handed over.
    static constexpr int kInvalidAddress = -3;      ///< An address that no program may get; nothing was handed over.

    QString Subject;
    QString Body;
    QString FromName;
    QString FromAdress;
    /// Entries are "Name <address>" or a bare address.
    QStringList Recipients;
    QStringList CopyTo;
    QStringList BlindCopyTo;
    QStringList AttachedFiles;  ///< Full paths.
    bool ShowDialog = true;

    std::function<void()> OnSuccess;
    /// Any result but 0, with that result.
    std::function<void(int code)> OnMapiError;

    /// The names without folder of the attachments of every send since the last Reset.
    const QStringList& DisplayFileName() const { return m_displayFileNames; }
    int LastResult() const { return m_lastResult; }

    /// Empty when the program that DoSend would run (by ShowDialog) is there and may be run; else the reason,
    /// which the caller reports as a problem of the set-up rather than of this message.
    QString ProgramProblem() const;
    /// Empties the texts and the lists.
    void Reset();
    /// The program's exit code: 0 when it took the message; or one of the component's own results.
    int DoSend();
    /// DoSend, then OnSuccess or OnMapiError.
    int Send();

private:
    int SendUnattended();
    int OpenComposeWindow();

    QStringList m_displayFileNames;
    int m_lastResult = 0;
};
