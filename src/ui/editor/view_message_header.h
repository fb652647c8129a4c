#pragma once
// The header lines above a message that was sent or received: date, sender, recipients with their count, and
// subject. The sent-message viewer and the sending-task properties window show it.

#include "platform/date_time.h"

#include <QWidget>

class QGridLayout;
class QLabel;
class QLineEdit;

class TfraViewMessageHeader : public QWidget {
public:
    explicit TfraViewMessageHeader(QWidget* parent = nullptr);

    /// Written relative to today: "10:30 AM today", "yesterday", else the short date.
    void SetDate(DateTime date);
    void SetSender(const QString& sender);
    QString GetSender() const;
    void SetRecipients(const QString& recipients);
    QString GetRecipients() const;
    /// -1 shows "Unknown"; other counts with thousands separators.
    void SetRecipientCount(int count);
    void SetSubject(const QString& subject);
    QString GetSubject() const;
    QString GetDate() const;
    QString GetRecipientCount() const;
    /// The subject's edit, for an editor frame that shows the subject of the message below.
    QLineEdit* SubjectEdit() const { return edtSubject; }

    /// The count beside the recipients; without it the recipients take the whole width.
    void ShowCount(bool show);
    /// Without the subject row the frame ends below the recipients.
    void ShowSubject(bool show);

private:
    void Arrange();

    QGridLayout* m_grid;
    QLabel* lblSender;
    QLineEdit* edtSender;
    QLabel* lblDate;
    QLineEdit* edtDate;
    QLabel* lblRecipients;
    QLineEdit* edtRecipients;
    QLabel* lblCount;
    QLineEdit* edtCount;
    QLabel* lblSubject;
    QLineEdit* edtSubject;
    bool m_showCount = true;
    bool m_showSubject = true;
};
