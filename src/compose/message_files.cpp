#include "compose/message_files.h"

#include "compose/personalization_dates.h"
#include "compose/picture_names.h"
#include "compose/picture_sources.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/html_text.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/inline_picture_marker.h"
#include "foundation/prompts.h"
#include "foundation/settings/sending_settings.h"
#include "foundation/string_lists.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QFileInfo>

namespace {

constexpr char kGeneral[] = "General";
constexpr char kMetaData[] = "MetaData";

/// The lines of a text as one comma text, which a long value can hold.
QString ToCommaText(const QString& text)
{
    return ListToCommaText(TextToLines(text));
}

QString FromCommaText(const QString& text)
{
    return CommaTextToList(text).join(QLatin1String("\r\n"));
}

void WriteList(IniFile& ini, const char* section, const char* prefix, const std::optional<QStringList>& list)
{
    IniWriteStrings(list ? &*list : nullptr, ini, section, prefix, false);
}

void ReadList(const IniFile& ini, const char* section, std::optional<QStringList>& list)
{
    if (list)
        *list = IniReadStrings(ini, section, false, false);
}

}  // namespace

bool IsQVNMessageFile(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return SameText(suffix, u"qvn") || SameText(suffix, u"vtmsg");
}

bool SaveQVNMessageFile(const QString& fileName, const MessageFileContent& content)
{
    try {
        IniFile ini(fileName);
        ini.WriteString(kGeneral, "SenderEmail", content.Sender.Address);
        ini.WriteString(kGeneral, "SenderName", content.Sender.Name);
        ini.WriteString(kGeneral, "Subject", content.Message.Subject);
        IniWriteLongText(ini, kGeneral, "Body", ToCommaText(content.Message.Body));
        IniWriteLongText(ini, kGeneral, "PlainTextBody", ToCommaText(content.Message.PlainTextBody));
        IniWriteBool(ini, kGeneral, "HTML", content.Message.HTML);
        ini.WriteString(kGeneral, "HTMLBasePath", content.HTMLBasePath);
        ini.WriteString(kGeneral, "CharSet", content.Message.CharSet);
        IniWriteBool(ini, kGeneral, "CustomizedPlainTextBody", content.CustomizedPlainTextBody);
        IniWriteBool(ini, kGeneral, "Urgent", content.Message.Urgent);
        IniWriteBool(ini, kGeneral, "Active", true);
        IniWriteInt(ini, kGeneral, "Profile", content.Profile);
        IniWriteInt(ini, kGeneral, "QVNFileVersion", kQVNFileVersion);

        const QString now = DefaultDateTimeText(Now());
        if (ini.ReadString(kMetaData, "CreateDate").isEmpty())
            ini.WriteString(kMetaData, "CreateDate", now);
        ini.WriteString(kMetaData, "EditDate", now);
        IniWriteInt(ini, kMetaData, "EditCount", std::max(0, IniReadInt(ini, kMetaData, "EditCount", 0)) + 1);
        if (!content.SentDate.IsZero())
            ini.WriteString(kMetaData, "SentDate", DefaultDateTimeText(content.SentDate));

        WriteList(ini, "Attachments", "File", content.Attachments);
        WriteList(ini, "EmbeddedImages", "File", content.EmbeddedImages);
        IniWriteLongText(ini, kGeneral, "Header", ToCommaText(content.Header));
        WriteList(ini, "ToRecipients", "Email", content.ToRecipients);
        WriteList(ini, "CcRecipients", "Email", content.CcRecipients);
        WriteList(ini, "BccRecipients", "Email", content.BccRecipients);
        ini.WriteString(kGeneral, "DateFormat", content.DateFormat);
        ini.WriteString(kGeneral, "DateCurrentYear", content.CurrentYearText);
        return ini.UpdateFile();
    } catch (const std::exception& error) {
        AddToDebugLog("SaveQVNMessageFile", "Error saving %s: %s", fileName, ErrorText(error));
        return false;
    }
}

bool SaveQVNMessageFile(const QString& fileName, const QString& subject, const QString& body,
                        const QString& plainTextBody, bool html)
{
    const TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
    return SaveQVNMessageFile(
        fileName,
        {.Message = MakeVtMessage({.Subject = subject, .Body = body, .PlainTextBody = plainTextBody, .HTML = html}),
         .CurrentYearText = settings.PersonalizationCustomDateCurrentYearText,
         .DateFormat = settings.PersonalizationCustomDateFormat});
}

bool LoadQVNMessageFile(const QString& fileName, MessageFileContent& content, bool checkActive)
{
    try {
        // A missing file is no message, although an INI reader would take it for an empty one.
        if (!QFileInfo(fileName).isFile())
            throw EError("The file does not exist");
        IniFile ini;
        ini.SetFileName(fileName);
        if (!ini.Reload())
            throw EError("The file cannot be read");
        const int version = IniReadInt(ini, kGeneral, "QVNFileVersion", 0);
        content.Sender.Address = ini.ReadString(kGeneral, "SenderEmail");
        content.Sender.Name = ini.ReadString(kGeneral, "SenderName");
        content.Header = FromCommaText(IniReadLongText(ini, kGeneral, "Header"));
        content.Message.Body = FromCommaText(IniReadLongText(ini, kGeneral, "Body"));
        content.Message.PlainTextBody = FromCommaText(IniReadLongText(ini, kGeneral, "PlainTextBody"));
        content.Message.Subject = ini.ReadString(kGeneral, "Subject");
        content.HTMLBasePath = ini.ReadString(kGeneral, "HTMLBasePath");
        content.Message.CharSet = ini.ReadString(kGeneral, "CharSet");
        content.Message.HTML = IniReadBool(ini, kGeneral, "HTML", false);
        content.CustomizedPlainTextBody = IniReadBool(ini, kGeneral, "CustomizedPlainTextBody", false);
        content.Message.Urgent = IniReadBool(ini, kGeneral, "Urgent", false);
        content.Profile = IniReadInt(ini, kGeneral, "Profile", 0);
        ReadList(ini, "Attachments", content.Attachments);
        ReadList(ini, "EmbeddedImages", content.EmbeddedImages);
        ReadList(ini, "ToRecipients", content.ToRecipients);
        ReadList(ini, "CcRecipients", content.CcRecipients);
        ReadList(ini, "BccRecipients", content.BccRecipients);

        content.DateFormat = ini.ReadString(kGeneral, "DateFormat");
        content.CurrentYearText = ini.ReadString(kGeneral, "DateCurrentYear");
        if (content.DateFormat.isEmpty() && content.CurrentYearText.isEmpty() && version < kQVNFileVersion) {
            // Older files kept no date settings of their own.
            const TPersonalizationSettings& settings = Instance<TPersonalizationSettings>();
            content.DateFormat = settings.PersonalizationCustomDateFormat;
            content.CurrentYearText = settings.PersonalizationCustomDateCurrentYearText;
        }
        if (checkActive && !IniReadBool(ini, kGeneral, "Active", true))
            return false;
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("LoadQVNMessageFile", "Error encountered loading the message, %s: %s", fileName,
                      ErrorText(error));
        return false;
    }
}

bool LoadQVNMessageFileEx(const QString& fileName, MessageToSend& out, bool convertImages, bool checkActive)
{
    MessageFileContent content{.EmbeddedImages = QStringList(), .Attachments = QStringList()};
    const bool loaded = LoadQVNMessageFile(fileName, content, checkActive);
    out.Message = content.Message;
    out.Attachments = *content.Attachments;
    out.CurrentYearText = content.CurrentYearText;
    out.DateFormat = content.DateFormat;
    if (loaded && convertImages && out.Message.HTML && !content.EmbeddedImages->isEmpty()) {
        out.Message.Body = SetImageSources(out.Message.Body, true, true);
        for (const QString& picture : *content.EmbeddedImages)
            out.Attachments.append(MakeCidMarker(picture, true, ImageFileNameToContentID(picture)));
    }
    return loaded;
}

QString LoadQVNMessageFileSubject(const QString& fileName)
{
    MessageFileContent content;
    return LoadQVNMessageFile(fileName, content) ? content.Message.Subject : QString();
}

MessageFileContent LoadQVNMessageFileOrRaise(const QString& fileName, bool checkActive)
{
    MessageFileContent content{.EmbeddedImages = QStringList(), .Attachments = QStringList()};
    if (!LoadQVNMessageFile(fileName, content, checkActive))
        throw EError("Unable to load " + fileName);
    return content;
}

bool LoadHtmlFileAsMessage(const QString& fileName, TVtMessage& message)
{
    QString html;
    try {
        html = LoadFileText(fileName);
    } catch (const EError& error) {
        AddToDebugLog("LoadHtmlFileAsMessage", "%s: %s", fileName, error.Message());
        return false;
    }
    QString subject;
    const qsizetype title = html.indexOf(u"<TITLE>", 0, Qt::CaseInsensitive);
    if (title >= 0) {
        const qsizetype start = title + 7;
        const qsizetype end = html.indexOf(u'<', start);
        subject = html.mid(start, end < 0 ? -1 : end - start);
    }
    message = {.Subject = subject,
               .Body = html,
               .PlainTextBody = "This message must be viewed with HTML compatible email software",
               .HTML = true};
    return true;
}

QString PromptForMessageFileName(bool isHtml, const QString& suggestedName)
{
    QString filter = "Quorvane Message (*.qvn)|*.QVN";
    filter += isHtml ? "|Message Body Only (*.html)|*.HTML|Message Body Only (*.txt)|*.TXT"
                     : "|Message Body Only (*.txt)|*.TXT";
    QString fileName =
        PromptForSaveFile({.Title = "Save Message to File", .Filter = filter, .SuggestedName = suggestedName});
    if (fileName.isEmpty())
        return {};
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".qvn";
    return ConfirmOverwrite(fileName) ? fileName : QString();
}
