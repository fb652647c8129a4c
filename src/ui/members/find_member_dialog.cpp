/*
 * Collects up to four pairs of field and text, then either locates one member or starts a search
 * in the main window. The constructor fills the four field lists from one set of labels, restores
 * the choices kept from the last use and calls TextChanged to set the buttons. Find sends all four
 * rows and closes the dialog only on success, while FindAll uses the first row alone. Both call
 * Remember first and end with their own result code, which PromptToFindMember turns into 1 or 2.
 */
#include "ui/members/find_member_dialog.h"

#include "app/program_start.h"
#include "database/member_field_catalogue.h"
#include "platform/program_state.h"
#include "requests/find_member.h"
#include "ui/controls/editor_dialog_parts.h"
#include "ui/controls/icons.h"
#include "ui/controls/link_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// The choices that the dialog keeps while the program runs.
struct FindMemberChoices {
    // A position in the first field list, not a field name; -1 means that nothing has been
    // remembered yet.
    int FieldIndex = -1;
    bool PartialMatches = false;
};

constexpr unsigned kFindFieldOptions = CounterFields | DateFields | YesNoFields | CustomFieldNames;

// Clears the list first, so filling it again adds no duplicates. A label with a negative image
// index is still listed, with an empty icon. Qt makes the first item added to an empty list
// current, so that one is selected until SelectField finds another.
void FillFieldCombo(QComboBox& combo, const QStringList& fields)
{
    combo.clear();
    for (const QString& label : fields) {
        const int image = GetFieldImageIndex(label);
        combo.addItem(image >= 0 ? PictureIcon(image) : QIcon(), label);
    }
    combo.setMaxVisibleItems(24);
}

// Compares field names, not the labels on show, by converting each item's text. When no item
// matches, the current selection stays as it was.
void SelectField(QComboBox& combo, const QString& fieldName)
{
    for (int i = 0; i < combo.count(); ++i)
        if (DisplayNameToFieldName(combo.itemText(i)) == fieldName) {
            combo.setCurrentIndex(i);
            return;
        }
}

}  // namespace

// Rows two to four are children of pnlMore, so hiding that panel hides them together. Members are
// initialised in the order of their declaration, so pnlMore has to stay declared ahead of the
// controls that take it as parent.
TdlgFindRecord::TdlgFindRecord(QWidget* owner)
    : QDialog(owner), cmbField1(new QComboBox(this)), edtField1(new QLineEdit(this)),
      lnkMore(new TLinkLabel(QStringLiteral("More"), this)), pnlMore(new QWidget(this)),
      cmbField2(new QComboBox(pnlMore)), edtField2(new QLineEdit(pnlMore)), cmbField3(new QComboBox(pnlMore)),
      edtField3(new QLineEdit(pnlMore)), cmbField4(new QComboBox(pnlMore)), edtField4(new QLineEdit(pnlMore)),
      chkAllowPartialMatches(new QCheckBox(QStringLiteral("Allow &partial matches"), this)),
      btnFind(new QPushButton(QStringLiteral("&Find"), this)),
      btnFindAll(new QPushButton(QStringLiteral("Find &All"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("dlgFindRecord"));
    setWindowTitle(QStringLiteral("Find Member"));
    const QList<QComboBox*> fields{cmbField1, cmbField2, cmbField3, cmbField4};
    const QList<QLineEdit*> texts{edtField1, edtField2, edtField3, edtField4};
    for (int i = 0; i < 4; ++i) {
        fields[i]->setObjectName(QStringLiteral("cmbField%1").arg(i + 1));
        texts[i]->setObjectName(QStringLiteral("edtField%1").arg(i + 1));
        // Sizes the lists for 18 characters and an icon instead of the longest label, which could
        // otherwise stretch the dialog.
        fields[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        fields[i]->setMinimumContentsLength(18);
    }
    lnkMore->setObjectName(QStringLiteral("lnkMore"));
    pnlMore->setObjectName(QStringLiteral("pnlMore"));
    chkAllowPartialMatches->setObjectName(QStringLiteral("chkAllowPartialMatches"));
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFindAll->setObjectName(QStringLiteral("btnFindAll"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnFind->setDefault(true);

    auto* heading = new QLabel(QStringLiteral("Search for Member"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* first = new QGridLayout;
    auto* is1 = new QLabel(QStringLiteral("&is"), this);
    is1->setBuddy(edtField1);
    // Keeps the first row's field list in line with those below the word "And".
    auto* place = new QLabel(QStringLiteral("And"), this);
    QSizePolicy kept = place->sizePolicy();
    // A hidden widget normally gives up its place in a layout; this keeps the column as wide as
    // the word.
    kept.setRetainSizeWhenHidden(true);
    place->setSizePolicy(kept);
    place->hide();
    first->addWidget(place, 0, 0);
    first->addWidget(cmbField1, 0, 1);
    first->addWidget(is1, 0, 2);
    first->addWidget(edtField1, 0, 3);
    first->setColumnStretch(3, 1);
    auto* more = new QGridLayout(pnlMore);
    more->setContentsMargins(0, 0, 0, 0);
    for (int i = 1; i < 4; ++i) {
        auto* andLabel = new QLabel(QStringLiteral("And"), pnlMore);
        auto* isLabel = new QLabel(QStringLiteral("is"), pnlMore);
        isLabel->setBuddy(texts[i]);
        more->addWidget(andLabel, i - 1, 0);
        more->addWidget(fields[i], i - 1, 1);
        more->addWidget(isLabel, i - 1, 2);
        more->addWidget(texts[i], i - 1, 3);
    }
    more->setColumnStretch(3, 1);
    // The hidden rows still count: TextChanged and Find read their texts, which are empty until
    // the user types there.
    pnlMore->hide();

    auto* options = new QHBoxLayout;
    options->addWidget(chkAllowPartialMatches);
    options->addStretch();
    options->addWidget(lnkMore);
    auto* buttons = new QDialogButtonBox(this);
    // Buttons with ActionRole do not make the button box accept, so the dialog stays open until
    // Find or FindAll calls done.
    buttons->addButton(btnFind, QDialogButtonBox::ActionRole);
    buttons->addButton(btnFindAll, QDialogButtonBox::ActionRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so it grows when ShowMore reveals the panel; the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading);
    layout->addLayout(first);
    layout->addWidget(pnlMore);
    layout->addLayout(options);
    layout->addWidget(buttons);

    QWidget* previous = cmbField1;
    for (QWidget* next : QList<QWidget*>{edtField1, cmbField2, edtField2, cmbField3, edtField3, cmbField4, edtField4,
                                         chkAllowPartialMatches, btnFind, btnFindAll, btnCancel}) {
        setTabOrder(previous, next);
        previous = next;
    }

    QStringList labels;
    FillMemberFieldList(labels, kFindFieldOptions);
    for (QComboBox* combo : fields)
        FillFieldCombo(*combo, labels);
    const FindMemberChoices& remembered = Instance<FindMemberChoices>();
    // A remembered position is used only if it fits the list just filled. With 5 items, 4 is
    // taken, while 5 or -1 falls back to the Email field.
    if (remembered.FieldIndex >= 0 && remembered.FieldIndex < cmbField1->count())
        cmbField1->setCurrentIndex(remembered.FieldIndex);
    else
        SelectField(*cmbField1, QStringLiteral("Email"));
    SelectField(*cmbField2, QStringLiteral("Index"));
    SelectField(*cmbField3, QStringLiteral("FullName"));
    SelectField(*cmbField4, QStringLiteral("Company"));
    chkAllowPartialMatches->setChecked(remembered.PartialMatches);
    edtField1->setFocus();

    for (QLineEdit* text : texts)
        connect(text, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(lnkMore, &TLinkLabel::Clicked, this, [this] { ShowMore(); });
    connect(btnFind, &QPushButton::clicked, this, [this] { Find(); });
    connect(btnFindAll, &QPushButton::clicked, this, [this] { FindAll(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signals fire only on later edits, so this call disables both search buttons while all
    // the texts are empty.
    TextChanged();
}

// Text in the first row alone enables both buttons. Text in any other row leaves only Find
// enabled, because FindAll would ignore that row. The texts are not trimmed, so a single space
// counts as text.
void TdlgFindRecord::TextChanged()
{
    const bool others = !edtField2->text().isEmpty() || !edtField3->text().isEmpty() || !edtField4->text().isEmpty();
    btnFind->setEnabled(!edtField1->text().isEmpty() || others);
    btnFindAll->setEnabled(!edtField1->text().isEmpty() && !others);
}

// Works one way: the link hides itself, and the extra rows stay visible until the dialog closes.
void TdlgFindRecord::ShowMore()
{
    pnlMore->show();
    lnkMore->hide();
    edtField2->setFocus();
}

// Runs before the search, so the choices are kept even when Find locates nobody. Only the first
// row's field and the check box are stored; the other rows start from their fixed fields each
// time.
void TdlgFindRecord::Remember()
{
    FindMemberChoices& remembered = Instance<FindMemberChoices>();
    remembered.FieldIndex = cmbField1->currentIndex();
    remembered.PartialMatches = chkAllowPartialMatches->isChecked();
}

void TdlgFindRecord::Find()
{
    Remember();
    // Exact is the opposite of the check box, whereas FindAll passes the box's state as it is.
    FindMemberRequest request{.Exact = !chkAllowPartialMatches->isChecked(), .SearchRemoved = true};
    const QList<QComboBox*> fields{cmbField1, cmbField2, cmbField3, cmbField4};
    const QList<QLineEdit*> texts{edtField1, edtField2, edtField3, edtField4};
    // Rows without text are added too, so Criteria has four entries, in row order, even when only
    // one was filled in.
    for (int i = 0; i < 4; ++i)
        request.Criteria.append({DisplayNameToFieldName(fields[i]->currentText()), texts[i]->text()});
    // On failure the dialog stays open with its entries, ready for another try.
    if (FindMember(request))
        done(kFound);
}

void TdlgFindRecord::FindAll()
{
    // The search gets the field's label as shown, not the converted field name that Find uses.
    Remember();
    Instance<MainWindowView>().SearchMailingList(cmbField1->currentText(), edtField1->text(),
                                                 chkAllowPartialMatches->isChecked(), false);
    done(kFindAll);
}

// The result codes 1001 and 1002 differ from Qt's own 0 and 1, so Cancel and Escape fall to the
// default and give 0.
int PromptToFindMember()
{
    TdlgFindRecord dialog(DialogOwner());
    switch (dialog.exec()) {
    case TdlgFindRecord::kFound: return 1;
    case TdlgFindRecord::kFindAll: return 2;
    default: return 0;
    }
}
