/*
 * Shows five read-only edits with captions in a four-column grid and turns dates and counts into
 * their display text. The edits are the sole store of the values: the setters write into them and
 * the getters read the same text back. ShowCount and ShowSubject each set a flag and run Arrange,
 * which rebuilds the recipients row. The constructor places the fixed rows first and then runs
 * Arrange once itself.
 */
#include "ui/editor/view_message_header.h"

#include "foundation/date_routines.h"
#include "foundation/text.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QLabel* Caption(const char* name, const QString& text, QLineEdit* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The edits are created in the initializer list because the captions made in the body take them as
// buddies.
TfraViewMessageHeader::TfraViewMessageHeader(QWidget* parent)
    : QWidget(parent), m_grid(new QGridLayout(this)), edtSender(ReadOnlyEdit("edtSender", this)),
      edtDate(ReadOnlyEdit("edtDate", this)), edtRecipients(ReadOnlyEdit("edtRecipients", this)),
      edtCount(ReadOnlyEdit("edtCount", this)), edtSubject(ReadOnlyEdit("edtSubject", this))
{
    setObjectName("fraViewMessageHeader");
    lblSender = Caption("lblSender", "From:", edtSender, this);
    lblDate = Caption("lblDate", "Date:", edtDate, this);
    lblRecipients = Caption("lblRecipients", "To:", edtRecipients, this);
    lblCount = Caption("lblCount", "Count:", edtCount, this);
    lblSubject = Caption("lblSubject", "Subject:", edtSubject, this);

    // The date and the count share one column at the right edge, wide enough for "10:30 PM yesterday".
    const int valueWidth = QFontMetrics(edtDate->font()).horizontalAdvance("00:00 PM yesterday") + 16;
    // With both widths fixed, column 3 keeps its size whatever text arrives, and the stretch on
    // column 1 gives the spare width to the sender and recipients.
    edtDate->setFixedWidth(valueWidth);
    edtCount->setFixedWidth(valueWidth);
    edtDate->setAlignment(Qt::AlignRight);
    edtCount->setAlignment(Qt::AlignRight);

    m_grid->setContentsMargins(0, 0, 0, 7);
    m_grid->setHorizontalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    m_grid->addWidget(lblSender, 0, 0);
    m_grid->addWidget(edtSender, 0, 1);
    m_grid->addWidget(lblDate, 0, 2);
    m_grid->addWidget(edtDate, 0, 3);
    // Row 1 stays free here, as Arrange fills it.
    m_grid->addWidget(lblSubject, 2, 0);
    m_grid->addWidget(edtSubject, 2, 1, 1, 3);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Arrange();
    setTabOrder(edtSender, edtDate);
    setTabOrder(edtDate, edtRecipients);
    setTabOrder(edtRecipients, edtCount);
    setTabOrder(edtCount, edtSubject);
}

// Takes the recipients row apart and builds it again for the current flags. Removing a widget that
// is not in the layout does nothing, so the first run from the constructor works too.
void TfraViewMessageHeader::Arrange()
{
    m_grid->removeWidget(lblRecipients);
    m_grid->removeWidget(edtRecipients);
    m_grid->removeWidget(lblCount);
    m_grid->removeWidget(edtCount);
    m_grid->addWidget(lblRecipients, 1, 0);
    if (m_showCount) {
        m_grid->addWidget(edtRecipients, 1, 1);
        m_grid->addWidget(lblCount, 1, 2);
        m_grid->addWidget(edtCount, 1, 3);
    } else {
        // The span of three columns covers the places that the count's caption and edit leave.
        m_grid->addWidget(edtRecipients, 1, 1, 1, 3);
    }
    // A widget taken out of a layout remains a child at its old position, so it has to be hidden
    // as well.
    lblCount->setVisible(m_showCount);
    edtCount->setVisible(m_showCount);
    lblSubject->setVisible(m_showSubject);
    edtSubject->setVisible(m_showSubject);
    m_grid->invalidate();
    updateGeometry();
}

void TfraViewMessageHeader::SetDate(DateTime date)
{
    edtDate->setText(FriendlyDateText(date, {.IncludeToday = true}));
    edtDate->setToolTip(date.IsZero() ? QString() : DateTimeText(DateTextKind::ShortDateTime, 0, u" ", date, false));
}

void TfraViewMessageHeader::SetSender(const QString& sender)
{
    edtSender->setText(sender);
    // setText leaves the cursor at the end, which would scroll a long text to its tail; position 0
    // shows its beginning.
    edtSender->setCursorPosition(0);
}

QString TfraViewMessageHeader::GetSender() const
{
    return edtSender->text();
}

void TfraViewMessageHeader::SetRecipients(const QString& recipients)
{
    edtRecipients->setText(recipients);
    edtRecipients->setCursorPosition(0);
}

QString TfraViewMessageHeader::GetRecipients() const
{
    return edtRecipients->text();
}

void TfraViewMessageHeader::SetRecipientCount(int count)
{
    edtCount->setText(count == -1 ? QStringLiteral("Unknown") : FormatThousands(count));
}

void TfraViewMessageHeader::SetSubject(const QString& subject)
{
    edtSubject->setText(subject);
    edtSubject->setCursorPosition(0);
}

QString TfraViewMessageHeader::GetSubject() const
{
    return edtSubject->text();
}

// The text as SetDate wrote it, relative to the day of that call.
QString TfraViewMessageHeader::GetDate() const
{
    return edtDate->text();
}

// Display text, not a number to parse: it may hold separators or the word for -1.
QString TfraViewMessageHeader::GetRecipientCount() const
{
    return edtCount->text();
}

void TfraViewMessageHeader::ShowCount(bool show)
{
    m_showCount = show;
    Arrange();
}

void TfraViewMessageHeader::ShowSubject(bool show)
{
    m_showSubject = show;
    Arrange();
}
