#pragma once

#include <QDialog>

/// Step 1 of "Retrieve Addresses from Files/Folders": one file, or the files of a kind in a folder.
class ScanFolderDialog : public QDialog {
public:
    explicit ScanFolderDialog(QWidget* parent = nullptr);
    ~ScanFolderDialog() override;

    bool FileMode() const;
    QString FileName() const;
    QString Folder() const;
    int FilterIndex() const;

private:
    void Next();

    struct Controls;
    Controls* m_controls;
};

/// The whole wizard: the choice, the reading of the files, and the hand-over of the addresses found.
void RetrieveAddressesFromFiles(QWidget* parent = nullptr);
