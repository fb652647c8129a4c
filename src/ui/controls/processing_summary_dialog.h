#pragma once

#include "foundation/processing_summary.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class QTreeView;
class FailureTreeModel;
class RemovalRecordModel;

/// "Processing Summary": the failures of a batch run, one bold entry per error with the affected items below it,
/// which the user may copy or save; or, in the same window, the removal record of an address.
class ProcessingSummaryDialog : public QDialog {
public:
    explicit ProcessingSummaryDialog(QWidget* owner = nullptr);
    ~ProcessingSummaryDialog() override;

    /// Fills the tree from sorted failure lines. With askContinue OK and Cancel stand in place of Close.
    void SetFailures(const QString& heading, const QStringList& sortedLines, bool askContinue, bool showCheckBox);
    void SetRemovalRecord(const QString& heading, const QString& text);

    /// The text that is copied and saved: everything, or only the selected entries.
    QString BuildSummaryText(bool all) const;
    /// Everything when fewer than two entries are selected, else the selected ones.
    void CopySummaryToClipboard();
    void SaveToFile();

    void done(int result) override;

    QLabel* lblHeading;
    QLabel* lblFailures;
    QToolButton* btnSave;
    QToolButton* btnCopy;
    QTreeView* trvFailures;
    QListView* lbxRemovalRecord;
    QCheckBox* chkAlwaysShowFailures;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetButtonMode(bool askContinue);

    FailureTreeModel* m_failures;
    RemovalRecordModel* m_removalRecord;
    bool m_showingRemovalRecord = false;
};

/// Shows the summaries in the dialog, modally.
class WindowProcessingSummaryView : public ProcessingSummaryView {
public:
    bool ShowSummary(const QString& heading, const QStringList& sortedLines, bool askContinue,
                     bool showCheckBox) override;
    void ShowRemovalRecord(const QString& heading, const QString& text) override;
};
