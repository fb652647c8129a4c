#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

/// "Key Folders": the program's folders, each with a check box; the checked ones are opened.
class KeyFoldersDialog : public QDialog {
public:
    explicit KeyFoldersDialog(const QStringList& items, QWidget* owner = nullptr);

    /// The checked items, in list order.
    QStringList Checked() const;

    QLabel* lblHeading;
    QListWidget* lstFolders;
};
