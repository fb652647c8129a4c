#include "addin/toolbar_options_dialog.h"

#include "addin/toolbar_values.h"
#include "foundation/text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TdlgToolbarOptions::TdlgToolbarOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      chkExplorerToolbar(new QCheckBox("In the &Main Outlook Window", this)),
      chkInspectorsToolbar(new QCheckBox("In Message and &Contact Windows", this))
{
    setObjectName("dlgToolbarOptions");
    setWindowTitle("Quorvane Toolbar");
    chkExplorerToolbar->setObjectName("chkExplorerToolbar");
    chkInspectorsToolbar->setObjectName("chkInspectorsToolbar");

    auto* label = new QLabel("Display the Quorvane Toolbar:", this);
    label->setObjectName("Label1");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("btnOK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("btnCancel");

    auto* boxes = new QVBoxLayout;
    boxes->setContentsMargins(style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2, 0, 0, 0);
    boxes->addWidget(chkExplorerToolbar);
    boxes->addWidget(chkInspectorsToolbar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(boxes);
    layout->addSpacing(layout->spacing());
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const auto changed = [this] { m_settingsChanged = true; };
    connect(chkExplorerToolbar, &QCheckBox::clicked, this, changed);
    connect(chkInspectorsToolbar, &QCheckBox::clicked, this, changed);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgToolbarOptions::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TdlgToolbarOptions::showEvent(QShowEvent* event)
{
    // Ticking the boxes before the dialog is shown is no change of the user's.
    m_settingsChanged = false;
    setWindowTitle(QString("Quorvane Toolbar (v%1)").arg(FormatDecimals(2, false, ToolbarValues::kToolbarVersion)));
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TdlgToolbarOptions::btnOKClick()
{
    if (m_settingsChanged)
        accept();
    else
        reject();
}
