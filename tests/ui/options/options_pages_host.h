#pragma once

#include "ui/options/options_page.h"

#include <QTabWidget>

#include <array>
#include <map>
#include <memory>

/// The twelve pages of the Options dialog in a plain tab control, run in the dialog's order: loading, the checks of
/// OK and the write-back, with the working lists copied from the option objects and back.
class OptionsPagesHost : public OptionsDialogContext {
public:
    OptionsPagesHost();
    ~OptionsPagesHost() override;

    bool Loaded() const override { return m_loaded; }
    QStringList& WorkingList(OptionsList list) override { return m_lists[list]; }
    void UpdateTabPictures() override { ++TabPictureUpdates; }
    OptionsPage& Page(OptionsPageIndex index) override { return *m_pages[size_t(index)]; }
    void ActivatePage(OptionsPageIndex index) override { m_tabs.setCurrentIndex(int(index)); }
    QWidget* Window() override { return &m_tabs; }

    template <class P>
    P& Get(OptionsPageIndex index)
    {
        return PageAs<P>(index);
    }

    /// Fills the working lists and every page, as showing the dialog does.
    void Load();
    /// The checks and the write-back of OK, and the working lists copied back; false when a check stopped.
    bool Ok();
    QTabWidget& Tabs() { return m_tabs; }

    int TabPictureUpdates = 0;

private:
    QTabWidget m_tabs;
    std::array<std::unique_ptr<OptionsPage>, kOptionsPageCount> m_pages;
    std::map<OptionsList, QStringList> m_lists;
    bool m_loaded = false;
};
