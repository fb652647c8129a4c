#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

/// "Confirm Contact Overwrite": what to do when the address being saved already belongs to another member, with
/// that member's contact card.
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

/// The results of the dialog, which the member saving compares with.
enum MemberOverwriteChoice : int {
    kOverwriteCancel = 2,
    kOverwriteReplace = 10001,
    kOverwriteMerge = 10002,
    kOverwriteAddDuplicate = 10003,
};

/// Asks about the members table's current member, which has the address already, under the heading ("The contact,
/// %s, already exists in your mailing list!"); one of MemberOverwriteChoice.
int ShowMemberConfirmOverwrite(QWidget* owner, const QString& heading);
