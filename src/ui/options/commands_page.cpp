#include "ui/options/commands_page.h"

#include "foundation/entry_list_rules.h"
#include "foundation/mail_processing_options.h"
#include "platform/program_state.h"
#include "ui/controls/control_setup.h"
#include "ui/controls/edit_entries_dialog.h"
#include "ui/controls/link_label.h"
#include "ui/options/page_controls.h"
#include "ui/options/remote_admin_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr char kEntriesNote[] = "Note: Add each word on a new line";

TMailingListCommandOptions& Commands()
{
    return Instance<TMailingListCommandOptions>();
}

QLineEdit* DisplayEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

OptionsCommandsPage::OptionsCommandsPage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::Commands), grpSynonyms(new QGroupBox("Commands", this)),
      edtShowSubSyns(DisplayEdit(grpSynonyms, "edtShowSubSyns")),
      btnsubsynonyms(new QPushButton("&Edit...", grpSynonyms)),
      edtShowUnsubSyns(DisplayEdit(grpSynonyms, "edtShowUnsubSyns")),
      btnunsubsynonyms(new QPushButton("E&dit...", grpSynonyms)),
      edtShowModSyns(DisplayEdit(grpSynonyms, "edtShowModSyns")),
      btnModifySyns(new QPushButton("Ed&it...", grpSynonyms)),
      lnkIgnoreWords(new TLinkLabel("Edit Ignore Words...", grpSynonyms)),
      edtSubscribeAddress(new QLineEdit(grpSynonyms)), edtUnsubscribeAddress(new QLineEdit(grpSynonyms)),
      grpInformation(new QGroupBox("Information Commands", this)),
      chkAllowSubscribeInfo(
          new QCheckBox("Allow \"&SubscribeInfo\" command to return membership details", grpInformation)),
      chkAllowGroupInfo(new QCheckBox("Allow \"&GroupInfo\" command to return group details", grpInformation)),
      btnRemoteAdmin(new QPushButton("&Remote Admin Commands...", this))
{
    grpSynonyms->setObjectName("grpSynonyms");
    btnsubsynonyms->setObjectName("btnsubsynonyms");
    btnunsubsynonyms->setObjectName("btnunsubsynonyms");
    btnModifySyns->setObjectName("btnModifySyns");
    lnkIgnoreWords->setObjectName("lnkIgnoreWords");
    edtSubscribeAddress->setObjectName("edtSubscribeAddress");
    edtUnsubscribeAddress->setObjectName("edtUnsubscribeAddress");
    grpInformation->setObjectName("grpInformation");
    chkAllowSubscribeInfo->setObjectName("chkAllowSubscribeInfo");
    chkAllowGroupInfo->setObjectName("chkAllowGroupInfo");
    btnRemoteAdmin->setObjectName("btnRemoteAdmin");

    auto* synonyms = new QGridLayout(grpSynonyms);
    int row = 0;
    const auto addCommand = [&](const QString& heading, QLineEdit* words, QPushButton* edit, QLineEdit* address) {
        auto* label = new QLabel(heading, grpSynonyms);
        label->setBuddy(words);
        synonyms->addWidget(label, row++, 0, 1, 3);
        synonyms->addWidget(words, row, 0, 1, 2);
        synonyms->addWidget(edit, row++, 2);
        if (address) {
            auto* sentTo = new QLabel("Or any message sent to:", grpSynonyms);
            sentTo->setBuddy(address);
            synonyms->addWidget(sentTo, row, 0);
            synonyms->addWidget(address, row++, 1, 1, 2);
        }
    };
    addCommand("Words that subscribe an address to the mailing list:", edtShowSubSyns, btnsubsynonyms,
               edtSubscribeAddress);
    addCommand("Words that unsubscribe an address from the mailing list:", edtShowUnsubSyns, btnunsubsynonyms,
               edtUnsubscribeAddress);
    addCommand("Words that update an address in the mailing list:", edtShowModSyns, btnModifySyns, nullptr);
    synonyms->addWidget(lnkIgnoreWords, row, 0, 1, 3, Qt::AlignLeft);
    synonyms->setColumnStretch(1, 1);

    auto* information = new QVBoxLayout(grpInformation);
    information->addWidget(chkAllowSubscribeInfo);
    information->addWidget(chkAllowGroupInfo);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnRemoteAdmin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpSynonyms);
    layout->addWidget(grpInformation);
    layout->addLayout(buttons);
    layout->addStretch(1);
    SetTabChain({btnsubsynonyms, edtSubscribeAddress, btnunsubsynonyms, edtUnsubscribeAddress, btnModifySyns,
                 lnkIgnoreWords, chkAllowSubscribeInfo, chkAllowGroupInfo, btnRemoteAdmin});

    TMailingListCommandOptions& commands = Commands();
    Bindings().Bind(edtSubscribeAddress, commands.AddAddress);
    Bindings().Bind(edtUnsubscribeAddress, commands.RemoveAddress);
    Bindings().Bind(chkAllowSubscribeInfo, commands.AllowSubInfo);
    Bindings().Bind(chkAllowGroupInfo, commands.AllowGroupInfo);

    using namespace EntryOption;
    connect(btnsubsynonyms, &QPushButton::clicked, this, [this] {
        EditList({OptionsList::SubscribeSynonyms, edtShowSubSyns, "Edit Subscribe Synonyms", UpperCase | NoBlanks,
                  "Specify the words that add an address to the mailing list:"});
    });
    connect(btnunsubsynonyms, &QPushButton::clicked, this, [this] {
        EditList({OptionsList::UnsubscribeSynonyms, edtShowUnsubSyns, "Edit Unsubscribe Synonyms", UpperCase | NoBlanks,
                  "Specify the words that remove an address from the mailing list:"});
    });
    connect(btnModifySyns, &QPushButton::clicked, this, [this] {
        EditList({OptionsList::ModifySynonyms, edtShowModSyns, "Edit Modify Synonyms", UpperCase,
                  "Specify the words that update an address in the mailing list:"});
    });
    connect(lnkIgnoreWords, &TLinkLabel::Clicked, this, [this] {
        EditList({OptionsList::IgnoreWords, nullptr, "Edit Ignore Words", LowerCase,
                  "Specify any words to ignore when processing mailing list commands (e.g. Please or Now):"});
    });
    connect(btnRemoteAdmin, &QPushButton::clicked, this, [this] { ShowRemoteAdminSettings(Context().Window()); });
    PadPageButtons(*this);
}

void OptionsCommandsPage::Load()
{
    TMailingListCommandOptions& commands = Commands();
    Context().WorkingList(OptionsList::SubscribeSynonyms) = commands.SubscribeWords.Entries();
    Context().WorkingList(OptionsList::UnsubscribeSynonyms) = commands.UnsubscribeWords.Entries();
    Context().WorkingList(OptionsList::ModifySynonyms) = commands.ModifyWords.Entries();
    Context().WorkingList(OptionsList::IgnoreWords) = commands.IgnoreWords.Entries();
    OptionsPage::Load();
    ShowSynonymTexts(false);
}

void OptionsCommandsPage::ShowSynonymTexts(bool onlyEmpty)
{
    const auto show = [this, onlyEmpty](QLineEdit* edit, OptionsList list) {
        if (!onlyEmpty || edit->text().isEmpty())
            edit->setText(Context().WorkingList(list).join(','));
    };
    show(edtShowSubSyns, OptionsList::SubscribeSynonyms);
    show(edtShowUnsubSyns, OptionsList::UnsubscribeSynonyms);
    show(edtShowModSyns, OptionsList::ModifySynonyms);
}

void OptionsCommandsPage::EditList(const ListEdit& edit)
{
    if (edit.Display)
        edit.Display->clear();
    PromptToEditEntries(Context().Window(), edit.Caption, edit.Options, Context().WorkingList(edit.List), kEntriesNote,
                        edit.Heading);
    ShowSynonymTexts(true);
}

void OptionsCommandsPage::WriteBack(OptionsWriteBack piece)
{
    if (piece != OptionsWriteBack::Commands)
        return;
    TMailingListCommandOptions& commands = Commands();
    commands.SubscribeWords.SetEntries(Context().WorkingList(OptionsList::SubscribeSynonyms));
    commands.UnsubscribeWords.SetEntries(Context().WorkingList(OptionsList::UnsubscribeSynonyms));
    commands.ModifyWords.SetEntries(Context().WorkingList(OptionsList::ModifySynonyms));
    commands.IgnoreWords.SetEntries(Context().WorkingList(OptionsList::IgnoreWords));
    OptionsPage::WriteBack(piece);
}

QList<QWidget*> OptionsCommandsPage::WidthFollowers() const
{
    return {grpSynonyms, grpInformation};
}

std::unique_ptr<OptionsPage> MakeCommandsPage(OptionsDialogContext& context)
{
    return std::make_unique<OptionsCommandsPage>(context);
}
