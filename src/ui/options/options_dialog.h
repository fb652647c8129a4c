#pragma once

#include "ui/options/options_page.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QIcon;
class WordList;
class QKeyEvent;
class TVtjvCheckTreeViewComboBox;
class QPushButton;
class QTabWidget;

/// Makes one page of the Options dialog.
using OptionsPageFactory = std::function<std::unique_ptr<OptionsPage>(OptionsDialogContext&)>;
/// The factories of the twelve pages, in the order of OptionsPageIndex.
using OptionsPageFactories = std::array<OptionsPageFactory, kOptionsPageCount>;

/// The program's pages.
OptionsPageFactories StandardOptionsPages();

/// The option list that a working list copies when the dialog opens, and the object that OK copies it back into.
QStringList OptionListEntries(OptionsList list);
WordList& OptionListObject(OptionsList list);

/// The page that the dialog showed when it last closed, for an opening that keeps the last page; the run's own.
struct OptionsDialogMemory {
    int LastPage = 0;
};

/// The Options dialog: the program's global behaviour on twelve pages. It reads every setting into the pages when
/// shown and writes them back only when OK passes the pages' checks, in the dialog's order; the settings file is then
/// saved. Cancel and Esc write nothing back; what the pages' sub-dialogs and list buttons did stays done.
class TdlgOptions : public QDialog, public OptionsDialogContext {
    Q_OBJECT

public:
    explicit TdlgOptions(QWidget* owner, const OptionsPageFactories& factories = StandardOptionsPages());
    ~TdlgOptions() override;

    /// Hides the tab of every page but this one; the ISP Limits page stays beside the Sending Email page.
    void ShowOnlyPage(OptionsPageIndex index);
    /// Hides the Groups page's "Group Options" box (true) or shows it.
    void HideGroupOptions(bool hide);
    /// The page shown now.
    OptionsPageIndex CurrentPage() const;
    QTabWidget& PageControl() const { return *pgcOptions; }
    /// The size that shows every tab and the largest page whole; the dialog opens at it as far as the screen allows.
    QSize PreferredSize() const;

    // What the pages ask of the dialog.
    bool Loaded() const override { return m_loaded; }
    QStringList& WorkingList(OptionsList list) override;
    void UpdateTabPictures() override;
    OptionsPage& Page(OptionsPageIndex index) override;
    void ActivatePage(OptionsPageIndex index) override;
    QWidget* Window() override { return this; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const OptionsPageFactories& factories);
    void LayOutButtons();
    /// Reads the settings into the pages: the first show.
    void FormShow();
    /// The dialog sees the keys of its group pickers before they do.
    void WatchGroupPickerKeys();
    /// True when the key was handled.
    bool FormKeyDown(QObject* watched, const QKeyEvent& key);
    void btnOKClick();
    /// False when a check stopped the dialog.
    bool RunChecks();
    void WriteBack();
    void CopyBackWorkingLists(OptionsWriteBack piece);
    void ShowHelp();
    void ApplyPageLayout();
    void FitToScreen();
    int TabOf(OptionsPageIndex index) const;

    QTabWidget* pgcOptions;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    std::array<std::unique_ptr<OptionsPage>, kOptionsPageCount> m_pages;
    std::array<QStringList, 6> m_workingLists;
    QHash<QObject*, QPointer<TVtjvCheckTreeViewComboBox>> m_pickerOf;
    bool m_loaded = false;
    bool m_shown = false;
    /// The arrow in place of the busy cursor of the caller while the dialog is open.
    bool m_cursorOverridden = false;
};

/// Opens the Options dialog modally, owned by the active window: at a page (-1 keeps the last page), and with
/// onlyThatPage with only that page's tab. Opened at the Groups page alone, it only edits groups and hides their
/// options. The dialog goes once it closed.
void ShowOptionsDialog(int pageIndex, bool onlyThatPage);
