#pragma once

#include <QDialog>

class QCheckBox;

/// Where the user wants the add-in's bars. It shows nothing and stores nothing itself: the caller reads the two boxes
/// when the dialog is accepted. It is accepted only when a box was clicked before OK, so that OK without a change
/// counts as Cancel.
class TdlgToolbarOptions : public QDialog {
public:
    explicit TdlgToolbarOptions(QWidget* parent = nullptr);

    QCheckBox* chkExplorerToolbar;
    QCheckBox* chkInspectorsToolbar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOKClick();

    bool m_settingsChanged = false;
};
