#include "ui/incoming/emails_add_frame.h"

#include "app/main_window_services.h"
#include "app/program_settings.h"
#include "database/change_reasons.h"
#include "database/open_database.h"
#include "exchange/import_file.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings/mail_program_settings.h"
#include "foundation/text.h"
#include "members/group_information.h"
#include "members/request_checks.h"
#include "platform/program_state.h"
#include "requests/automated_messages.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/icons.h"
#include "ui/members/blocked_list_editor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

/// The codes that the import receives for the actions, in list order.
constexpr ImportAction kActionCodes[] = {ImportAction::Subscribe, ImportAction::Unsubscribe,
                                         ImportAction::MarkUndeliverable};

bool IsCategoriesEntry(const QString& text)
{
    return text.compare(kOutlookCategories, Qt::CaseInsensitive) == 0 ||
           text.compare(kEudoraGroupNames, Qt::CaseInsensitive) == 0;
}

/// The number of lines in the memo: a last empty line, after the final line break, counts for none.
int LineCount(const QPlainTextEdit& memo)
{
    const QTextDocument& document = *memo.document();
    if (document.isEmpty())
        return 0;
    int count = document.blockCount();
    if (document.lastBlock().length() <= 1)
        --count;
    return count;
}

}  // namespace

TfraEmailsAdd::TfraEmailsAdd(QWidget* parent)
    : QWidget(parent), lblHeading(new QLabel("Specify e-mail addresses to process (one per line):", this)),
      memAddresses(new QPlainTextEdit(this)), pnlEmpty(new QWidget(this)), lblExample(new QLabel(pnlEmpty)),
      btnPaste(new QPushButton(QIcon::fromTheme("edit-paste"), "&Paste", pnlEmpty)),
      btnLoad(new QPushButton(QIcon::fromTheme("document-open"), "&Load...", pnlEmpty)),
      Label1(new QLabel("How should these addresses be processed?", this)), cmbAction(new QComboBox(this)),
      lblGroup(new QLabel("&Group:", this)), cmbGroup(new TVtjvCheckTreeViewComboBox(this)),
      cmbBounceType(new QComboBox(this)), lblOptions(new QLabel("Options", this)),
      chkSendAcknowledgement(new QCheckBox("Send acknowledgement messages", this)),
      chkSendDoubleOptIn(new QCheckBox("Require contacts to confirm via email", this))
{
    setObjectName("fraEmailsAdd");
    lblHeading->setObjectName("lblHeading");
    lblHeading->setWordWrap(true);
    lblHeading->setBuddy(memAddresses);
    memAddresses->setObjectName("memAddresses");
    memAddresses->setLineWrapMode(QPlainTextEdit::NoWrap);
    memAddresses->installEventFilter(this);
    pnlEmpty->setObjectName("pnlEmpty");
    lblExample->setObjectName("lblExample");
    lblExample->setText("For example:\njane.smith@example.com\nJane Smith <jane.smith@example.com>");
    lblExample->setEnabled(false);
    btnPaste->setObjectName("btnPaste");
    btnPaste->setToolTip("Paste a list of e-mail addresses from the clipboard");
    btnLoad->setObjectName("btnLoad");
    btnLoad->setToolTip("Load a list of e-mail addresses from a file");
    Label1->setObjectName("Label1");
    Label1->setBuddy(cmbAction);
    cmbAction->setObjectName("cmbAction");
    cmbAction->addItem(PictureIcon(90), "Add to mailing list");
    cmbAction->addItem(PictureIcon(89), "Remove from mailing list");
    cmbAction->addItem(PictureIcon(92), "Process as undeliverable recipient");
    cmbAction->setIconSize(QSize(16, 16));
    lblGroup->setObjectName("lblGroup");
    lblGroup->setBuddy(cmbGroup);
    cmbGroup->setObjectName("cmbGroup");
    cmbGroup->SetCheckboxes(true);
    cmbGroup->setToolTip("Specify the group that you want to add/remove these addresses to/from (specify multiple "
                         "groups using a comma, e.g. Group1,Group2)");
    cmbBounceType->setObjectName("cmbBounceType");
    cmbBounceType->addItems({"Temporary failure", "Permanent failure", "Remove from mailing list"});
    lblOptions->setObjectName("lblOptions");
    chkSendAcknowledgement->setObjectName("chkSendAcknowledgement");
    chkSendDoubleOptIn->setObjectName("chkSendDoubleOptIn");

    auto* emptyLayout = new QVBoxLayout(pnlEmpty);
    emptyLayout->addWidget(lblExample);
    auto* emptyButtons = new QHBoxLayout;
    emptyButtons->addWidget(btnPaste);
    emptyButtons->addWidget(btnLoad);
    emptyButtons->addStretch(1);
    emptyLayout->addLayout(emptyButtons);
    emptyLayout->addStretch(1);
    // The help for an empty memo lies over its top left corner.
    auto* memoLayout = new QGridLayout(memAddresses->viewport());
    memoLayout->addWidget(pnlEmpty, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    auto* pickers = new QStackedLayout;
    pickers->addWidget(cmbGroup);
    pickers->addWidget(cmbBounceType);
    auto* form = new QGridLayout;
    form->setColumnStretch(1, 1);
    form->addWidget(Label1, 0, 0, 1, 2);
    form->addWidget(cmbAction, 1, 0, 1, 2);
    form->addWidget(lblGroup, 2, 0);
    form->addLayout(pickers, 2, 1);
    form->addWidget(lblOptions, 3, 0, Qt::AlignTop);
    auto* options = new QVBoxLayout;
    options->addWidget(chkSendAcknowledgement);
    options->addWidget(chkSendDoubleOptIn);
    form->addLayout(options, 3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblHeading);
    layout->addWidget(memAddresses, 1);
    layout->addLayout(form);

    // The stored action, when it is one of the list.
    const int stored = Instance<TProgramSettings>().DefaultActionInProcessAddresses;
    cmbAction->setCurrentIndex(stored >= 0 && stored < cmbAction->count() ? stored : 0);

    connect(memAddresses, &QPlainTextEdit::textChanged, this, [this] {
        UpdateCountSentence();
        UpdateEmptyHelp();
    });
    connect(btnPaste, &QPushButton::clicked, this, &TfraEmailsAdd::PasteAddresses);
    connect(btnLoad, &QPushButton::clicked, this, &TfraEmailsAdd::LoadFromFile);
    connect(cmbAction, &QComboBox::currentIndexChanged, this, &TfraEmailsAdd::ActionChanged);
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::Changed, this, &TfraEmailsAdd::GroupChanged);
    connect(cmbGroup, &TVtjvCheckTreeViewComboBox::TreeViewMouseMove, this, [this](const QPoint& position) {
        TVtjvCheckTreeView& tree = *cmbGroup->Tree();
        const QTreeWidgetItem* item = tree.itemAt(position);
        tree.setToolTip(item && !IsCategoriesEntry(item->text(0)) ? GetGroupDisplayText(item->text(0)) : QString());
    });
    connect(cmbAction, &QComboBox::currentIndexChanged, this,
            [pickers](int index) { pickers->setCurrentIndex(index == int(AddressAction::Undeliverable)); });
    pickers->setCurrentIndex(Action() == AddressAction::Undeliverable);
    UpdateCountSentence();
}

AddressAction TfraEmailsAdd::Action() const
{
    return AddressAction(qBound(0, cmbAction->currentIndex(), 2));
}

void TfraEmailsAdd::Refresh()
{
    UpdateEmptyHelp();
    ActionChanged();
    const AckOptionChecks checks =
        LoadAckOptionCheckBoxes(chkSendAcknowledgement->isEnabled(), chkSendDoubleOptIn->isEnabled());
    chkSendAcknowledgement->setChecked(checks.Acknowledge);
    chkSendDoubleOptIn->setChecked(checks.Confirm);
}

void TfraEmailsAdd::SetHeading(const QString& text)
{
    lblHeading->setText(text);
}

void TfraEmailsAdd::EnableCategories(bool on)
{
    if (m_categoriesAvailable == on)
        return;
    m_categoriesAvailable = on;
    ActionChanged();
}

void TfraEmailsAdd::AppendAddresses(const QStringList& addresses)
{
    if (addresses.isEmpty())
        return;
    QString text = addresses.join('\n');
    if (!memAddresses->document()->isEmpty() && !memAddresses->toPlainText().endsWith('\n'))
        text.prepend('\n');
    {
        // One insertion, and the count once afterwards: the memo may be given a million lines.
        const QSignalBlocker blocker(memAddresses);
        QTextCursor cursor(memAddresses->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    UpdateCountSentence();
    UpdateEmptyHelp();
}

void TfraEmailsAdd::PasteAddresses()
{
    memAddresses->setFocus();
    PasteAddressesFromClipboard(*memAddresses, false);
}

void TfraEmailsAdd::LoadFromFile()
{
    QStringList lines;
    if (ImportAddressesFromFile(QApplication::activeWindow(), lines, false))
        AppendAddresses(lines);
}

void TfraEmailsAdd::UpdateEmptyHelp()
{
    pnlEmpty->setVisible(memAddresses->document()->isEmpty());
}

void TfraEmailsAdd::UpdateCountSentence()
{
    const int count = LineCount(*memAddresses);
    Label1->setText(count == 1   ? QStringLiteral("How should this address be processed?")
                    : count == 0 ? QStringLiteral("How should these addresses be processed?")
                                 : Format("How should these %s addresses be processed?", FormatThousands(count)));
}

void TfraEmailsAdd::ActionChanged()
{
    const QScopedValueRollback changing(m_inActionChange, true);
    const AddressAction action = Action();
    lblGroup->setText(action == AddressAction::Undeliverable ? "&Type:" : "&Group:");
    lblGroup->setBuddy(action == AddressAction::Undeliverable ? static_cast<QWidget*>(cmbBounceType) : cmbGroup);
    if (action != AddressAction::Undeliverable) {
        const bool adding = action == AddressAction::Add;
        InitGroupTreeCombo(*cmbGroup, !adding, true);
        cmbGroup->SetTextSilently(adding ? GetDefaultGroup() : GetDefaultRemoveGroups());
        if (m_categoriesAvailable) {
            const bool eudora = Instance<TEmailSoftwareSetting>().Kind() == EmailSoftwareKind::Eudora;
            const QString entry = eudora ? kEudoraGroupNames : kOutlookCategories;
            TVtjvCheckTreeView& tree = *cmbGroup->Tree();
            TVtjvTreeNode* node = tree.AddNode(nullptr, entry);
            node->setIcon(0, PictureIcon(eudora ? 172 : 179));
            tree.insertTopLevelItem(0, tree.takeTopLevelItem(tree.indexOfTopLevelItem(node)));
            if (adding)
                cmbGroup->SetTextSilently(entry);
        }
    }
    UpdateAckOptions();
}

void TfraEmailsAdd::GroupChanged()
{
    if (m_inActionChange)
        return;
    const QString text = cmbGroup->Text();
    if (!IsCategoriesEntry(text.trimmed()))
        for (const char* entry : {kOutlookCategories, kEudoraGroupNames})
            if (text.contains(QLatin1String(entry), Qt::CaseInsensitive)) {
                cmbGroup->SetTextSilently(entry);
                break;
            }
    UpdateAckOptions();
}

void TfraEmailsAdd::UpdateAckOptions()
{
    const int code = static_cast<int>(kActionCodes[int(Action())]);
    const QString group = IsCategoriesEntry(cmbGroup->Text().trimmed()) ? QString() : cmbGroup->Text().trimmed();
    const AckOptionBoxes boxes = UpdateAckOptionCheckBoxes(code, group);
    chkSendAcknowledgement->setEnabled(boxes.AcknowledgeEnabled);
    chkSendDoubleOptIn->setEnabled(boxes.ConfirmEnabled);
    chkSendDoubleOptIn->setText(boxes.ConfirmCaption);
    lblOptions->setEnabled(boxes.LabelEnabled);
}

bool TfraEmailsAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memAddresses && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        PasteAddresses();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool TfraEmailsAdd::Process()
{
    const AddressAction action = Action();
    Instance<TProgramSettings>().DefaultActionInProcessAddresses = int(action);
    SaveAckOptionCheckBoxes(chkSendAcknowledgement->isEnabled(), chkSendAcknowledgement->isChecked(),
                            chkSendDoubleOptIn->isEnabled(), chkSendDoubleOptIn->isChecked());

    QString group = cmbGroup->Text().trimmed();
    const bool categoryMode = IsCategoriesEntry(group);
    if (memAddresses->document()->isEmpty()) {
        ShowInformation("You have not specified any addresses.");
        return false;
    }
    if (action == AddressAction::Add && !categoryMode) {
        if (!CheckGroupSupported_GroupsCombo(group, false, true, false))
            return false;
        cmbGroup->SetTextSilently(group);
    }
    MainWindowChoices& choices = Instance<MainWindowChoices>();
    if (action == AddressAction::Add)
        choices.LastAddGroup = group;
    else if (action == AddressAction::Remove)
        choices.LastRemoveGroups = group;

    ImportFileArguments arguments{
        .List = memAddresses->toPlainText().split('\n'),
        .Action = kActionCodes[int(action)],
        .Group = categoryMode ? QString() : group,
        .ChangeReason = EncodeChangeReason(ChangeReason::ManualAddition),
        .SummaryMode = Instance<TProgramSettings>().AlwaysShowProcessingFailures ? ImportSummaryMode::OnFailures
                                                                                 : ImportSummaryMode::None,
        .SendAcknowledgement = chkSendAcknowledgement->isEnabled() && chkSendAcknowledgement->isChecked(),
        .DoubleOptIn = chkSendDoubleOptIn->isEnabled() && chkSendDoubleOptIn->isChecked(),
        .ProgressCaption = "Processing Addresses",
        .ShowProgress = true,
        .AddressList = Keys.isEmpty() ? nullptr : &Keys,
        .DetailList = Details.isEmpty() ? nullptr : &Details,
        .GroupList = Categories.isEmpty() ? nullptr : &Categories,
        .Bounce = BounceKind(qBound(0, cmbBounceType->currentIndex(), 2)),
    };
    const int result = ImportFile(arguments);
    if (result >= 0)
        memAddresses->clear();
    SaveDatabase(true);
    return result >= 0;
}
