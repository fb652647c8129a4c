#pragma once

#include "foundation/smtp_address.h"

#include <QString>
#include <QStringList>

// What the open list asks of the layers above it: the statistics and group counts that the members layer holds
// until a commit, its caches of groups, its reason for refusing an address, and the names that fill pick lists.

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
};

/// The answers of this layer on its own: nothing is held for a commit and no cache is kept above it, every refused
/// address reads as "Unknown", and the pick lists are empty.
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
};

/// The program's ListHost.
ListHost& ListLayerHost();
