/*
 * Offers the current member's numbers in a small dialog and dials the chosen one, either by
 * writing a command to a serial modem or by opening a "tel:" link. Control runs from
 * PromptPhoneCall through the dialog to DialNumber, which picks the way by the port setting. The
 * helpers below it report trouble by throwing; DialNumber turns that into a message and false, and
 * the dialog then stays open for another try.
 */
#include "ui/members/phone_call_dialog.h"

#include "app/program_settings.h"
#include "database/data_module.h"
#include "database/tables.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "platform/desktop.h"
#include "platform/program_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/// The result of the call dialog when the call is to go into the member's history.
constexpr int kRecordCallResult = 99;

/// What stays of a number for dialling: the part before an extension written after "X", and of that only the
/// characters that a modem dials, so that the member's number can never carry further modem commands.
QString DialableNumber(const QString& number)
{
    // Upper case first, so that "x" and "X" both start an extension. For example "+1 (555)
    // 010-0123 x45" is cut before the X and ends as "+15550100123".
    QString upper = number.trimmed().toUpper();
    if (const int x = upper.indexOf('X'); x >= 0)
        upper.truncate(x);
    QString dialable;
    // isDigit also accepts digits of other scripts, which Latin-1 cannot carry to the modem, hence
    // the limit to ASCII.
    for (const QChar c : std::as_const(upper))
        if (c.isDigit() && c.unicode() < 128)
            dialable += c;
        else if (c == '+' || c == '*' || c == '#' || c == ',')
            dialable += c;
    return dialable;
}

/// The modem's device for the ports 1 to 4.
QString SerialDevice(int port)
{
    // Ports count from 1 and the devices from 0: port 1 is /dev/ttyS0, port 4 is /dev/ttyS3.
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

void DialThroughModem(const QString& number, int port)
{
    // The command is made before the device is opened, so a number with nothing left to dial does
    // not touch the port.
    const QByteArray command = ModemDialCommand(number);
    if (command.isEmpty())
        throw EError("No number specified");
    const QString name = QStringLiteral("COM%1").arg(port);
    QFile device(SerialDevice(port));
    // ExistingOnly keeps a missing device from being created as an ordinary file, and Unbuffered
    // makes write report the real outcome at once. The modem's answer is not read, so success
    // means that the command was written, not that the call went through.
    if (!device.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw EError(Format("Unable to open communications port \"%s\".", name));
    if (device.write(command) != command.size())
        throw EError(Format("Error dialing communicating with port \"%s\".", name));
}

void DialThroughDesktop(const QString& number)
{
    QString tel;
    for (const QChar c : number.trimmed())
        if (!c.isSpace())
            tel += c;
    // Here just white space is dropped; letters and an extension stay in the link, unlike on the
    // modem's way. Characters outside the listed ones and the unreserved set are percent-encoded,
    // so a "/" becomes "%2F". The encoded text is pure ASCII, which fromLatin1 takes over
    // unchanged.
    if (!OpenWithDesktop("tel:" + QString::fromLatin1(QUrl::toPercentEncoding(tel, "+*#,;=-()"))))
        throw EError("Unable to dial the number.  No program handles telephone links");
}

class TdlgPhoneCall : public QDialog {
public:
    explicit TdlgPhoneCall(QWidget* parent) : QDialog(parent)
    {
        setObjectName("dlgPhoneCall");
        setWindowTitle("Call Member");
        cmbNumber = new QComboBox(this);
        cmbNumber->setObjectName("cmbNumber");
        cmbNumber->setEditable(true);
        chkAddHistory = new QCheckBox("Add Phone Call to Member's &History", this);
        chkAddHistory->setObjectName("chkAddHistory");
        chkAddHistory->setChecked(Instance<TProgramSettings>().PhoneDialingAddHistory);

        Table& members = dmQV().tblMain;
        // The numbers come from the record that tblMain stands on, so the table must be on the
        // wanted member when the dialog is made. Phone comes before mobile and is preselected;
        // blank ones are skipped. The box is editable, so it may also be empty or hold another
        // number.
        for (const QString& number : {members.Get(Member::Phone).trimmed(), members.Get(Member::Mobile).trimmed()})
            if (!number.isEmpty())
                cmbNumber->addItem(number);
        if (cmbNumber->count() > 0)
            cmbNumber->setCurrentIndex(0);

        auto* label = new QLabel("&Number:", this);
        label->setBuddy(cmbNumber);
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(label, cmbNumber);
        form->addRow(QString(), chkAddHistory);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        auto* dial = buttons->addButton("&Dial Number", QDialogButtonBox::AcceptRole);
        dial->setObjectName("btnDial");
        dial->setDefault(true);
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addStretch(1);
        layout->addWidget(buttons);
        layout->setSizeConstraint(QLayout::SetMinimumSize);
        resize(fontMetrics().averageCharWidth() * 50, sizeHint().height());
        // The accept button leads to Dial instead of accept, because the dialog may close only
        // after dialling has worked.
        connect(buttons, &QDialogButtonBox::accepted, this, &TdlgPhoneCall::Dial);
        connect(buttons, &QDialogButtonBox::rejected, this, &TdlgPhoneCall::reject);
    }

private:
    void Dial()
    {
        const QString number = cmbNumber->currentText().trimmed();
        if (number.isEmpty()) {
            ShowInformation("You have not specified a telephone number.");
            return;
        }
        TProgramSettings& settings = Instance<TProgramSettings>();
        // Stored before dialling, so the choice is kept even when the call fails; Cancel leaves
        // the setting as it was.
        settings.PhoneDialingAddHistory = chkAddHistory->isChecked();
        if (!DialNumber(number, settings.PhoneDialingPort))
            return;
        // The result has three values for the caller: 0 for cancelled, 1 for dialled, and 99 for
        // dialled with an entry wanted in the history.
        done(chkAddHistory->isChecked() ? kRecordCallResult : QDialog::Accepted);
    }

    QComboBox* cmbNumber;
    QCheckBox* chkAddHistory;
};

}  // namespace

QByteArray ModemDialCommand(const QString& number)
{
    const QString dialable = DialableNumber(number);
    if (dialable.isEmpty())
        return {};
    return "ATDT " + dialable.toLatin1() + "\r\n";
}

bool DialNumber(const QString& number, int port)
{
    try {
        if (number.trimmed().isEmpty())
            throw EError("No number specified");
        // A port outside 1 to 4, such as 0, selects the desktop.
        if (port >= 1 && port <= 4)
            DialThroughModem(number, port);
        else
            DialThroughDesktop(number);
        return true;
    } catch (const std::exception& error) {
        AddToDebugLog("DialNumber", "%s", ErrorText(error));
        ShowError("An error was encountered dialing your phone: " + ErrorText(error));
        return false;
    }
}

int PromptPhoneCall()
{
    TdlgPhoneCall dialog(QApplication::activeWindow());
    return dialog.exec();
}
