/*
 * Lets the user correct a failed request and submit it again, working through the errors one after
 * another. Data runs from the errors cursor into m_error, from there into the controls, and back
 * through Request() into ReprocessCurrentError. The chosen action drives the rest: it decides
 * which fields are seen, which addresses are suggested and which acknowledgement options are open.
 * After a submission, a deletion or a step, LoadCurrentError fills the controls from the row the
 * cursor is on then, and the dialog closes when there is none.
 */
#include "ui/history/reprocess_dialog.h"

#include "database/data_module.h"
#include "database/failure_codes.h"
#include "database/tables.h"
#include "foundation/email_address.h"
#include "foundation/prompts.h"
#include "foundation/settings/failure_types.h"
#include "members/address_check.h"
#include "members/processing_error_log.h"
#include "requests/automated_messages.h"
#include "ui/controls/data_grid.h"
#include "ui/controls/grid_helpers.h"
#include "ui/controls/group_picker.h"
#include "ui/controls/group_tree_combo.h"
#include "ui/controls/icons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TdlgReprocess::TdlgReprocess(QWidget* owner)
    : QDialog(owner), lblDate(new QLabel(this)), lblError(new QLabel(this)), memDetails(new QPlainTextEdit(this)),
      cmbAction(new QComboBox(this)), lblEmail(new QLabel("&E-mail:", this)), cmbEmail(new QComboBox(this)),
      lblGroup(new QLabel("&Group:", this)), cmbGroup(new TVtjvCheckTreeViewComboBox(this)),
      cmbNewEmail(new QComboBox(this)), chkIgnoreRules(new QCheckBox("Ignore my e-mail address blocking rules", this)),
      chkSendAcknowledgement(new QCheckBox("Send acknowledgement message", this)),
      chkSendDoubleOptIn(new QCheckBox("Require contacts to confirm via email", this)),
      btnok(new QPushButton("Reprocess", this)), btnCancel(new QPushButton("Cancel", this)),
      btnPrior(new QPushButton("&Previous", this)), btnNext(new QPushButton("&Next", this)),
      btnDelete(new QPushButton("&Delete", this))
{
    setObjectName("dlgReprocess");
    setWindowTitle("Reprocess Failure");
    const std::pair<QWidget*, const char*> names[] = {{lblDate, "lblDate"},
                                                      {lblError, "lblError"},
                                                      {memDetails, "memDetails"},
                                                      {cmbAction, "cmbAction"},
                                                      {lblEmail, "lblEmail"},
                                                      {cmbEmail, "cmbEmail"},
                                                      {lblGroup, "lblGroup"},
                                                      {cmbGroup, "cmbGroup"},
                                                      {cmbNewEmail, "cmbNewEmail"},
                                                      {chkIgnoreRules, "chkIgnoreRules"},
                                                      {chkSendAcknowledgement, "chkSendAcknowledgement"},
                                                      {chkSendDoubleOptIn, "chkSendDoubleOptIn"},
                                                      {btnok, "btnok"},
                                                      {btnCancel, "btnCancel"},
                                                      {btnPrior, "btnPrior"},
                                                      {btnNext, "btnNext"},
                                                      {btnDelete, "btnDelete"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);

    memDetails->setReadOnly(true);
    memDetails->setMaximumHeight(70);
    // The order of these three items is fixed: GetAction and SetErrorType translate between their
    // positions 0, 1 and 2 and the request kinds.
    cmbAction->addItem(ListIcon(ImageList::Toolbar16, 90), "Add to mailing list");
    cmbAction->addItem(ListIcon(ImageList::Toolbar16, 89), "Remove from mailing list");
    cmbAction->addItem(ListIcon(ImageList::Toolbar16, 24), "Update e-mail address");
    // Adding the first item to an empty combo box selects it. Clearing the selection makes
    // GetAction answer that nothing is chosen until a row or the user picks an action.
    cmbAction->setCurrentIndex(-1);
    cmbAction->setToolTip("What action do you want to perform on this address?\r\nADD: The member will be added to "
                          "the specified group\r\nREMOVE: The member will be removed from all/specified "
                          "group(s)\r\nUPDATE: The address of a member will be updated to a new address");
    cmbEmail->setEditable(true);
    cmbNewEmail->setEditable(true);
    cmbNewEmail->hide();
    chkIgnoreRules->setToolTip("Quorvane will reprocess this failure without checking the validity of the email "
                               "address and whether it triggers any of the email address blocking rules you have "
                               "specified");
    btnok->setDefault(true);
    btnok->setToolTip("Resubmit this entry");
    btnPrior->setToolTip("Show the previous error");
    btnNext->setToolTip("Show the next error");
    btnDelete->setToolTip("Delete this erroneous entry");

    auto* details = new QGroupBox("Failure Details", this);
    auto* detailForm = new QFormLayout(details);
    detailForm->addRow("Date:", lblDate);
    detailForm->addRow("Error:", lblError);
    detailForm->addRow("Details:", memDetails);

    auto* again = new QGroupBox("Reprocess Failure", this);
    auto* againForm = new QFormLayout(again);
    auto* actionLabel = new QLabel("&Action:", again);
    actionLabel->setBuddy(cmbAction);
    lblEmail->setBuddy(cmbEmail);
    lblGroup->setBuddy(cmbGroup);
    // The group and the new address share one form row, because only one of them is shown at a
    // time; cmbActionChange switches between them.
    auto* groupOrAddress = new QHBoxLayout;
    groupOrAddress->setContentsMargins(0, 0, 0, 0);
    groupOrAddress->addWidget(cmbGroup, 1);
    groupOrAddress->addWidget(cmbNewEmail, 1);
    againForm->addRow(actionLabel, cmbAction);
    againForm->addRow(lblEmail, cmbEmail);
    againForm->addRow(lblGroup, groupOrAddress);
    againForm->addRow(chkIgnoreRules);
    againForm->addRow(chkSendAcknowledgement);
    againForm->addRow(chkSendDoubleOptIn);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPrior);
    buttons->addWidget(btnNext);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(details);
    layout->addWidget(again, 1);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(cmbAction, &QComboBox::currentIndexChanged, this, [this] { cmbActionChange(); });
    // An entry without an address cannot be submitted: text that is empty or only spaces disables
    // the button. Filling the box from code passes through here too.
    connect(cmbEmail, &QComboBox::editTextChanged, this,
            [this](const QString& text) { btnok->setEnabled(!text.trimmed().isEmpty()); });
    connect(cmbGroup, &QComboBox::currentTextChanged, this, [this] { UpdateAckOptions(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrior, &QPushButton::clicked, this, [this] { Step(false); });
    connect(btnNext, &QPushButton::clicked, this, [this] { Step(true); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    setTabOrder(cmbAction, cmbEmail);
    setTabOrder(cmbEmail, cmbGroup);
    setTabOrder(cmbGroup, cmbNewEmail);
    setTabOrder(cmbNewEmail, chkIgnoreRules);
    // The index was cleared before the signal was connected, so the labels, group tree and options
    // are set up by this direct call.
    cmbActionChange();
}

// The remembered ticks are loaded here and not in LoadCurrentError, so stepping from row to row
// keeps what the user has ticked. The enabled states passed in are those left by the last
// UpdateAckOptions.
void TdlgReprocess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const AckOptionChecks checks =
        LoadAckOptionCheckBoxes(chkSendAcknowledgement->isEnabled(), chkSendDoubleOptIn->isEnabled());
    chkSendAcknowledgement->setChecked(checks.Acknowledge);
    chkSendDoubleOptIn->setChecked(checks.Confirm);
    if (!LoadCurrentError())
        reject();
}

int TdlgReprocess::GetAction() const
{
    switch (cmbAction->currentIndex()) {
    case 0: return RequestKind::Subscribe;
    case 1: return RequestKind::Unsubscribe;
    case 2: return RequestKind::Modify;
    default: return RequestKind::None;
    }
}

// An error type that maps to none of the three kinds leaves the current choice alone. A change of
// index runs cmbActionChange at once through the signal, before the caller goes on.
void TdlgReprocess::SetErrorType(int errorType)
{
    switch (ErrorTypeToRequestKind(errorType)) {
    case RequestKind::Unsubscribe: cmbAction->setCurrentIndex(1); break;
    case RequestKind::Subscribe: cmbAction->setCurrentIndex(0); break;
    case RequestKind::Modify: cmbAction->setCurrentIndex(2); break;
    default: break;
    }
}

QString TdlgReprocess::GetGroupText() const
{
    return cmbGroup->Text();
}

void TdlgReprocess::SetGroupText(const QString& text)
{
    cmbGroup->SetText(text);
}

// Fills the controls in an order that matters: the action first, then the addresses and
// suggestions that depend on it, then the group. An exception on the way counts as having no row,
// so callers only need to test the result.
bool TdlgReprocess::LoadCurrentError()
{
    try {
        // The leading :: picks the free function that reads the row; without it the method would
        // call itself.
        m_error = ::LoadCurrentError();
        if (!m_error)
            return false;
        if (m_errorGrid) {
            btnPrior->setEnabled(!IsFirstGridNode(*m_errorGrid));
            btnNext->setEnabled(!IsLastGridNode(*m_errorGrid));
        }
        const ErrorReprocessing& error = *m_error;
        lblDate->setText(error.ErrorDate.IsZero()
                             ? QString()
                             : QLocale().toString(error.ErrorDate.ToQDateTime(), QLocale::ShortFormat));
        // This comes before the addresses are filled in. Going from an update row to an add row,
        // cmbActionChange may copy the previous row's new address into the e-mail box, and the
        // lines below then overwrite it with this row's.
        SetErrorType(error.ErrorType);
        cmbEmail->clear();
        cmbEmail->setEditText(error.Email);
        cmbNewEmail->clear();
        cmbNewEmail->setEditText(error.NewEmail);
        const Table& errors = dmQV().tblErrors;
        const int failure = errors.Get(ProcessingError::FailureCode);
        lblError->setText(GetFailureCodeText(failure));
        memDetails->setPlainText(GetFailureDescription(failure, error.Email, errors.Get(ProcessingError::Group)));
        memDetails->moveCursor(QTextCursor::Start);
        QStringList suggestions;
        // 5 is a change of address. Only then does the second box get suggestions, made from the
        // new address; the list is emptied afterwards, so the old address's box ends up with just
        // its domain wildcard.
        if (GetAction() == 5) {
            SuggestEmailAddressCorrections(error.NewEmail, suggestions, false);
            if (!error.NewEmail.trimmed().isEmpty())
                suggestions << DomainWildcard(error.NewEmail);
            cmbNewEmail->addItems(suggestions);
            // Adding items to an empty editable combo box selects the first one and replaces the
            // text, so the row's own address is put back. The same goes for the e-mail box below.
            cmbNewEmail->setEditText(error.NewEmail);
            suggestions.clear();
        } else {
            SuggestEmailAddressCorrections(error.Email, suggestions, false);
        }
        // The wildcard for the whole domain is offered for removals and updates but not for
        // additions, where 1 stands for adding to a group.
        if (GetAction() != 1 && !error.Email.trimmed().isEmpty())
            suggestions << DomainWildcard(error.Email);
        suggestions.removeDuplicates();
        cmbEmail->addItems(suggestions);
        cmbEmail->setEditText(error.Email);
        // Called directly because the index signal stays silent when the new row has the same
        // action as the last. It has to precede SetGroupText: it sets up the group tree again and
        // puts back the text it found there, which is still the previous row's.
        cmbActionChange();
        SetGroupText(error.Group);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Switches the form between the group layout for adding and removing and the two-address layout
// for updating. It runs on a change of action and once for each loaded row, so it must do no harm
// when repeated with the same action.
void TdlgReprocess::cmbActionChange()
{
    const int action = GetAction();
    const bool update = action == 5;
    cmbGroup->setVisible(!update);
    cmbNewEmail->setVisible(update);
    // The label's shortcut key has to lead to the box that is visible, so the buddy changes
    // together with the caption.
    lblGroup->setBuddy(update ? static_cast<QWidget*>(cmbNewEmail) : cmbGroup);
    if (update) {
        lblGroup->setText("&New E-mail Address:");
        lblEmail->setText("&Old E-mail Address:");
    } else {
        if (lblEmail->text() == "&Old E-mail Address:" && cmbNewEmail->currentText().contains('@'))
            cmbEmail->setEditText(cmbNewEmail->currentText());
        lblGroup->setText("&Group:");
        lblEmail->setText("&E-mail:");
        // The text is taken before the tree is set up again and written back afterwards, so the
        // chosen group is kept when the user switches between adding and removing.
        const QString text = cmbGroup->Text();
        const bool remove = action == -1;
        InitGroupTreeCombo(*cmbGroup, remove, remove);
        cmbGroup->SetText(text);
    }
    UpdateAckOptions();
}

// Depends on both the action and the group text, so it runs when either changes. Only the enabled
// states and the caption are touched, not the ticks; an empty caption means the present one stays.
void TdlgReprocess::UpdateAckOptions()
{
    const AckOptionBoxes boxes = UpdateAckOptionCheckBoxes(GetAction(), GetGroupText());
    chkSendAcknowledgement->setEnabled(boxes.AcknowledgeEnabled);
    chkSendDoubleOptIn->setEnabled(boxes.ConfirmEnabled);
    if (!boxes.ConfirmCaption.isEmpty())
        chkSendDoubleOptIn->setText(boxes.ConfirmCaption);
}

ErrorReprocessing TdlgReprocess::Request() const
{
    // Starts from the loaded row so that fields without a control go back unchanged; with no row
    // loaded it starts from defaults. The new address is filled in for every action, even while
    // its box is hidden.
    ErrorReprocessing request = m_error.value_or(ErrorReprocessing{});
    request.Action = GetAction();
    request.Email = cmbEmail->currentText().trimmed();
    request.NewEmail = cmbNewEmail->currentText().trimmed();
    request.Group = GetGroupText();
    request.IgnoreRules = chkIgnoreRules->isChecked();
    request.SendAcknowledgement = chkSendAcknowledgement->isChecked();
    request.DoubleOptIn = chkSendDoubleOptIn->isChecked();
    return request;
}

bool TdlgReprocess::Reprocess(bool interactive)
{
    return ReprocessCurrentError(Request(), interactive);
}

void TdlgReprocess::btnokClick()
{
    // The options are saved before the attempt, so they are remembered even if the submission
    // fails. The enabled states go along with the ticks.
    SaveAckOptionCheckBoxes(chkSendAcknowledgement->isEnabled(), chkSendAcknowledgement->isChecked(),
                            chkSendDoubleOptIn->isEnabled(), chkSendDoubleOptIn->isChecked());
    bool done = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        done = Reprocess(true);
        QApplication::restoreOverrideCursor();
    }
    // After a failed attempt the dialog stays open with the user's input intact, ready for another
    // try.
    if (!done)
        return;
    // The grid is refreshed before the next row is read, so that LoadCurrentError sees the list as
    // it is after the submission. When no row can be loaded, the work is done and the dialog
    // closes as accepted.
    if (m_errorGrid)
        m_errorGrid->RefreshData();
    if (!LoadCurrentError())
        accept();
}

void TdlgReprocess::Step(bool forward)
{
    if (!m_errorGrid)
        return;
    const Table& errors = dmQV().tblErrors;
    // Unrecognised messages cannot be reprocessed: they are passed over.
    do {
        // Moves at least once and goes on while it meets unrecognised messages: from row 3, with
        // row 4 unrecognised, Next shows row 5. If the grid ends first, the dialog closes, even
        // when the last move did reach a row.
        if (!(forward ? GridNext(*m_errorGrid) : GridPrior(*m_errorGrid))) {
            reject();
            return;
        }
    } while (errors.Get(ProcessingError::Action) == kUnprocessedMessageAction);
    if (!LoadCurrentError())
        reject();
}

void TdlgReprocess::DeleteShownError()
{
    // The position has to be saved before the row disappears and restored after the refresh, so
    // that the next load starts from the same place in the list.
    const GridPosition position = m_errorGrid ? SaveGridPosition(*m_errorGrid) : GridPosition{};
    if (!DeleteCurrentError(isVisible())) {
        reject();
        return;
    }
    if (m_errorGrid) {
        m_errorGrid->RefreshData();
        RestoreGridPosition(*m_errorGrid, position);
    }
}

void TdlgReprocess::btnDeleteClick()
{
    DeleteShownError();
    if (!LoadCurrentError())
        reject();
}
