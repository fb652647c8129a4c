#include "ui/options/pop_settings_frame.h"

#include "foundation/debug_log.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/text.h"
#include "incoming/pop3_retrieval.h"
#include "incoming/retrieval_accounts.h"
#include "net/pop3_client.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/link_label.h"
#include "ui/controls/spin_edit.h"
#include "ui/options/option_bindings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kPlainPopPort = 110;
constexpr int kSecurePopPort = 995;
}  // namespace

struct TfraPOPSettings::Private {
    /// True but while SetPopSettings fills the controls, which keeps the SSL port switch quiet.
    bool Loaded = true;
    OptionBindings GlobalOptions;
};

TfraPOPSettings::TfraPOPSettings(QWidget* parent)
    : QWidget(parent), lblHeading(new QLabel(this)), edtPOPServer(new QLineEdit(this)),
      lnkCopySettings(new TLinkLabel("Copy from...", this)), popCopySettings(new QMenu(this)),
      spnPOPPort(new TVtSpinEdit(this)), edtUsername(new QLineEdit(this)), edtPassword(new QLineEdit(this)),
      chkUseSSL(new QCheckBox("Server requires an encrypted connection (SSL)", this)),
      lblPopTimeOut(new QLabel("T&ime-out:", this)), spnPopTimeOut(new TVtSpinEdit(this)),
      lblSeconds(new QLabel("seconds", this)), chkPOPShowErrors(new QCheckBox("Show connection errors", this)),
      d(new Private)
{
    setObjectName("fraPOPSettings");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->hide();
    edtPOPServer->setObjectName("edtPOPServer");
    edtPOPServer->setToolTip("The name of your POP mail server, for example pop.example.com");
    lnkCopySettings->setObjectName("lnkCopySettings");
    lnkCopySettings->setToolTip("Copy the server settings of another POP retrieval account");
    lnkCopySettings->hide();
    popCopySettings->setObjectName("popCopySettings");
    spnPOPPort->setObjectName("spnPOPPort");
    // The number of a TCP port: anything beyond would reach another port than the one shown.
    spnPOPPort->SetMinValue(0);
    spnPOPPort->SetMaxValue(65535);
    spnPOPPort->SetValue(kPlainPopPort);
    edtUsername->setObjectName("edtUsername");
    edtPassword->setObjectName("edtPassword");
    edtPassword->setEchoMode(QLineEdit::Password);
    chkUseSSL->setObjectName("chkUseSSL");
    spnPopTimeOut->setObjectName("spnPopTimeOut");
    spnPopTimeOut->SetMinValue(10);
    spnPopTimeOut->SetMaxValue(1200);
    spnPopTimeOut->SetValue(60);
    spnPopTimeOut->setToolTip("How long to wait for the POP server (this applies to every POP account)");
    lblPopTimeOut->setBuddy(spnPopTimeOut);
    chkPOPShowErrors->setObjectName("chkPOPShowErrors");
    chkPOPShowErrors->setToolTip("Show a message when a POP server cannot be reached during automatic retrieval");

    const QFontMetrics metrics(font());
    edtPOPServer->setMinimumWidth(metrics.averageCharWidth() * 32);
    spnPOPPort->setMinimumWidth(metrics.averageCharWidth() * 9);
    spnPopTimeOut->setMinimumWidth(metrics.averageCharWidth() * 9);

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(edtPOPServer, 1);
    serverRow->addWidget(lnkCopySettings);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(spnPOPPort);
    portRow->addWidget(new QLabel("(Usually 110)", this));
    portRow->addStretch(1);
    auto* timeOutRow = new QHBoxLayout;
    timeOutRow->addWidget(spnPopTimeOut);
    timeOutRow->addWidget(lblSeconds);
    timeOutRow->addStretch(1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    const auto addRow = [&](const QString& caption, QWidget* buddy, auto* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(buddy);
        form->addRow(label, field);
    };
    addRow("POP &Server:", edtPOPServer, serverRow);
    addRow("P&ort:", spnPOPPort, portRow);
    addRow("&Username:", edtUsername, edtUsername);
    addRow("Pass&word:", edtPassword, edtPassword);
    form->addRow(QString(), chkUseSSL);
    form->addRow(lblPopTimeOut, timeOutRow);
    form->addRow(QString(), chkPOPShowErrors);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblHeading);
    layout->addLayout(form);

    setTabOrder(edtPOPServer, spnPOPPort);
    setTabOrder(spnPOPPort, edtUsername);
    setTabOrder(edtUsername, edtPassword);
    setTabOrder(edtPassword, chkUseSSL);
    setTabOrder(chkUseSSL, spnPopTimeOut);
    setTabOrder(spnPopTimeOut, chkPOPShowErrors);

    connect(chkUseSSL, &QCheckBox::toggled, this, [this](bool checked) { UseSslClicked(checked); });
    connect(lnkCopySettings, &TLinkLabel::Clicked, this,
            [this] { popCopySettings->popup(lnkCopySettings->mapToGlobal(QPoint(0, lnkCopySettings->height()))); });

    TRetrievalAccounts& accounts = Instance<TRetrievalAccounts>();
    d->GlobalOptions.Bind(chkPOPShowErrors, accounts.POPShowConnectionErrors);
    d->GlobalOptions.Bind(spnPopTimeOut, accounts.PopTimeOut);
}

TfraPOPSettings::~TfraPOPSettings()
{
    delete d;
}

void TfraPOPSettings::SetHeading(const QString& text)
{
    lblHeading->setText(text);
    lblHeading->setVisible(!text.isEmpty());
}

void TfraPOPSettings::SetPopSettings(const TPopSettings& settings)
{
    d->Loaded = false;
    edtPOPServer->setText(settings.Host);
    edtUsername->setText(settings.Username);
    edtPassword->setText(settings.Password);
    chkUseSSL->setChecked(settings.UseSSL);
    spnPOPPort->SetValue(settings.Port);
    d->Loaded = true;
}

TPopSettings TfraPOPSettings::GetPopSettings() const
{
    return MakePopSettings(edtPOPServer->text().trimmed(), edtUsername->text(), edtPassword->text(),
                           chkUseSSL->isChecked(), spnPOPPort->Value());
}

void TfraPOPSettings::LoadGlobalPopOptions()
{
    d->GlobalOptions.Load();
}

void TfraPOPSettings::SaveGlobalPopOptions()
{
    d->GlobalOptions.Save();
}

int TfraPOPSettings::GetPopTimeOut() const
{
    if (!spnPopTimeOut->isHidden())
        return spnPopTimeOut->Value();
    return Instance<TRetrievalAccounts>().PopTimeOut;
}

void TfraPOPSettings::FillCopySettingsMenu(int editedAccountId)
{
    popCopySettings->clear();
    const QList<RetrievalAccountChoice> choices =
        Instance<TRetrievalAccounts>().AccountChoices(int(RetrievalMethod::Pop), editedAccountId);
    for (const RetrievalAccountChoice& choice : choices) {
        QAction* action = popCopySettings->addAction(choice.Caption);
        const int id = choice.ID;
        connect(action, &QAction::triggered, this, [this, id] { CopySettingsFrom(id); });
    }
    lnkCopySettings->setVisible(!choices.isEmpty());
}

void TfraPOPSettings::CopySettingsFrom(int accountId)
{
    TRetrievalAccount account;
    if (Instance<TRetrievalAccounts>().FindAccountByID(accountId, account))
        SetPopSettings(account.Pop);
}

void TfraPOPSettings::UseSslClicked(bool checked)
{
    if (!d->Loaded)
        return;
    const int port = spnPOPPort->Value();
    if (checked && port == kPlainPopPort)
        spnPOPPort->SetValue(kSecurePopPort);
    else if (!checked && port == kSecurePopPort)
        spnPOPPort->SetValue(kPlainPopPort);
}

bool TfraPOPSettings::ValidateSettings(bool allowEmptyServer)
{
    const TPopSettings settings = GetPopSettings();
    if (settings.Host.isEmpty()) {
        if (!allowEmptyServer) {
            ShowWarning("You have not specified a valid POP server.");
            edtPOPServer->setFocus();
            return false;
        }
        return Confirm("You have not specified a valid POP server (You can fill this in later under File > Options, "
                       "Email Processing). Are you sure you want to continue?");
    }
    if (settings.Username.isEmpty() || settings.Password.isEmpty())
        return Confirm("You have not specified a username or password for your POP server. Are you sure you want "
                       "to continue?");
    if (settings.Host.toUpper().startsWith(u"SMTP."))
        return Confirm("You appear to have specified a SMTP (sending) server rather than POP (receiving) server.  POP "
                       "servers usually start with \"mail.\" or \"pop.\". Are you sure you want to continue?");
    return true;
}

bool TestPopConnection(QWidget* /*owner*/, const TPopSettings& settings, int timeoutSeconds)
{
    constexpr QStringView tag = u"TestPopConnection";
    AddToDebugLog(tag, "Start");
    if (timeoutSeconds < 5)
        timeoutSeconds = 30;
    auto hourglass = ShowHourglass();
    SetProcessingCancelled(false);

    Pop3Client client;
    PreparePopClient(client, settings, std::chrono::seconds(timeoutSeconds));
    bool connected = false;
    bool cancelled = false;
    {
        const ProgressScope progress;
        const auto step = [](const QString& message) {
            return UpdateProgress({.Caption = "Test POP Connection", .Message = message, .ForceProcess = true});
        };
        if (!step("Connecting to POP Server"))
            return false;
        AddToDebugLog(tag, "Connecting to Pop Server: %s (%s, %d Sec)", settings.Host, settings.Username,
                      timeoutSeconds);
        // The client lets events through while it waits: Cancel drops the connection at once, whatever it waits for.
        QTimer cancelWatch;
        QObject::connect(&cancelWatch, &QTimer::timeout, [&] {
            if (ProcessingCancelled())
                client.Abort();
        });
        cancelWatch.start(50);

        QString error;
        int count = 0;
        qint64 size = 0;
        if (OpenPopSession(client, error)) {
            connected = true;
            if (ProcessingCancelled() || !step("Checking Messages"))
                cancelled = true;
            else if (!client.Stat(count, size))
                error = client.LastErrorText();
        }
        cancelled = cancelled || ProcessingCancelled();
        cancelWatch.stop();
        if (!cancelled && error.isEmpty()) {
            HideProgress();
            hourglass.reset();
            ShowInformation(Format("Quorvane successfully connected to your POP Server account.\r\n\r\nIt contains "
                                   "%s messages.",
                                   FormatThousands(count)));
            AddToDebugLog(tag, "All messages processed");
        } else if (!cancelled) {
            connected = false;
            SetProgressError();
            AddToDebugLog(tag, "ERROR: %s", error);
            hourglass.reset();
            if (IsClosedByPeerText(error))
                ShowError("An error was encountered connecting to your POP Server: " + error);
            else
                ShowError("An error was encountered accessing your POP Server: " + error);
        }
    }
    if (client.IsConnected())
        client.Quit();
    if (cancelled)
        return false;
    AddToDebugLog(tag, "End");
    return connected;
}

TdlgSimplePopSettings::TdlgSimplePopSettings(QWidget* owner) : QDialog(owner), fraPOPSettings(new TfraPOPSettings(this))
{
    setObjectName("dlgSimplePopSettings");
    setWindowTitle("POP Server Details");
    auto* test = new QPushButton("&Test Account...", this);
    test->setObjectName("btnTestAccount");
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this,
            [this] { TestPopConnection(this, fraPOPSettings->GetPopSettings(), fraPOPSettings->GetPopTimeOut()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraPOPSettings);
    layout->addStretch(1);
    layout->addLayout(ButtonRow(*this, {test}));
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    fraPOPSettings->edtPOPServer->setFocus();
}

void TdlgSimplePopSettings::accept()
{
    if (!fraPOPSettings->ValidateSettings(false))
        return;
    QDialog::accept();
}

bool EditPopSettings(QWidget* owner, TPopSettings& settings)
{
    TdlgSimplePopSettings dialog(owner ? owner : DialogOwner());
    dialog.fraPOPSettings->LoadGlobalPopOptions();
    dialog.fraPOPSettings->SetPopSettings(settings);
    dialog.fraPOPSettings->FillCopySettingsMenu(0);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.fraPOPSettings->SaveGlobalPopOptions();
    settings = dialog.fraPOPSettings->GetPopSettings();
    return true;
}
