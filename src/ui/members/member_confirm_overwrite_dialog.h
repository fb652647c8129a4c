#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

/// "Confirm Contact Overwrite": what to do when the address being saved already belongs to another member, with
/// that member's contact card. The results are those of DuplicateMemberChoice.
class TdlgMemberConfirmOverwrite : public QDialog {
public:
    explicit TdlgMemberConfirmOverwrite(QWidget* owner = nullptr);

    void SetHeading(const QString& heading);
    /// Shows the contact card of the members table's current member; false after telling of an error.
    bool LoadContactCard();

    QLabel* lblHeading;
    QTextBrowser* webContact;
    QLabel* lblQuestion;
    QPushButton* btnAddAnyway;
    QPushButton* btnMerge;
    QPushButton* btnReplace;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_loaded = false;
};

/// Asks about the current member with the heading; the dialog's result (10001 replace, 10002 merge, 10003 add as a
/// duplicate, 2 cancel).
int ShowMemberConfirmOverwrite(QWidget* owner, const QString& heading);
/// Puts the dialog behind the member saving's DuplicateMemberQuestion.
void ProvideDuplicateMemberQuestion();
