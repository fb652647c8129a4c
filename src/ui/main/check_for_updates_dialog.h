#pragma once

#include "net/update_check.h"

#include <QDialog>

class QComboBox;
class QTextBrowser;
class TVtBitBtn;

/// "Check for Updates": the update server's page about a newer version, and how often to look for one. The page is
/// shown as it came, without running anything in it and without loading anything from elsewhere; its links open in
/// the desktop's browser.
class TdlgVtCheckForUpdates : public QDialog {
public:
    explicit TdlgVtCheckForUpdates(QWidget* owner = nullptr);

    /// The page, and the size in pixels that it asks for (0 keeps the dialog's own).
    void ShowPage(const QString& page);
    void SetFrequency(int frequency);
    int Frequency() const;

    QTextBrowser* webCheckForUpdates;
    QWidget* pnlBottom;
    QComboBox* cmbCheckFrequency;
    TVtBitBtn* btnlater;
};

/// The program's dialog for the update check.
class UpdateCheckWindows : public UpdateCheckView {
public:
    int ShowUpdateDialog(const QString& replyPage, int frequency) override;
};
