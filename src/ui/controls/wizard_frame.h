#pragma once

#include <QIcon>
#include <QWizard>

#include <functional>

/// One page of a wizard: its texts, its controls, and the rules that hold the user on it.
struct WizardStep {
    QString Title;
    QString SubTitle;  ///< Empty on an opening or closing page, which then shows the side picture.
    QWidget* Content = nullptr;
    /// Whether Next or Finish is enabled; re-asked when the frame's StepChanged is called.
    std::function<bool()> IsComplete;
    /// Runs on Next or Finish; false keeps the page (the rule tells the user why, through the prompts).
    std::function<bool()> Validate;
    /// The page that Next leads to; -1, or no rule, means the next in order.
    std::function<int()> NextStep;
};

/// The frame of every wizard of the program: a title band with the wizard's picture, a side picture on its opening
/// and closing pages, Back, Next, Finish and Cancel, and a rule for each page. Pages are numbered in the order they
/// are added.
class WizardFrame : public QWizard {
public:
    WizardFrame(QWidget* parent, const QString& caption, const QIcon& picture);

    /// Adds a page; its number is returned.
    int AddStep(WizardStep step);
    /// Re-asks the current page whether it is complete, after its controls changed.
    void StepChanged();

private:
    QPixmap SidePicture(const QIcon& picture) const;

    QPixmap sidePicture_;
};
