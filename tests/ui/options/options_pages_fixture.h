#pragma once

#include "tests/ui/support/window_test.h"
#include "ui/options/options_page.h"

#include <QDialog>
#include <QTabWidget>

#include <array>

/// The Options dialog's frame as the pages see it, without the dialog's own window: every page made by its factory,
/// loaded with the working lists copied from the option objects, checked in the chain's order and written back in the
/// write-back order, the working lists then copied back.
class TestOptionsDialog : public OptionsDialogContext {
public:
    TestOptionsDialog();

    bool Loaded() const override { return m_loaded; }
    QStringList& WorkingList(OptionsList list) override { return m_lists[int(list)]; }
    void UpdateTabPictures() override;
    /// How often a page asked for the tab pictures to be shown again.
    int TabPictureUpdates = 0;
    OptionsPage& Page(OptionsPageIndex index) override { return *m_pages[int(index)]; }
    void ActivatePage(OptionsPageIndex index) override { m_tabs->setCurrentWidget(&Page(index)); }
    QWidget* Window() override { return &m_window; }

    template <class P>
    P& Get(OptionsPageIndex index)
    {
        return PageAs<P>(index);
    }
    /// Loads every page, sets the loaded flag, then runs the pages' enabling.
    void Open();
    /// The chain of checks and, when it passes, the write-back; false when a check stopped it.
    bool Ok();
    OptionsPageIndex ActivePage() const { return static_cast<OptionsPage*>(m_tabs->currentWidget())->Index(); }
    std::optional<bool> TabPicture(OptionsPageIndex index) const { return m_pictures[int(index)]; }
    QDialog& Dialog() { return m_window; }
    QTabWidget& Tabs() { return *m_tabs; }
    /// The check that stopped the last OK.
    std::optional<OptionsCheck> StoppedAt() const { return m_stoppedAt; }

private:
    QDialog m_window;
    QTabWidget* m_tabs;
    std::array<std::unique_ptr<OptionsPage>, kOptionsPageCount> m_pages;
    std::array<QStringList, 6> m_lists;
    std::array<std::optional<bool>, kOptionsPageCount> m_pictures;
    std::optional<OptionsCheck> m_stoppedAt;
    bool m_loaded = false;
};

/// Where a test's screenshot goes.
QString OptionsScreenshot(const QString& home, const QString& name);
