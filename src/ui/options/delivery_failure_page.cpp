#include "ui/options/delivery_failure_page.h"

#include "foundation/mail_processing_options.h"
#include "platform/program_state.h"
#include "ui/controls/edit_entries_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

constexpr int kShownBounceMax = 5;

/// What one failure adds to the count that the limit is measured against.
QString FailureWeightText(int hardBounceRatio, int limit)
{
    const int permanent = std::max(1, hardBounceRatio);
    if (permanent == 1)
        return QStringLiteral("Every delivery failure, permanent or temporary, counts as 1.");
    QString text = QStringLiteral("A permanent delivery failure counts as %1, a temporary one as 1").arg(permanent);
    if (limit >= 1 && limit <= permanent)
        text += QStringLiteral(": one permanent failure removes the address");
    return text + '.';
}
constexpr int kShownResetMonths = 12;

}  // namespace

DeliveryFailurePage::DeliveryFailurePage(OptionsDialogContext& context)
    : OptionsPage(context, OptionsPageIndex::DeliveryFailure)
{
    grpDeliveryFailure = Named(new QGroupBox("Delivery Failures", this), "grpDeliveryFailure");
    chkProcessUndeliverables =
        Named(new QCheckBox("&Process Delivery Failure messages", grpDeliveryFailure), "chkProcessUndeliverables");
    lbxUndeliverableSubjects = Named(new QListWidget(grpDeliveryFailure), "lbxUndeliverableSubjects");
    lbxUndeliverableSubjects->setSelectionMode(QAbstractItemView::NoSelection);
    lblUndeliverableSubjects =
        Named(new QLabel("Process messages with the following &text in the subject:", grpDeliveryFailure),
              "lblUndeliverableSubjects");
    lblUndeliverableSubjects->setBuddy(lbxUndeliverableSubjects);
    btndeliveryfailure = Named(new QPushButton("&Edit...", grpDeliveryFailure), "btndeliveryfailure");
    chkUndeliverableMax_ =
        Named(new QCheckBox("&Remove addresses returned as undeliverable", grpDeliveryFailure), "chkUndeliverableMax_");
    spnUndeliverableMax_ = Named(new QSpinBox(grpDeliveryFailure), "spnUndeliverableMax_");
    spnUndeliverableMax_->setRange(0, 9999);
    lblFailureWeight = Named(new QLabel(grpDeliveryFailure), "lblFailureWeight");
    lblFailureWeight->setWordWrap(true);
    chkResetBounceMonths_ =
        Named(new QCheckBox("Reset undeliverable &count if there are no failures in", grpDeliveryFailure),
              "chkResetBounceMonths_");
    spnResetBounceMonths_ = Named(new QSpinBox(grpDeliveryFailure), "spnResetBounceMonths_");
    spnResetBounceMonths_->setRange(1, 9999);

    auto* failure = new QGridLayout(grpDeliveryFailure);
    failure->addWidget(chkProcessUndeliverables, 0, 0, 1, 4);
    failure->addWidget(lblUndeliverableSubjects, 1, 0, 1, 4);
    failure->addWidget(lbxUndeliverableSubjects, 2, 0, 1, 3);
    failure->addWidget(btndeliveryfailure, 2, 3, Qt::AlignTop);
    failure->addWidget(chkUndeliverableMax_, 3, 0);
    failure->addWidget(spnUndeliverableMax_, 3, 1);
    failure->addWidget(new QLabel("times", grpDeliveryFailure), 3, 2);
    // Beneath the limit, in line with the text of its box.
    const int indent =
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    lblFailureWeight->setContentsMargins(indent, 0, 0, 0);
    failure->addWidget(lblFailureWeight, 4, 0, 1, 4);
    failure->addWidget(chkResetBounceMonths_, 5, 0);
    failure->addWidget(spnResetBounceMonths_, 5, 1);
    failure->addWidget(new QLabel("months", grpDeliveryFailure), 5, 2);
    failure->setColumnStretch(2, 1);
    failure->setRowStretch(2, 1);

    grpOutOfOffice = Named(new QGroupBox("Out of Office", this), "grpOutOfOffice");
    chkDeleteOutofOffice =
        Named(new QCheckBox("De&lete \"Out of Office\" messages", grpOutOfOffice), "chkDeleteOutofOffice");
    btnOutofOffice = Named(new QPushButton("Edit &Subjects...", grpOutOfOffice), "btnOutofOffice");
    auto* outOfOffice = new QHBoxLayout(grpOutOfOffice);
    outOfOffice->addWidget(chkDeleteOutofOffice);
    outOfOffice->addStretch(1);
    outOfOffice->addWidget(btnOutofOffice);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpDeliveryFailure, 1);
    layout->addWidget(grpOutOfOffice);

    TBounceOptions& bounces = Instance<TBounceOptions>();
    Bindings().Bind(chkProcessUndeliverables, bounces.FailedMail);
    Bindings().Bind(
        [this, &bounces] {
            lbxUndeliverableSubjects->clear();
            lbxUndeliverableSubjects->addItems(bounces.FailureWords.Entries());
        },
        [this, &bounces] { bounces.FailureWords.SetEntries(Subjects()); });
    Bindings().Bind(
        [this, &bounces] {
            chkUndeliverableMax_->setChecked(bounces.BounceMax >= 0);
            spnUndeliverableMax_->setValue(bounces.BounceMax >= 0 ? bounces.BounceMax : kShownBounceMax);
        },
        [this, &bounces] {
            bounces.BounceMax = chkUndeliverableMax_->isChecked() ? spnUndeliverableMax_->value() : -1;
        });
    Bindings().Bind(
        [this, &bounces] {
            chkResetBounceMonths_->setChecked(bounces.ResetBounceMonths > 0);
            spnResetBounceMonths_->setValue(bounces.ResetBounceMonths >= 1 ? bounces.ResetBounceMonths
                                                                           : kShownResetMonths);
        },
        [this, &bounces] {
            bounces.ResetBounceMonths = chkResetBounceMonths_->isChecked() ? spnResetBounceMonths_->value() : 0;
        });
    Bindings().Bind(chkDeleteOutofOffice, bounces.RemoveOutofOffice);

    for (QCheckBox* box : {chkProcessUndeliverables, chkDeleteOutofOffice})
        connect(box, &QCheckBox::toggled, this, [this] {
            UpdateEnabling();
            Context().UpdateTabPictures();
        });
    for (QCheckBox* box : {chkUndeliverableMax_, chkResetBounceMonths_})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(spnUndeliverableMax_, &QSpinBox::valueChanged, this, [this] { UpdateFailureWeight(); });
    connect(btndeliveryfailure, &QPushButton::clicked, this, [this] {
        QStringList subjects = Subjects();
        if (!PromptToEditEntries(Context().Window(), "Edit Delivery Failure Subjects", 0, subjects,
                                 "Note: Add each subject on a new line",
                                 "Messages with the following text in the subject will be processed as delivery "
                                 "failures:"))
            return;
        lbxUndeliverableSubjects->clear();
        lbxUndeliverableSubjects->addItems(subjects);
    });
    connect(btnOutofOffice, &QPushButton::clicked, this, [this] {
        PromptToEditEntries(Context().Window(), "Edit Out of Office Subjects", 0,
                            Context().WorkingList(OptionsList::OutOfOfficeSubjects),
                            "Note: Add each subject on a new line",
                            "Messages with the following text in the subject will be automatically deleted:");
    });
}

void DeliveryFailurePage::Load()
{
    OptionsPage::Load();
    UpdateEnabling();
}

void DeliveryFailurePage::WriteBack(OptionsWriteBack piece)
{
    if (piece == OptionsWriteBack::DeliveryFailure)
        OptionsPage::WriteBack(piece);
}

std::optional<bool> DeliveryFailurePage::TabPictureOn() const
{
    return chkProcessUndeliverables->isChecked() || chkDeleteOutofOffice->isChecked();
}

QList<QWidget*> DeliveryFailurePage::WidthFollowers() const
{
    return {grpDeliveryFailure, grpOutOfOffice};
}

void DeliveryFailurePage::UpdateEnabling()
{
    const bool failures = chkProcessUndeliverables->isChecked();
    lblUndeliverableSubjects->setEnabled(failures);
    lbxUndeliverableSubjects->setEnabled(failures);
    btndeliveryfailure->setEnabled(failures);
    btnOutofOffice->setEnabled(chkDeleteOutofOffice->isChecked());
    spnUndeliverableMax_->setEnabled(chkUndeliverableMax_->isChecked());
    lblFailureWeight->setEnabled(chkUndeliverableMax_->isChecked());
    spnResetBounceMonths_->setEnabled(chkResetBounceMonths_->isChecked());
    UpdateFailureWeight();
}

void DeliveryFailurePage::UpdateFailureWeight()
{
    lblFailureWeight->setText(
        FailureWeightText(Instance<TBounceOptions>().HardBounceRatio, spnUndeliverableMax_->value()));
}

QStringList DeliveryFailurePage::Subjects() const
{
    QStringList subjects;
    for (int row = 0; row < lbxUndeliverableSubjects->count(); ++row)
        subjects.append(lbxUndeliverableSubjects->item(row)->text());
    return subjects;
}

std::unique_ptr<OptionsPage> MakeDeliveryFailurePage(OptionsDialogContext& context)
{
    return std::make_unique<DeliveryFailurePage>(context);
}
