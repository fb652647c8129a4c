/*
 * Asks for the type, target, text and subject of a link, and builds the href from them. The target
 * field holds the address with its scheme: DetectType derives the type from it, and TypeChosen
 * rewrites its scheme when the user picks another type. On OK, accept checks the link through
 * GetLinkHref, and PromptForLink then reads the same fields again for its answer. The fields are
 * remembered in the settings file each time the dialog closes, and the next one starts with them.
 */
#include "ui/editor/insert_link_dialog.h"

#include "foundation/errors.h"
#include "foundation/ini_file.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

constexpr char kSection[] = "Link_Defaults";
// Shown in the text field while the link goes onto the selection. The done method compares against
// it, so that this caption is not remembered as a link text.
constexpr char kSelectedText[] = "Selected Text";
// Found in any letter case when a link is read, and written in this form when one is built.
constexpr char kSubjectMarker[] = "?Subject=";

/// By link type.
const char* const kSchemes[] = {"mailto:", "http://", "https://"};

}  // namespace

TdlgInsertLink::TdlgInsertLink(QWidget* owner)
    : QDialog(owner), edtLinkText(new QLineEdit(this)), cmbLinkType(new QComboBox(this)),
      edtLinkTo(new QLineEdit(this)), lblMailToSubject(new QLabel("Email &Subject:", this)),
      edtMailToSubject(new QLineEdit(this))
{
    setObjectName("dlgInsertLink");
    setWindowTitle("Insert Link");
    edtLinkText->setObjectName("edtLinkText");
    cmbLinkType->setObjectName("cmbLinkType");
    cmbLinkType->addItems({"Email Link (mailto:)", "Web Link (http:)", "Secure Web Link (https:)"});
    edtLinkTo->setObjectName("edtLinkTo");
    edtLinkTo->setMinimumWidth(300);
    lblMailToSubject->setObjectName("lblMailToSubject");
    lblMailToSubject->setBuddy(edtMailToSubject);
    edtMailToSubject->setObjectName("edtMailToSubject");

    auto* textLabel = new QLabel("Link &Text:", this);
    textLabel->setBuddy(edtLinkText);
    auto* typeLabel = new QLabel("Link T&ype:", this);
    typeLabel->setBuddy(cmbLinkType);
    auto* toLabel = new QLabel("&Link To:", this);
    toLabel->setBuddy(edtLinkTo);
    auto* form = new QFormLayout;
    form->addRow(textLabel, edtLinkText);
    form->addRow(typeLabel, cmbLinkType);
    form->addRow(toLabel, edtLinkTo);
    form->addRow(lblMailToSubject, edtMailToSubject);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The constructor fills the fields first and derives the type from the target afterwards. An
    // existing link set later with SetLinkTarget replaces the remembered target.
    try {
        const IniFile ini(GetSettingsIniFileName());
        edtLinkText->setText(ini.ReadString(kSection, "LinkText"));
        edtLinkTo->setText(ini.ReadString(kSection, "LinkTo"));
        edtMailToSubject->setText(ini.ReadString(kSection, "MailToSubject", "Unsubscribe"));
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the dialog starts empty.
    }
    DetectType();
    // Only the user's choice of a type rebuilds the target.
    connect(cmbLinkType, &QComboBox::activated, this, &TdlgInsertLink::TypeChosen);
}

// Disabling the field does more than lock it: GetLinkText takes a disabled field as the sign that
// the selection supplies the text.
void TdlgInsertLink::UseSelectedText()
{
    edtLinkText->setText(kSelectedText);
    edtLinkText->setEnabled(false);
}

// Splits the address at the subject marker. A link ending in "?subject=Hello%20there" puts "Hello
// there" into the subject field and the part before the marker into the target field.
void TdlgInsertLink::SetLinkTarget(const QString& href)
{
    const qsizetype marker = href.indexOf(QLatin1String(kSubjectMarker), 0, Qt::CaseInsensitive);
    if (marker >= 0) {
        edtMailToSubject->setText(href.mid(marker + qsizetype(qstrlen(kSubjectMarker))).replace("%20", " "));
        edtLinkTo->setText(href.left(marker));
    } else {
        edtLinkTo->setText(href);
    }
    DetectType();
}

// The row numbers are those of LinkType and kSchemes, so the three orders must stay alike.
// Anything other than rows 0 and 2, including no selection, counts as a web link.
LinkType TdlgInsertLink::GetLinkType() const
{
    switch (cmbLinkType->currentIndex()) {
    case 0: return LinkType::Email;
    case 2: return LinkType::SecureWeb;
    default: return LinkType::Web;
    }
}

// Uses the "@" to tell the types apart: a web link must not contain one and an e-mail link must.
// An empty e-mail address is no error and comes back empty.
QString TdlgInsertLink::GetLinkAddress(bool raiseErrors) const
{
    const QString address = TargetWithoutScheme();
    if (GetLinkType() != LinkType::Email && address.contains(u'@')) {
        if (raiseErrors)
            throw EError("You have specified an email address for your web link");
        return {};
    }
    if (GetLinkType() == LinkType::Email && !address.isEmpty() && !address.contains(u'@')) {
        if (raiseErrors)
            throw EError("You have not specified a valid email address");
        return {};
    }
    return address;
}

QString TdlgInsertLink::GetLinkHref() const
{
    const QString address = GetLinkAddress(true);
    if (address.isEmpty())
        return {};
    // A web link is given back as typed, so its scheme comes from the field and not from the type
    // list.
    const QString target = edtLinkTo->text().trimmed();
    if (GetLinkType() != LinkType::Email)
        return target;
    // An address typed without "mailto:" would make a link to a page of that name.
    QString href = target.startsWith(u"mailto:", Qt::CaseInsensitive) ? target : "mailto:" + address;
    const QString subject = edtMailToSubject->text();
    if (!subject.isEmpty())
        href += QLatin1String(kSubjectMarker) + QString(subject).replace(u' ', QLatin1String("%20"));
    return href;
}

QString TdlgInsertLink::GetLinkText() const
{
    if (!edtLinkText->isEnabled())
        return {};
    if (!edtLinkText->text().isEmpty())
        return edtLinkText->text();
    // With no text typed, the target itself is shown, for an e-mail link without "mailto:", whose
    // length is the 7 skipped below.
    const QString target = edtLinkTo->text().trimmed();
    if (GetLinkType() != LinkType::Email)
        return target;
    const qsizetype scheme = target.indexOf(u"mailto:", 0, Qt::CaseInsensitive);
    return scheme < 0 ? target : target.mid(scheme + 7);
}

QString TdlgInsertLink::TargetWithoutScheme() const
{
    const QString target = edtLinkTo->text().trimmed();
    for (const char* scheme : kSchemes)
        if (target.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return target.mid(qsizetype(qstrlen(scheme)));
    const qsizetype slashes = target.indexOf(u"//");
    return slashes < 0 ? target : target.mid(slashes + 2);
}

void TdlgInsertLink::DetectType()
{
    const QString target = edtLinkTo->text();
    if (target.contains(u"https://", Qt::CaseInsensitive))
        cmbLinkType->setCurrentIndex(int(LinkType::SecureWeb));
    else if (target.contains(u"mailto:", Qt::CaseInsensitive))
        cmbLinkType->setCurrentIndex(int(LinkType::Email));
    else
        cmbLinkType->setCurrentIndex(int(LinkType::Web));
    UpdateSubject();
}

void TdlgInsertLink::TypeChosen()
{
    // The address goes along as it is, so that switching back restores the link; OK tells what does not suit.
    edtLinkTo->setText(QLatin1String(kSchemes[int(GetLinkType())]) + TargetWithoutScheme());
    UpdateSubject();
}

// The subject is only disabled and not cleared, so it is there again when the user returns to an
// e-mail link.
void TdlgInsertLink::UpdateSubject()
{
    const bool email = GetLinkType() == LinkType::Email;
    lblMailToSubject->setEnabled(email);
    edtMailToSubject->setEnabled(email);
}

// An unsuitable address shows its message and leaves the dialog open for correction. An empty one
// closes it as Cancel would, so the caller gets no link.
void TdlgInsertLink::accept()
{
    QString href;
    try {
        href = GetLinkHref();
    } catch (const EError& error) {
        ShowError(error.Message());
        return;
    }
    if (href.isEmpty())
        QDialog::reject();
    else
        QDialog::accept();
}

// Both QDialog::accept and QDialog::reject end here, so the fields are saved on Cancel too.
// Writing stays inside the try block so that a failure cannot keep the dialog from closing.
void TdlgInsertLink::done(int result)
{
    try {
        IniFile ini(GetSettingsIniFileName());
        if (edtLinkText->text() != QLatin1String(kSelectedText))
            ini.WriteString(kSection, "LinkText", edtLinkText->text());
        ini.WriteString(kSection, "LinkTo", edtLinkTo->text());
        ini.WriteString(kSection, "MailToSubject", edtMailToSubject->text());
        ini.UpdateFile();
    } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch): the fields are only remembered.
    }
    QDialog::done(result);
}

bool PromptForLink(QWidget* owner, LinkRequest& request)
{
    TdlgInsertLink dialog(owner);
    if (request.UseSelectedText)
        dialog.UseSelectedText();
    if (!request.ExistingHref.isEmpty())
        dialog.SetLinkTarget(request.ExistingHref);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // This can throw for an unsuitable address, but accept has already passed the same fields
    // through it. The dialog object still exists after exec, so its fields can be read.
    request.Href = dialog.GetLinkHref();
    request.Text = dialog.GetLinkText();
    return !request.Href.isEmpty();
}
