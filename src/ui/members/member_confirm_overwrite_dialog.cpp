#include "ui/members/member_confirm_overwrite_dialog.h"

#include "exchange/member_export.h"
#include "foundation/hourglass.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "platform/program_state.h"
#include "ui/controls/editor_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

/// Shows a page and nothing else: no picture, style sheet or link of the page is ever fetched or followed.
class ContactCardView : public QTextBrowser {
public:
    explicit ContactCardView(QWidget* parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QPushButton* ResultButton(QDialog& dialog, const QString& name, const QString& caption, const QString& hint, int result)
{
    auto* button = new QPushButton(caption, &dialog);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, result] { dialog.done(result); });
    return button;
}

}  // namespace

TdlgMemberConfirmOverwrite::TdlgMemberConfirmOverwrite(QWidget* owner)
    : QDialog(owner), lblHeading(new QLabel(this)), webContact(new ContactCardView(this)),
      lblQuestion(new QLabel(QStringLiteral("What do you want to do?"), this)),
      btnAddAnyway(ResultButton(*this, QStringLiteral("btnAddAnyway"),
                                QStringLiteral("&Add new contact anyway (as a duplicate)"),
                                QStringLiteral("The current contact will be added as a new member (without affecting "
                                               "the existing member)"),
                                kOverwriteAddDuplicate)),
      btnMerge(ResultButton(*this, QStringLiteral("btnMerge"), QStringLiteral("&Merge details with this contact"),
                            QStringLiteral("Where you have not specified details for this contact they will be copied "
                                           "from the existing contact.  History and group memberhship from both "
                                           "members will be combined"),
                            kOverwriteMerge)),
      btnReplace(ResultButton(*this, QStringLiteral("btnReplace"),
                              QStringLiteral("&Replace this contact with my new one"),
                              QStringLiteral("All details of the existing contact will be removed and the specified "
                                             "details used"),
                              kOverwriteReplace)),
      btnCancel(ResultButton(*this, QStringLiteral("btnCancel"), QStringLiteral("Cancel"), {}, kOverwriteCancel))
{
    setObjectName(QStringLiteral("dlgMemberConfirmOverwrite"));
    setWindowTitle(QStringLiteral("Confirm Contact Overwrite"));
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = lblHeading->font();
    bold.setBold(true);
    lblHeading->setFont(bold);
    lblHeading->setWordWrap(true);
    webContact->setObjectName(QStringLiteral("webContact"));
    webContact->setMinimumHeight(fontMetrics().lineSpacing() * 12);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));

    // The first button is there only while members may share an address.
    const bool duplicatesAllowed = Instance<TDatabaseSettings>().AllowDuplicateEmailAddresses;
    btnAddAnyway->setVisible(duplicatesAllowed);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(lblQuestion);
    if (duplicatesAllowed)
        buttons->addWidget(btnAddAnyway);
    buttons->addWidget(btnMerge);
    buttons->addWidget(btnReplace);
    buttons->addWidget(btnCancel);
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(buttons);
    centred->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(webContact, 1);
    layout->addLayout(centred);
    QWidget* previous = webContact;
    for (QWidget* next : {static_cast<QWidget*>(btnAddAnyway), static_cast<QWidget*>(btnMerge),
                          static_cast<QWidget*>(btnReplace), static_cast<QWidget*>(btnCancel)}) {
        setTabOrder(previous, next);
        previous = next;
    }
    const int width = fontMetrics().averageCharWidth();
    resize(width * 76, fontMetrics().lineSpacing() * 36);
}

void TdlgMemberConfirmOverwrite::SetHeading(const QString& heading)
{
    lblHeading->setText(heading);
}

bool TdlgMemberConfirmOverwrite::LoadContactCard()
{
    const auto hourglass = ShowHourglass();
    webContact->clear();
    try {
        webContact->setHtml(GetCurrentMemberCardHtml());
        m_loaded = true;
        return true;
    } catch (const std::exception& error) {
        ShowError("An error was encountered loading your contact: " + QString::fromUtf8(error.what()));
        return false;
    }
}

void TdlgMemberConfirmOverwrite::showEvent(QShowEvent* event)
{
    if (!m_loaded)
        LoadContactCard();
    QDialog::showEvent(event);
    (btnAddAnyway->isVisible() ? btnAddAnyway : btnMerge)->setFocus();
}

int ShowMemberConfirmOverwrite(QWidget* owner, const QString& heading)
{
    TdlgMemberConfirmOverwrite dialog(owner ? owner : DialogOwner());
    dialog.SetHeading(heading);
    const int result = dialog.exec();
    // Escape and the title bar's close button reject the dialog: that is Cancel.
    return result == QDialog::Rejected ? kOverwriteCancel : result;
}
