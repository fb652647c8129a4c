#pragma once

#include "exchange/contact_sync.h"
#include "exchange/contact_sync_settings.h"

#include <QDialog>

/// The texts and pictures of the actions: the long form names the program, the short form its three letters.
QString GetSyncActionText(int action, bool longForm, int& imageIndex);

/// The four steps in which the user chooses what a contact synchronisation does, how and when.
class TdlgOutlookSyncWizard : public QDialog {
public:
    explicit TdlgOutlookSyncWizard(QWidget* parent = nullptr);
    ~TdlgOutlookSyncWizard() override;

    void SetSettings(const TOutlookSyncSettings& settings, bool showFirstSync);
    TOutlookSyncSettings Settings() const;
    /// The schedule: the daily run, its leave to delete, and the run now with or without review.
    void SetSchedule(bool automated, bool allowDeletion, const SyncNowChoices& now);
    bool Automated() const;
    bool AutomatedAllowDeletion() const;
    SyncNowChoices Now() const;
    /// After a successful run: the first synchronisation is behind.
    void ClearFirstSync();
    void SetLastSyncDate(DateTime date);

    int Page() const;

protected:
    /// Ctrl+A in the group picker, in its edit or its drop-down, ticks every group.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Move(int step);
    void Finish();
    void KindChanged();
    void Advise(int changedInBoth, int onlyInList, int onlyInContacts);

    struct Controls;
    Controls* m_controls;
};

/// The wizard, then the run now when asked and the saving of the choices. False when it was cancelled.
bool RunOutlookSyncWizard(QWidget* parent = nullptr);
