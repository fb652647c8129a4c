/*
 * Shows the facts about the open mailing list database, lets the user rename it and leads to the
 * copy, optimise, group and graph tools. The fields are not filled by the constructor but by
 * showEvent, through FillFields and UpdateStatistics; choosing another period then rebuilds only
 * the statistics. Those come as lines of the form "label|value", which the list's delegate draws
 * in two columns. Of the fields only the name can be edited, and it reaches the shared database
 * properties through accept.
 */
#include "ui/database/list_properties_dialog.h"

#include "app/program_start.h"
#include "database/database_copy.h"
#include "database/database_info.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/shell.h"
#include "foundation/text.h"
#include "members/list_statistics_summary.h"
#include "platform/clock.h"
#include "platform/program_state.h"
#include "ui/database/optimize_database_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

/// Draws a summary line's label on the left and its value from 40% of the width on.
class SummaryLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString line = item.text;
        // With the text taken out, the style draws just the background and state of the row; the
        // two columns are painted over it below.
        item.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        // Only the first bar splits, so "Sent|1|2" shows "Sent" and "1|2". A line without a bar is
        // drawn whole in the label column, cut to that column's width.
        const int split = line.indexOf('|');
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        // A row 208 pixels wide leaves an area of 200 after the margins: the value starts 80
        // pixels in, and the label gets 76, with a gap of 4 between them.
        const int valueLeft = area.left() + area.width() * 40 / 100;
        // The view uses the same painter for the following rows, so the pen must not stay changed.
        painter->save();
        painter->setPen(
            option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect labelRect(area.left(), area.top(), valueLeft - area.left() - 4, area.height());
        const QRect valueRect(valueLeft, area.top(), area.right() - valueLeft, area.height());
        painter->drawText(
            labelRect, Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(split < 0 ? line : line.left(split), Qt::ElideRight, labelRect.width()));
        if (split >= 0)
            painter->drawText(valueRect, Qt::AlignVCenter | Qt::AlignLeft,
                              option.fontMetrics.elidedText(line.mid(split + 1), Qt::ElideRight, valueRect.width()));
        painter->restore();
    }
};

QLineEdit* ReadOnlyField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the name box could
    // then press one of these tools instead of OK.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TdlgDBProperties::TdlgDBProperties(QWidget* parent)
    : QDialog(parent), edtDBName(new QLineEdit(this)), edtDBPath(ReadOnlyField(this, "edtDBPath")),
      edtSettingsPath(ReadOnlyField(this, "edtSettingsPath")), edtGroups(ReadOnlyField(this, "edtGroups")),
      edtDBSize(ReadOnlyField(this, "edtDBSize")), edtCreated(ReadOnlyField(this, "edtCreated")),
      edtMembers(ReadOnlyField(this, "edtMembers")), cmbStatistics(new QComboBox(this)),
      memStatistics(new QListWidget(this)), btnCopy(NewButton(this, "btnCopy", "&Copy To...")),
      btnOptimize(NewButton(this, "btnOptimize", "O&ptimize Now...")),
      btnGroups(NewButton(this, "btnGroups", "&Edit Groups...")), btnGraphs(NewButton(this, "btnGraphs", "G&raphs..."))
{
    setObjectName("dlgDBProperties");
    setWindowTitle("Mailing List Properties");
    edtDBName->setObjectName("edtDBName");
    edtDBPath->setToolTip("Double-click to open the folder");
    edtSettingsPath->setToolTip("Double-click to open the folder");
    // QLineEdit has no signal for a double click, so the dialog watches the events of these two
    // fields itself in eventFilter.
    edtDBPath->installEventFilter(this);
    edtSettingsPath->installEventFilter(this);
    cmbStatistics->setObjectName("cmbStatistics");
    // The position in this list is cast straight to SummaryPeriod in UpdateStatistics, so the
    // order here must stay in step with that type's values.
    cmbStatistics->addItems({"This year", "Last twelve months", "All time"});
    memStatistics->setObjectName("memStatistics");
    // The list does not take ownership of a delegate; the parent given here is what frees it.
    memStatistics->setItemDelegate(new SummaryLineDelegate(memStatistics));
    memStatistics->setSelectionMode(QAbstractItemView::NoSelection);
    memStatistics->setMinimumHeight(memStatistics->fontMetrics().height() * 12);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    const auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow("&Name:", edtDBName);
    addRow("&Folder:", edtDBPath);
    addRow("&Settings:", edtSettingsPath);
    addRow("Si&ze:", edtDBSize);
    addRow("Crea&ted:", edtCreated);
    addRow("&Groups:", edtGroups);
    addRow("&Members:", edtMembers);

    auto* statistics = new QGroupBox("Statistics", this);
    statistics->setObjectName("grpStatistics");
    auto* statisticsLayout = new QVBoxLayout(statistics);
    statisticsLayout->addWidget(cmbStatistics);
    statisticsLayout->addWidget(memStatistics, 1);

    auto* tools = new QHBoxLayout;
    for (QPushButton* button : {btnCopy, btnOptimize, btnGroups, btnGraphs})
        tools->addWidget(button);
    tools->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // showEvent finds the OK button by this name, so the two must be changed together.
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");
    tools->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(statistics, 1);
    layout->addLayout(tools);
    // The height is asked for only now that the layouts are filled; the width is set for about 90
    // average characters.
    resize(fontMetrics().averageCharWidth() * 90, sizeHint().height());

    connect(cmbStatistics, &QComboBox::currentIndexChanged, this, [this] {
        // While the dialog is hidden a change of period costs nothing, as showEvent builds the
        // summary for whichever period is then chosen.
        if (isVisible())
            UpdateStatistics();
    });
    connect(btnCopy, &QPushButton::clicked, this, [] { PromptToCopyDatabase(true); });
    connect(btnOptimize, &QPushButton::clicked, this, [] { PromptToOptimizeDatabase(); });
    connect(btnGroups, &QPushButton::clicked, this, [] { LifeCycle().DisplayOptions(true, 0, false); });
    // Closes the dialog with a result of its own, which ShowDatabaseProperties returns, so its
    // caller can tell this button from OK and Cancel.
    connect(btnGraphs, &QPushButton::clicked, this, [this] { done(kShowGraphsResult); });
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgDBProperties::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlgDBProperties::reject);
}

void TdlgDBProperties::FillFields()
{
    const TDatabaseProperties& properties = gDatabaseProperties();
    edtDBName->setText(properties.DatabaseName);
    edtDBPath->setText(GetDatabasePath());
    edtSettingsPath->setText(GetSettingsFolder());
    edtGroups->setText(FormatThousands(properties.Groups));
    // Filled in by the call below, which returns the total size and counts the files here.
    int files = 0;
    const qint64 size = GetDatabaseFilesInfo(GetDatabasePath(), files);
    // A size of 0 or less leaves the field blank instead of showing an empty total.
    edtDBSize->setText(size > 0 ? Format("%s (%d files)", SizeText(size), files) : QString());
    // A zero date means that no creation date is known, and the field stays blank.
    edtCreated->setText(properties.CreateDate.IsZero()
                            ? QString()
                            : DateTimeText(DateTextKind::ShortDate, 0, u"", properties.CreateDate, false));
    edtMembers->setText(FormatThousands(properties.UniqueRecords));
}

void TdlgDBProperties::UpdateStatistics()
{
    memStatistics->clear();
    try {
        // The period is taken from the box and the present moment from Now() on each call, so the
        // summary is built afresh every time.
        memStatistics->addItems(BuildStatisticsSummary(SummaryPeriod(cmbStatistics->currentIndex()), Now()));
    } catch (const std::exception& error) {
        // A failure is shown inside the list, and the rest of the dialog stays usable. The
        // exception has to end here, since this runs from Qt event handlers and signals, which it
        // must not pass through.
        memStatistics->clear();
        memStatistics->addItem("Statistics Error: " + ErrorText(error));
    }
}

void TdlgDBProperties::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Filled on showing, not on construction, so the values are those of the moment the dialog
    // appears.
    FillFields();
    UpdateStatistics();
    // OK takes the focus from the name box, which comes first in the dialog, so a stray key does
    // not alter the name.
    findChild<QPushButton*>("btnOK")->setFocus();
}

void TdlgDBProperties::accept()
{
    const QString name = edtDBName->text().trimmed();
    // A name of blanks counts as empty; the dialog stays open, and the stored name is not touched.
    if (name.isEmpty()) {
        ShowError("You have not specified a name for your mailing list database.");
        edtDBName->setFocus();
        return;
    }
    // Written into the shared properties only after the check, so Cancel leaves the old name in
    // place.
    gDatabaseProperties().DatabaseName = name;
    QDialog::accept();
}

bool TdlgDBProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == edtDBPath || watched == edtSettingsPath)) {
        // The test above lets only the two path fields through, and both are QLineEdits, so the
        // static_cast holds.
        ShellOpen(static_cast<QLineEdit*>(watched)->text());
        // Ends the event here; passed on, the double click would also select a word in the field.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

int ShowDatabaseProperties()
{
    TdlgDBProperties dialog(QApplication::activeWindow());
    // Returns the dialog's code unchanged: Accepted, Rejected or kShowGraphsResult.
    return dialog.exec();
}
