#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

/// The result of the properties dialog when the user asked for the statistics graphs.
inline constexpr int kShowGraphsResult = 1999;

/// "Mailing List Properties": the open list's name (editable), folders, size, counts, creation date and a summary of
/// its statistics for a period.
class TdlgDBProperties : public QDialog {
public:
    explicit TdlgDBProperties(QWidget* parent = nullptr);

    /// Rebuilds the statistics summary for the chosen period.
    void UpdateStatistics();

    QLineEdit* edtDBName;
    QLineEdit* edtDBPath;
    QLineEdit* edtSettingsPath;
    QLineEdit* edtGroups;
    QLineEdit* edtDBSize;
    QLineEdit* edtCreated;
    QLineEdit* edtMembers;
    QComboBox* cmbStatistics;
    QListWidget* memStatistics;
    QPushButton* btnCopy;
    QPushButton* btnOptimize;
    QPushButton* btnGroups;
    QPushButton* btnGraphs;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFields();
};

/// Shows the dialog; kShowGraphsResult when it closed through "Graphs...".
int ShowDatabaseProperties();
