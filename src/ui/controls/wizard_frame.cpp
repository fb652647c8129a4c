/*
 * Builds a wizard whose pages take their behaviour from the functions in a WizardStep instead of
 * from a subclass for each page. AddStep wraps a step in a StepPage; QWizard then calls that
 * page's overrides, which ask the step's function or use a default where it is empty. The side
 * picture is painted once in the constructor, so it is ready when AddStep gives it to a page.
 */
#include "ui/controls/wizard_frame.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QWizardPage>

namespace {

/// A page that asks its step's rules.
class StepPage : public QWizardPage {
public:
    explicit StepPage(WizardStep step) : step_(std::move(step))
    {
        setTitle(step_.Title);
        setSubTitle(step_.SubTitle);
        auto* layout = new QVBoxLayout(this);
        if (step_.Content)
            layout->addWidget(step_.Content);
    }

    // The base class is not asked, so mandatory fields registered with the wizard do not hold back
    // the buttons.
    bool isComplete() const override { return step_.IsComplete ? step_.IsComplete() : true; }
    bool validatePage() override { return step_.Validate ? step_.Validate() : true; }
    int nextId() const override
    {
        // A rule's -1 does not end the wizard: the base class then gives the next higher page
        // number, and -1 only on the last page.
        const int next = step_.NextStep ? step_.NextStep() : -1;
        return next >= 0 ? next : QWizardPage::nextId();
    }
    void Changed() { Q_EMIT completeChanged(); }

private:
    WizardStep step_;
};

}  // namespace

WizardFrame::WizardFrame(QWidget* parent, const QString& caption, const QIcon& picture) : QWizard(parent)
{
    setWindowTitle(caption);
    setWizardStyle(QWizard::ModernStyle);
    setOptions(QWizard::NoBackButtonOnStartPage | QWizard::NoDefaultButton);
    // Large icons of 32 pixels give a logo of 48.
    const int logo = style()->pixelMetric(QStyle::PM_LargeIconSize) * 3 / 2;
    setPixmap(QWizard::LogoPixmap, picture.pixmap(QSize(logo, logo), devicePixelRatio()));
    sidePicture_ = SidePicture(picture);
    button(QWizard::BackButton)->setObjectName("btnBack");
    button(QWizard::NextButton)->setObjectName("btnNext");
    button(QWizard::FinishButton)->setObjectName("btnFinish");
    button(QWizard::CancelButton)->setObjectName("btnCancel");
    const int em = fontMetrics().horizontalAdvance('M');
    setMinimumSize(em * 40, em * 24);
}

QPixmap WizardFrame::SidePicture(const QIcon& picture) const
{
    // A band of the highlight colour with the wizard's picture, scaled to the font, as the opening page shows.
    const int em = fontMetrics().horizontalAdvance('M');
    const QSize size(em * 11, em * 30);
    const qreal ratio = devicePixelRatio();
    // Allocated in device pixels but painted in logical ones: an em of 10 at ratio 2 gives 220 by
    // 600 device pixels for a band of 110 by 300, with the 60-pixel picture at x 25, y 30.
    QPixmap band(size * ratio);
    band.setDevicePixelRatio(ratio);
    const QColor highlight = palette().color(QPalette::Highlight);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, highlight.lighter(125));
    gradient.setColorAt(1, highlight.darker(135));
    QPainter painter(&band);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    const int extent = em * 6;
    painter.drawPixmap(QRect((size.width() - extent) / 2, em * 3, extent, extent),
                       picture.pixmap(QSize(extent, extent), ratio));
    return band;
}

int WizardFrame::AddStep(WizardStep step)
{
    // Only the opening and closing pages, those without a sub-title, show the side picture.
    const bool opening = step.SubTitle.isEmpty();
    auto* page = new StepPage(std::move(step));
    if (opening)
        page->setPixmap(QWizard::WatermarkPixmap, sidePicture_);
    return addPage(page);
}

void WizardFrame::StepChanged()
{
    // StepPage has no Q_OBJECT, so qobject_cast cannot be used for it. Before the wizard shows a
    // page there is no current one, and nothing happens.
    if (auto* page = dynamic_cast<StepPage*>(currentPage()))
        page->Changed();
}
