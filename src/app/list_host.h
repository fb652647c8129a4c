#pragma once

#include "database/list_host.h"

// The program's answers to what the open list asks of the layers above it.

/// The members layer's pending counts, caches, address check, names and upgrade steps, the program's settings and
/// the main window's caption and member grid. ConnectLayers provides it.
class ProgramListHost : public ListHost {
public:
    void SavePendingStatistics() override;
    void DiscardPending() override;
    void ClearGroupLookupCache() override;
    void ClearGroupFilterCache() override;
    QString InvalidAddressReason(const TSmtpAddress& address) override;
    bool CustomFieldExists(const QString& name) override;
    QStringList CustomFieldNames() override;
    QStringList CountryNames() override;
    QStringList TopLevelDomains() override;
    QStringList GroupNames() override;
    void SetCustomFieldsOfCurrentMember(const QStringList& lines) override;
    void ImportBlockedAddresses(const QStringList& lines) override;
    void SaveAllSettings() override;
    void ShowMainWindowCaption(const QString& caption) override;
    void SaveMemberGridPosition() override;
    void RestoreMemberGridPosition() override;
};
