#pragma once

#include "exchange/contact_sync.h"

#include <QDialog>

/// The review of a synchronisation's actions before anything is changed: the counts and actions of the six groups,
/// and every member and contact with its status and action, each of which the user may change.
class TdlgOutlookSyncConfirmActions : public QDialog {
public:
    TdlgOutlookSyncConfirmActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                                  const SyncStatusActions& actions, QWidget* parent = nullptr);
    ~TdlgOutlookSyncConfirmActions() override;

    /// The action shown for a group's status.
    int GroupAction(int status) const;
    /// Chooses the action of every row of a status, as the group's menu does.
    void SetGroupAction(int status, int action);
    /// Chooses the action of one row, as its menu does.
    void SetRowAction(int row, int action);

    /// Keeps the grid's column layout for the next review.
    void done(int result) override;

protected:
    /// Letters and digits typed on the grid go to the first row whose address starts with them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TypeAheadToEmail(const QString& typed);
    void LoadGridLayout();
    void SaveGridLayout();
    void Refresh();
    void ShowMenu(int status, int row, const QPoint& where);

    struct Controls;
    Controls* m_controls;
};

/// The status's text and picture in the grid.
QString SyncStatusText(int status, int& imageIndex);
/// The actions that a row or group of the status may take, in the menu's order. Raises "Unknown Status".
QList<int> SyncActionsOfStatus(int status);

/// The review, as the run asks for it; true for Finish.
bool ConfirmSyncActions(TdmOutlookSyncData& data, int syncAction, bool includeUnchanged,
                        const SyncStatusActions& actions);
