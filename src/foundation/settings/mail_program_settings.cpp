#include "foundation/settings/mail_program_settings.h"

#include "foundation/foundation_host.h"
#include "foundation/registry.h"
#include "foundation/settings/setting_keys.h"
#include "foundation/text.h"
#include "platform/program_state.h"

// E-mail software

namespace {

using ES = TEmailSoftwareSetting;
const SettingKey<ES> kEmailSoftwareKeys[] = {
    {"Settings", "EmailSoftware", &ES::EmailSoftware},
};

}  // namespace

void TEmailSoftwareSetting::Load(const IniFile& ini)
{
    LoadKeys<ES>(ini, *this, kEmailSoftwareKeys, ES{});
}

void TEmailSoftwareSetting::Save(IniFile& ini) const
{
    SaveKeys<ES>(ini, *this, kEmailSoftwareKeys);
}

quint8 EmailSoftwareFromClientName(const QString& clientName)
{
    const QString name = UpperAZ(clientName);
    EmailSoftwareKind kind = EmailSoftwareKind::Other;
    if (name.isEmpty())
        kind = EmailSoftwareKind::None;
    else if (name.contains(u"EUDORA"))
        kind = EmailSoftwareKind::Eudora;
    else if (name.contains(u"EXPRESS"))
        kind = EmailSoftwareKind::OutlookExpress;
    else if (name.contains(u"OUTLOOK"))
        kind = EmailSoftwareKind::Outlook;
    else if (name.contains(u"WINDOWS MAIL") || name.contains(u"WINDOWS LIVE MAIL"))
        kind = EmailSoftwareKind::WindowsMail;
    return quint8(kind);
}

quint8 DetectEmailSoftware()
{
    // The default value of this key names the system's default mail program.
    return EmailSoftwareFromClientName(RegReadValue("Software\\Clients\\Mail", {}, RegistryRoot::LocalMachine));
}

QString EmailSoftwareName(int kind)
{
    switch (EmailSoftwareKind(kind % 128)) {
    case EmailSoftwareKind::Outlook: return QStringLiteral("Outlook");
    // Its name on every system since the one that renamed it.
    case EmailSoftwareKind::WindowsMail: return QStringLiteral("Windows Live Mail");
    case EmailSoftwareKind::OutlookExpress: return QStringLiteral("Outlook Express");
    case EmailSoftwareKind::Eudora: return QStringLiteral("Eudora");
    case EmailSoftwareKind::Other: return QStringLiteral("Other");
    default: return QStringLiteral("Don't use Email Software");
    }
}

void FillEmailSoftwareList(QStringList& list, bool withOutlook, bool withNone)
{
    QStringList kinds;
    if (withOutlook)
        kinds.append(QString::number(int(EmailSoftwareKind::Outlook)));
    // The successor of the express program, which every system that the program runs on has in its place.
    kinds.append(QString::number(int(EmailSoftwareKind::WindowsMail)));
    kinds.append(QString::number(int(EmailSoftwareKind::Eudora)));
    kinds.append(QString::number(int(EmailSoftwareKind::Other)));
    if (withNone)
        kinds.append(QString::number(int(EmailSoftwareKind::None)));
    // Filled whole at once, so that a list on the screen changes in one step.
    list = kinds;
}

// TOutlookSettings

namespace {

using OL = TOutlookSettings;
const SettingKey<OL> kOutlookKeys[] = {
    {"Servers", "UseExtendedMAPI", &OL::StoredUseExtendedMAPI},
    {"Sending", "TriggerSendReceiveAfterOLE", &OL::TriggerSendReceiveAfterOLE},
    {"Sending", "DelaySendingWhenOutboxFull", &OL::DelaySendingWhenOutboxFull},
    {"Sending", "OutlookDeleteMessageAfterSend", &OL::OutlookDeleteMessageAfterSend},
    {"Sending", "SendExtendedMapiMsgsFromOutbox", &OL::SendExtendedMapiMsgsFromOutbox},
    {"Sending", "OutlookPermanentlyDeleteItems", &OL::OutlookPermanentlyDeleteItems},
    {"Sending", "OutlookMarkReadBeforeDelete", &OL::OutlookMarkReadBeforeDelete},
    {"Settings", "OutlookExportFolder", &OL::OutlookExportFolder},
    {"Settings", "RetrieveExchangeAddresses", &OL::RetrieveExchangeAddresses},
    {"Mail_Store", "MailStoreRoot", &OL::MailStoreRoot},
    {"Mail_Store", "MailStoreContacts", &OL::MailStoreContacts},
    {"Mail_Store", "MailStoreTrash", &OL::MailStoreTrash},
    {"Mail_Store", "MailStoreSent", &OL::MailStoreSent},
    {"Mail_Store", "MailStoreDrafts", &OL::MailStoreDrafts},
    {"Mail_Store", "MailStoreOutbox", &OL::MailStoreOutbox},
};

}  // namespace

bool TOutlookSettings::GetUseExtendedMAPI()
{
    if (StoredUseExtendedMAPI && !ExtendedMAPIChecked) {
        if (Foundation().OutlookIs64Bit())
            StoredUseExtendedMAPI = false;
        ExtendedMAPIChecked = true;
    }
    return StoredUseExtendedMAPI;
}

bool TOutlookSettings::UseExtendedMAPI(bool check)
{
    return check ? GetUseExtendedMAPI() : StoredUseExtendedMAPI;
}

void TOutlookSettings::SetUseExtendedMAPI(bool value)
{
    StoredUseExtendedMAPI = value;
    ExtendedMAPIChecked = false;
}

void TOutlookSettings::Load(const IniFile& ini)
{
    LoadKeys<OL>(ini, *this, kOutlookKeys, OL{});
    ExtendedMAPIChecked = false;
}

void TOutlookSettings::Save(IniFile& ini, bool checkBuild)
{
    UseExtendedMAPI(checkBuild);
    SaveKeys<OL>(ini, *this, kOutlookKeys);
}
