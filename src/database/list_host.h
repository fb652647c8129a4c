#pragma once

#include "foundation/errors.h"
#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// What the open list asks of the layers above it: the statistics and group counts that the members layer holds
// until a commit, its caches of groups, its reason for refusing an address, the names that fill pick lists, and the
// members' and the program's parts of keeping a list (an older list's upgrade, a copy's settings, the caption).

class ListAlone;

/// The program as the list reaches it upward; the program's answers are those of ProgramListHost
/// (app/list_host.h), which ConnectLayers provides. Until then, and in a program of this layer alone, ListAlone
/// answers.
class ListHost {
public:
    using Standby = ListAlone;

    virtual ~ListHost() = default;

    /// Before a commit: writes the statistics and the groups' counts held in memory while the transaction is open.
    virtual void SavePendingStatistics() = 0;
    /// After a rollback, or at the start of a transaction: what was held for the commit is gone with the changes it
    /// counted.
    virtual void DiscardPending() = 0;
    /// A change to the groups table makes the caches of group names and of group filters stale.
    virtual void ClearGroupLookupCache() = 0;
    virtual void ClearGroupFilterCache() = 0;
    /// The reason why the address check turns an address down.
    virtual QString InvalidAddressReason(const TSmtpAddress& address) = 0;
    /// The pick lists of the member fields: custom fields (without the deleted ones), countries, top-level domains
    /// and group names (without the entry for all groups).
    virtual bool CustomFieldExists(const QString& name) = 0;
    virtual QStringList CustomFieldNames() = 0;
    virtual QStringList CountryNames() = 0;
    virtual QStringList TopLevelDomains() = 0;
    virtual QStringList GroupNames() = 0;

    /// The upgrade of an older list: writes "Name=Value" lines as the current member's custom-field values,
    /// leaving its other values alone, and adds the lines of an older blocked-address file to the blocked list.
    virtual void SetCustomFieldsOfCurrentMember(const QStringList& lines) = 0;
    virtual void ImportBlockedAddresses(const QStringList& lines) = 0;
    /// Writes every setting and list to the settings folder, so that the files there are current.
    virtual void SaveAllSettings() = 0;
    /// Shows the progress of a table's change of layout in the main window's caption.
    virtual void ShowMainWindowCaption(const QString& caption) = 0;
    /// Around a member's delete: keeps the member grid's place, and goes back to it once the delete is over.
    virtual void SaveMemberGridPosition() = 0;
    virtual void RestoreMemberGridPosition() = 0;
};

/// The answers of this layer on its own: nothing is held for a commit and no cache is kept above it, every refused
/// address reads as "Unknown", the pick lists are empty, no settings are written and no caption or grid
/// place shown. The upgrade's
/// member and blocked-list steps raise instead, so that a program without the members layer stops before it changes
/// anything.
class ListAlone : public ListHost {
public:
    void SavePendingStatistics() override {}
    void DiscardPending() override {}
    void ClearGroupLookupCache() override {}
    void ClearGroupFilterCache() override {}
    QString InvalidAddressReason(const TSmtpAddress&) override { return QStringLiteral("Unknown"); }
    bool CustomFieldExists(const QString&) override { return false; }
    QStringList CustomFieldNames() override { return {}; }
    QStringList CountryNames() override { return {}; }
    QStringList TopLevelDomains() override { return {}; }
    QStringList GroupNames() override { return {}; }
    void SetCustomFieldsOfCurrentMember(const QStringList&) override { Unavailable("SetCustomFieldsOfCurrentMember"); }
    void ImportBlockedAddresses(const QStringList&) override { Unavailable("ImportBlockedAddresses"); }
    void SaveAllSettings() override {}
    void ShowMainWindowCaption(const QString&) override {}
    void SaveMemberGridPosition() override {}
    void RestoreMemberGridPosition() override {}

private:
    [[noreturn]] static void Unavailable(const char* name)
    {
        throw EError(QString("The routine %1 is not available").arg(QString::fromLatin1(name)));
    }
};

/// The program's ListHost.
ListHost& ListLayerHost();
