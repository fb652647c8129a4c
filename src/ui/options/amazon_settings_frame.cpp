/*
 * Builds the page that walks the user through setting up Amazon SES, and talks to the service for
 * its two buttons. SetAmazonSettings and GetAmazonSettings move the keys and the verified address
 * between page and profile, while the sending limits go to and from the shared SendingLimits
 * instance. Both button actions first run CheckAmazonKeys, then take the typed keys through
 * MakeCall and make their requests under a Busy guard that disables the page. The text "None" in
 * the address field marks that nothing is verified, and SetReplyAddress must be kept up to date
 * because verification works on that address and not on the field.
 */
#include "ui/options/amazon_settings_frame.h"

#include "foundation/email_address.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "platform/program_state.h"
#include "sending/amazon_ses_client.h"
#include "sending/sending_limits.h"
#include "ui/controls/link_label.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Placeholder for "no verified address". It has no '@', so it cannot be mistaken for an address,
// and GetAmazonSettings leaves the stored address unset when it finds it.
constexpr char kNone[] = "None";
/// Shorter than any key that the service hands out.
constexpr int kShortestKey = 12;

constexpr char kSignUpUrl[] = "https://aws.amazon.com/ses/";
constexpr char kConsoleUrl[] = "https://console.aws.amazon.com/";
constexpr char kFullAccessUrl[] = "https://docs.aws.amazon.com/ses/latest/dg/request-production-access.html";

QLabel* MakeStepHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Wrapping makes the label's height depend on its width, which is why GetNeededHeight has to ask
// the layout for a height at a given width.
QLabel* MakeText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

/// "Sign-up at:" and the address, as one line of a step.
QHBoxLayout* MakeLinkLine(const QString& caption, const char* url, const char* name, QWidget* parent)
{
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(caption, parent));
    auto* link = new TLinkLabel(QString::fromLatin1(url), parent);
    link->setObjectName(name);
    link->SetLink(QString::fromLatin1(url));
    line->addWidget(link, 1);
    return line;
}

// The minimum of 1 means that a limit of zero cannot be entered; setValue pulls values outside the
// range to the nearest end.
QSpinBox* MakeLimitSpin(QWidget* parent, const char* name, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(1, maximum);
    spin->setGroupSeparatorShown(true);
    spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return spin;
}

void ShowNotice(const QString& text)
{
    MessageDialog({.Text = text, .Type = MessageType::Information, .Buttons = {Answer::Ok}});
}

}  // namespace

// Guards one request: the page is disabled and marked busy for the lifetime of the object, on
// early returns too. Two guards must not overlap on the same page, because the end of the inner
// one would enable the page while the outer request is still running.
class TfraAmazonSettings::Busy {
public:
    explicit Busy(TfraAmazonSettings& frame) : m_frame(frame), m_hourglass(ShowHourglass())
    {
        // The flag backs up the disabled state: the click handlers test it and ignore a click that
        // arrives while a request is waiting.
        m_frame.m_busy = true;
        m_frame.setEnabled(false);
    }
    ~Busy()
    {
        m_frame.setEnabled(true);
        m_frame.m_busy = false;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TfraAmazonSettings& m_frame;
    // Holds the hourglass for as long as the guard lives; as a member it is released after the
    // destructor body has enabled the page again.
    std::shared_ptr<HourglassHandler> m_hourglass;
};

TfraAmazonSettings::TfraAmazonSettings(QWidget* parent)
    : QWidget(parent), lblHeading(new QLabel("Amazon Simple Email Service", this)), edtAccessKeyID(new QLineEdit(this)),
      edtSecretAccessKey(new QLineEdit(this)), edtVerifiedAddress(new QLineEdit(kNone, this)),
      btnVerifyAddress(new QPushButton("&Verify Address...", this)),
      spnEmailsPerSec(MakeLimitSpin(this, "spnEmailsPerSec", 100'000)),
      spnEmailsPerDay(MakeLimitSpin(this, "spnEmailsPerDay", 1'000'000'000)),
      btnCheckSendingLimits(new QPushButton("&Check Sending Limits...", this))
{
    setObjectName("fraAmazonSettings");
    lblHeading->setObjectName("lblAmazonHeading");
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    // The heading scales with the page font: 10 points become 11.5.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.15);
    lblHeading->setFont(headingFont);

    edtAccessKeyID->setObjectName("edtAccessKeyID");
    edtSecretAccessKey->setObjectName("edtSecretAccessKey");
    edtSecretAccessKey->setEchoMode(QLineEdit::Password);
    edtVerifiedAddress->setObjectName("edtVerifiedAddress");
    // Only the service can tell that an address is verified.
    edtVerifiedAddress->setReadOnly(true);
    btnVerifyAddress->setObjectName("btnVerifyAddress");
    // Inside a dialog, Enter typed in a field could otherwise press this button and start a
    // request to the service.
    btnVerifyAddress->setAutoDefault(false);
    btnCheckSendingLimits->setObjectName("btnCheckSendingLimits");
    btnCheckSendingLimits->setAutoDefault(false);
    const QFontMetrics metrics(font());
    edtAccessKeyID->setMinimumWidth(metrics.averageCharWidth() * 30);
    spnEmailsPerSec->setMinimumWidth(metrics.averageCharWidth() * 10);
    spnEmailsPerDay->setMinimumWidth(metrics.averageCharWidth() * 14);

    // Each step's lines stand indented below its heading.
    auto* steps = new QVBoxLayout;
    // Adds a heading and an empty indented body to the column and returns the body for the caller
    // to fill. Steps appear in the order of the calls, so the numbers in the headings must follow
    // that order.
    const auto step = [&](const QString& heading) {
        steps->addSpacing(metrics.height() / 2);
        steps->addWidget(MakeStepHeading(heading, this));
        auto* body = new QVBoxLayout;
        body->setContentsMargins(metrics.averageCharWidth() * 3, 0, 0, 0);
        steps->addLayout(body);
        return body;
    };

    QVBoxLayout* signUp = step("1. Sign up for Amazon SES");
    signUp->addWidget(MakeText("Amazon SES offers a cost-effective way to send bulk email.", this));
    signUp->addLayout(MakeLinkLine("Sign-up at:", kSignUpUrl, "lnkSignUp", this));

    QVBoxLayout* keys = step("2. Get your AWS Access Identifiers");
    keys->addLayout(MakeLinkLine("Login at:", kConsoleUrl, "lnkConsole", this));
    keys->addWidget(
        MakeText("After logging into your account, click Security Credentials.  Then navigate to the Access "
                 "Credentials section of the page and create new Access Keys",
                 this));
    auto* keyForm = new QFormLayout;
    keyForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto* lblAccessKeyID = new QLabel("Access &Key ID:", this);
    lblAccessKeyID->setBuddy(edtAccessKeyID);
    keyForm->addRow(lblAccessKeyID, edtAccessKeyID);
    auto* lblSecretAccessKey = new QLabel("&Secret Access Key:", this);
    lblSecretAccessKey->setBuddy(edtSecretAccessKey);
    keyForm->addRow(lblSecretAccessKey, edtSecretAccessKey);
    keys->addLayout(keyForm);

    QVBoxLayout* verify = step("3. Verify your Sending Address");
    auto* verifyLine = new QHBoxLayout;
    auto* lblVerifiedAddress = new QLabel("Verified &Address:", this);
    lblVerifiedAddress->setBuddy(edtVerifiedAddress);
    verifyLine->addWidget(lblVerifiedAddress);
    verifyLine->addWidget(edtVerifiedAddress, 1);
    verifyLine->addWidget(btnVerifyAddress);
    verify->addLayout(verifyLine);

    QVBoxLayout* access = step("4. Request full sending access");
    access->addLayout(MakeLinkLine("Request at:", kFullAccessUrl, "lnkFullAccess", this));
    access->addWidget(MakeText("Amazon will start you on a restricted sending level and then increase it", this));

    QVBoxLayout* limits = step("5. Set your Sending Limits");
    auto* limitGrid = new QGridLayout;
    auto* lblPerSec = new QLabel("Max Emails per Se&cond:", this);
    lblPerSec->setBuddy(spnEmailsPerSec);
    auto* lblPerDay = new QLabel("Max Emails per &Day:", this);
    lblPerDay->setBuddy(spnEmailsPerDay);
    limitGrid->addWidget(lblPerSec, 0, 0);
    limitGrid->addWidget(spnEmailsPerSec, 0, 1);
    limitGrid->addWidget(lblPerDay, 1, 0);
    limitGrid->addWidget(spnEmailsPerDay, 1, 1);
    // Sits in column 3 because the empty column 2 takes the spare width and pushes the button to
    // the right edge.
    limitGrid->addWidget(btnCheckSendingLimits, 1, 3);
    limitGrid->setColumnStretch(2, 1);
    limits->addLayout(limitGrid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addLayout(steps);
    layout->addStretch(1);

    // The chain follows the steps from top to bottom; a new input needs its own links here to be
    // reached in visual order.
    setTabOrder(edtAccessKeyID, edtSecretAccessKey);
    setTabOrder(edtSecretAccessKey, edtVerifiedAddress);
    setTabOrder(edtVerifiedAddress, btnVerifyAddress);
    setTabOrder(btnVerifyAddress, spnEmailsPerSec);
    setTabOrder(spnEmailsPerSec, spnEmailsPerDay);
    setTabOrder(spnEmailsPerDay, btnCheckSendingLimits);

    // BeforeVerify is optional, and it is asked here rather than in VerifyAddress, so a
    // verification started from CheckAmazonKeys does not go through it.
    connect(btnVerifyAddress, &QPushButton::clicked, this, [this] {
        if (m_busy || (BeforeVerify && !BeforeVerify()))
            return;
        VerifyAddress();
    });
    connect(btnCheckSendingLimits, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            CheckSendingLimits();
    });
    // An empty profile still fills the page properly: the address shows "None" and the spins take
    // the program's current limits.
    SetAmazonSettings({});
}

// Although const, this writes to the shared SendingLimits instance when storeLimits is set.
// Callers that merely want to look at the keys must pass false, or the spin values become the
// program's limits.
TAmazonApiSettings TfraAmazonSettings::GetAmazonSettings(bool storeLimits) const
{
    TAmazonApiSettings settings;
    settings.AccessKeyId = edtAccessKeyID->text();
    settings.SecretAccessKey = edtSecretAccessKey->text();
    const QString verified = edtVerifiedAddress->text();
    if (verified != kNone)
        settings.LastVerifiedSenderAddress = verified;
    if (storeLimits) {
        TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
        limits.MaxRecipPerSecond = spnEmailsPerSec->value();
        limits.MaxRecipientsPerDay = spnEmailsPerDay->value();
    }
    return settings;
}

void TfraAmazonSettings::SetAmazonSettings(const TAmazonApiSettings& settings)
{
    edtAccessKeyID->setText(settings.AccessKeyId);
    edtSecretAccessKey->setText(settings.SecretAccessKey);
    const QString& verified = settings.LastVerifiedSenderAddress;
    // Anything without an '@', an empty address included, is shown as "None", so the field holds
    // either an address or the placeholder.
    edtVerifiedAddress->setText(verified.contains('@') ? verified : QString(kNone));
    const TAmazonSendingLimits& limits = Instance<SendingLimits>().Amazon;
    spnEmailsPerSec->setValue(limits.MaxRecipPerSecond);
    spnEmailsPerDay->setValue(limits.MaxRecipientsPerDay);
}

// This can clear the verified address but never set one: changing the reply address away and back
// leaves "None" until it is verified again or the settings are reloaded.
void TfraAmazonSettings::SetReplyAddress(const TSmtpAddress& address)
{
    m_replyAddress = address;
    if (!SameEmailAddress(edtVerifiedAddress->text(), address.GetAddress()))
        edtVerifiedAddress->setText(kNone);
}

// Takes the keys from the fields at the moment of the call, so they can be tried before the
// profile is stored. As the client shows errors itself, the callers just return on failure.
SesCall TfraAmazonSettings::MakeCall() const
{
    return {.AccessKeyId = edtAccessKeyID->text(), .SecretAccessKey = edtSecretAccessKey->text(), .ShowErrors = true};
}

// Tests the length of the keys before anything else and stops at the first problem, so the user
// sees one notice at a time. True means that the page may be left, not that the address is
// verified.
bool TfraAmazonSettings::CheckAmazonKeys(bool withVerification)
{
    // A key of 11 characters is refused and one of 12 passes; whether it really works is found out
    // by the first request.
    if (edtAccessKeyID->text().size() < kShortestKey) {
        ShowNotice("You do not appear to have specified a valid Access Key ID.  Log into your AWS account and check "
                   "your access credentials.");
        return false;
    }
    if (edtSecretAccessKey->text().size() < kShortestKey) {
        ShowNotice("You do not appear to have specified a valid Secret Access Key.  Log into your AWS account and "
                   "check your access credentials.");
        return false;
    }
    if (!withVerification || SameEmailAddress(edtVerifiedAddress->text(), m_replyAddress.GetAddress()))
        return true;
    // No leaves the address unverified: the settings are kept all the same, and a send asks again before it starts.
    if (!Confirm("You have not verified your current reply address. Click the \"Verify\" button and then check your "
                 "email software to complete verification. Do you want to do this now?"))
        return true;
    // The user wants to verify but there is no reply address to send, so the check fails and the
    // page stays open for one to be supplied.
    if (!m_replyAddress.HasAddress())
        return false;
    // The outcome is not passed on: the check succeeds even if the request fails, in which case
    // the client has shown the error.
    VerifyAddress();
    return true;
}

void TfraAmazonSettings::VerifyAddress()
{
    // Must pass false: with true, CheckAmazonKeys could call back into this method and ask the
    // same question again.
    if (!CheckAmazonKeys(false))
        return;
    const QString address = m_replyAddress.GetAddress();
    if (address.isEmpty())
        return;
    const SesCall call = MakeCall();
    QString response;
    QStringList verifiedAddresses;
    {
        // The inner scope ends the guard before any notice is shown, so the page is enabled and
        // the hourglass released while the user reads it.
        const Busy busy(*this);
        // A failed look-up has shown its error: asking the service again would only show it a second time.
        if (!SesGetVerifiedEmailAddresses(call, verifiedAddresses, response))
            return;
    }
    // Just the bare address is compared and letter case is ignored, so a different capitalisation
    // at the service does not trigger a second verification mail.
    if (verifiedAddresses.contains(ExtractEmailAddress(address), Qt::CaseInsensitive)) {
        ShowNotice(Format("The email address, %s, has been verified by Amazon.  You can now use it for your sending.",
                          address));
        edtVerifiedAddress->setText(address);
        return;
    }
    bool requested = false;
    {
        // A second, separate guard covers this request alone; the first one is gone by now, so the
        // two do not overlap.
        const Busy busy(*this);
        requested = SesVerifyEmailAddress(call, address, response);
    }
    if (!requested)
        return;
    ShowNotice("Your sender address has now been sent to Amazon.  To complete verification you will need to check "
               "your email software and click the authorization link that it contains.");
    edtVerifiedAddress->setText(address);
}

void TfraAmazonSettings::CheckSendingLimits()
{
    if (!CheckAmazonKeys(false))
        return;
    const SesCall call = MakeCall();
    SesSendingQuota quota;
    QString addresses;
    QString response;
    {
        const Busy busy(*this);
        // The second request is skipped when the first one fails, so at most one error is shown.
        // The summary below needs both answers.
        if (!SesGetSendingQuota(call, quota, response) || !SesGetVerifiedEmailAddressesText(call, addresses, response))
            return;
    }
    const QString text = "Your Amazon SES Sending Restrictions:\r\n\r\n" +
                         Format("Daily Sending Limit: %s recipients (Sent: %s)", FormatThousands(quota.Max24HourSend),
                                FormatThousands(quota.SentLast24Hours)) +
                         "\r\n" + Format("Max Sending Rate: %s / Second", FormatThousands(quota.MaxSendRate)) + "\r\n" +
                         Format("Verified Sending Addresses: %s", addresses) +
                         "\r\n\r\nDo you want use the sending limits?";
    // Closing the box in any way other than Yes leaves the spins untouched.
    if (MessageDialog({.Text = text, .Type = MessageType::Confirmation, .Buttons = {Answer::Yes, Answer::No}}) !=
        Answer::Yes)
        return;
    // Changes the page only; the program's limits follow when GetAmazonSettings is next called
    // with storeLimits.
    spnEmailsPerSec->setValue(quota.MaxSendRate);
    spnEmailsPerDay->setValue(quota.Max24HourSend);
}

// Without a usable width, the larger of the current and the preferred width is taken. A page 500
// wide with a hint of 620 is measured at 620, which avoids a needlessly tall result while the page
// has not been laid out yet.
int TfraAmazonSettings::GetNeededHeight(int width) const
{
    if (width <= 0)
        width = std::max(this->width(), sizeHint().width());
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}
