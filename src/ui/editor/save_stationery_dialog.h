#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

/// "Save as Stationery": names the user's own stationery. OK stays open until the name is usable, the folder exists
/// and the user agreed to overwrite a file of that name.
class TdlgSaveStationery : public QDialog {
public:
    explicit TdlgSaveStationery(QWidget* owner = nullptr);

    /// Where the stationery goes.
    QString FileName() const;
    bool UseAsDefault() const;

    void accept() override;

    QLineEdit* edtName;
    QCheckBox* chkDefault;
};
