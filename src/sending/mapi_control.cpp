#include "sending/mapi_control.h"

#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/settings/setting_keys.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/program_state.h"
#include "sending/mail_program_message.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

using MP = TMailProgramSending;
const SettingKey<MP> kMailProgramKeys[] = {
    {"Sending", "SendmailPath", &MP::SendmailPath},
    {"Sending", "MailComposeProgram", &MP::ComposeProgram},
    {"Sending", "SendmailTimeOut", &MP::SendTimeOut},
};

/// The user may take a while over the compose window, but not for ever.
constexpr int kComposeTimeOutMs = 30 * 60 * 1000;

/// The name and bare address of a list entry; the whole entry is the name when it has none of its own.
MailParty PartyOf(const QString& entry)
{
    const QString name = ExtractDisplayName(entry).trimmed();
    return {.Name = name.isEmpty() ? entry.trimmed() : name, .Address = ExtractEmailAddress(entry)};
}

/// An address reaches a program as an argument of its own: it must not read as an option, nor hold a line break or
/// a blank that could end a header or an address.
bool IsSafeAddress(const QString& address)
{
    if (address.isEmpty() || address.startsWith(u'-'))
        return false;
    return std::none_of(address.begin(), address.end(),
                        [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSpace(); });
}

QList<MailParty> PartiesOf(const QStringList& entries)
{
    QList<MailParty> parties;
    for (const QString& entry : entries) {
        MailParty party = PartyOf(entry);
        // A bare address is its own name in the list; in a header it stands alone.
        if (SameEmailAddress(party.Name, party.Address) && !HasBracketedAddress(party.Name))
            party.Name.clear();
        parties.append(party);
    }
    return parties;
}

}  // namespace

void TMailProgramSending::Load(const IniFile& ini)
{
    LoadKeys<MP>(ini, *this, kMailProgramKeys, MP{});
}

void TMailProgramSending::Save(IniFile& ini) const
{
    SaveKeys<MP>(ini, *this, kMailProgramKeys);
}

void TMapiControl::Reset()
{
    Subject.clear();
    Body.clear();
    FromName.clear();
    FromAdress.clear();
    Recipients.clear();
    CopyTo.clear();
    BlindCopyTo.clear();
    AttachedFiles.clear();
    m_displayFileNames.clear();
}

QString TMapiControl::ProgramProblem() const
{
    const TMailProgramSending& settings = Instance<TMailProgramSending>();
    const QString program = ShowDialog ? settings.ComposeProgram : settings.SendmailPath;
    if (program.trimmed().isEmpty())
        return QStringLiteral("No mail program is set up");
    // A bare name is found the way the program would be started: along the search path.
    const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return "The mail program was not found: " + program;
    if (!info.isFile() || !info.isExecutable())
        return "The mail program cannot be run: " + program;
    return {};
}

int TMapiControl::DoSend()
{
    m_lastResult = kInvalidAddress;
    for (const QStringList* list : {&Recipients, &CopyTo, &BlindCopyTo})
        for (const QString& entry : *list)
            if (!IsSafeAddress(PartyOf(entry).Address)) {
                AddToDebugLog("TMapiControl.DoSend", "Refused address: %s", entry);
                return m_lastResult;
            }
    if (!FromAdress.trimmed().isEmpty() && !IsSafeAddress(FromAdress.trimmed()))
        return m_lastResult;

    for (const QString& path : AttachedFiles)
        m_displayFileNames.append(QFileInfo(path).fileName());
    m_lastResult = kAttachmentNotFound;
    for (const QString& path : AttachedFiles)
        if (!QFileInfo(path).isFile()) {
            AddToDebugLog("TMapiControl.DoSend", "Attachment not found: %s", path);
            return m_lastResult;
        }

    m_lastResult = ShowDialog ? OpenComposeWindow() : SendUnattended();
    return m_lastResult;
}

int TMapiControl::Send()
{
    const int result = DoSend();
    if (result == 0) {
        if (OnSuccess)
            OnSuccess();
    } else if (OnMapiError) {
        OnMapiError(result);
    }
    return result;
}

int TMapiControl::SendUnattended()
{
    const MailProgramMessage message = {.From = {.Name = FromName, .Address = FromAdress.trimmed()},
                                        .To = PartiesOf(Recipients),
                                        .Cc = PartiesOf(CopyTo),
                                        .Subject = Subject,
                                        .Body = Body,
                                        .Attachments = AttachedFiles,
                                        .Date = Now()};
    QByteArray input;
    try {
        input = ComposeMailProgramMessage(message);
    } catch (const EError& error) {
        AddToDebugLog("TMapiControl.DoSend", "%s", error.Message());
        return kAttachmentNotFound;
    }

    // -i: a line holding only a dot is text, not the end of the message. "--" ends the options, so that no
    // recipient can be taken for one.
    QStringList arguments = {"-i"};
    if (!message.From.Address.isEmpty())
        arguments << "-f" << message.From.Address;
    arguments << "--";
    for (const QStringList* list : {&Recipients, &CopyTo, &BlindCopyTo})
        for (const QString& entry : *list)
            arguments << PartyOf(entry).Address;

    const TMailProgramSending& settings = Instance<TMailProgramSending>();
    const int result = RunAndWait({.Program = settings.SendmailPath,
                                   .Arguments = arguments,
                                   .TimeoutMs = settings.SendTimeOut * 1000,
                                   .Input = input});
    AddToDebugLog("TMapiControl.DoSend", "%s exited with %d", settings.SendmailPath, result);
    return result;
}

int TMapiControl::OpenComposeWindow()
{
    QStringList arguments = {"--utf8"};
    for (const QString& entry : CopyTo)
        arguments << "--cc" << PartyOf(entry).Address;
    for (const QString& entry : BlindCopyTo)
        arguments << "--bcc" << PartyOf(entry).Address;
    if (!Subject.isEmpty())
        arguments << "--subject" << QString(Subject).replace(u'\r', u' ').replace(u'\n', u' ');
    if (!Body.isEmpty())
        arguments << "--body" << QString(Body).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& path : AttachedFiles)
        arguments << "--attach" << QFileInfo(path).absoluteFilePath();
    for (const QString& entry : Recipients)
        arguments << PartyOf(entry).Address;

    const QString program = Instance<TMailProgramSending>().ComposeProgram;
    const int result = RunAndWait({.Program = program, .Arguments = arguments, .TimeoutMs = kComposeTimeOutMs});
    AddToDebugLog("TMapiControl.DoSend", "%s exited with %d", program, result);
    return result;
}
