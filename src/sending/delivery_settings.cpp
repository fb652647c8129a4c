#include "sending/delivery_settings.h"

#include "foundation/ini_values.h"

void TDeliverySettings::Load(const IniFile& ini)
{
    const TDeliverySettings defaults;
    bool ok = false;
    SendField = ini.ReadString("Servers", "SendField", "2").trimmed().toInt(&ok);
    if (!ok)
        SendField = defaults.SendField;
    DisableSendingLogs = IniReadBool(ini, "Sending", "DisableSendingLogs", defaults.DisableSendingLogs);
    OutputSendingStatusFile = IniReadBool(ini, "Sending", "OutputSendingStatusFile", defaults.OutputSendingStatusFile);
    LastUsedLogFile = ini.ReadString("Sending", "LastUsedLogFile");
    TestMessageRecipient = ini.ReadString("Defaults", "TestMessageRecipient");
    TestSMSRecipient = ini.ReadString("Defaults", "TestSMSRecipient");
    OverrideCharSet = ini.ReadString("Servers", "OverrideCharSet");
    AlwaysSpecifyCharSet = IniReadBool(ini, "Sending", "AlwaysSpecifyCharSet", defaults.AlwaysSpecifyCharSet);
    ReadReceipt = IniReadBool(ini, "Settings", "ReadReceipt", defaults.ReadReceipt);
    UndeliverableMessagesAddress = ini.ReadString("Sending", "UndeliverableMessagesAddress");
    OverrideReplyToAddress = ini.ReadString("Sending", "OverrideReplyToAddress");
    ServerNoSendDomains = ini.ReadString("Servers", "ServerNoSendDomains");
    ServerNoValidateDomains = ini.ReadString("Servers", "ServerNoValidateDomains");
    TriggerSendReceiveAfterOLE =
        IniReadBool(ini, "Sending", "TriggerSendReceiveAfterOLE", defaults.TriggerSendReceiveAfterOLE);
}

void TDeliverySettings::Save(IniFile& ini) const
{
    IniWriteInt(ini, "Servers", "SendField", SendField);
    IniWriteBool(ini, "Sending", "DisableSendingLogs", DisableSendingLogs);
    IniWriteBool(ini, "Sending", "OutputSendingStatusFile", OutputSendingStatusFile);
    ini.WriteString("Sending", "LastUsedLogFile", LastUsedLogFile);
    ini.WriteString("Defaults", "TestMessageRecipient", TestMessageRecipient);
    // Read under the older capitals, which the file's keys ignore, and written in these.
    ini.WriteString("Defaults", "TestSmsRecipient", TestSMSRecipient);
    ini.WriteString("Servers", "OverrideCharSet", OverrideCharSet);
    IniWriteBool(ini, "Sending", "AlwaysSpecifyCharSet", AlwaysSpecifyCharSet);
    IniWriteBool(ini, "Settings", "ReadReceipt", ReadReceipt);
    ini.WriteString("Sending", "UndeliverableMessagesAddress", UndeliverableMessagesAddress);
    ini.WriteString("Sending", "OverrideReplyToAddress", OverrideReplyToAddress);
    ini.WriteString("Servers", "ServerNoSendDomains", ServerNoSendDomains);
    ini.WriteString("Servers", "ServerNoValidateDomains", ServerNoValidateDomains);
    IniWriteBool(ini, "Sending", "TriggerSendReceiveAfterOLE", TriggerSendReceiveAfterOLE);
}
