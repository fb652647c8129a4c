#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// "Processing Summary": the addresses that were rejected as invalid, which the user may save to a file.
class AddressFailureDialog : public QDialog {
public:
    AddressFailureDialog(const QStringList& rejected, bool ask, QWidget* owner = nullptr);

    QLabel* lblHeading;
    QPlainTextEdit* memFailures;
    QPushButton* btnSave;

private:
    void SaveToFile();
};

/// Shows the rejected addresses; with ask, also whether to go on. False only when it asked and the user cancelled.
bool ShowAddressFailures(QWidget* owner, const QStringList& rejected, bool ask);
