/*
 * Gives the add-in tests a host and a program starter made of plain public fields. A test sets the
 * fields, lets the add-in call the interface methods, and reads the fields afterwards. FakeHost
 * owns its windows, bars and groups and hands out pointers to them, so it has to outlive the
 * module that uses them.
 */
#pragma once

#include "addin/addin_host.h"
#include "addin/main_program_launch.h"

#include <QFile>
#include <QList>

#include <map>

// A host of the add-in that a test sets up item by item, and a starter that records the programs that the add-in
// starts instead of starting them.

class FakeBar : public AddInHostInterface::CommandBar {
public:
    bool Shown = true;
    // Empty until the add-in calls SetUseForRibbon, which tells "never called" apart from "set to
    // false".
    std::optional<bool> UseForRibbonSet;

    bool Visible() override { return Shown; }
    void SetVisible(bool visible) override { Shown = visible; }
    void SetUseForRibbon(bool useForRibbon) override { UseForRibbonSet = useForRibbon; }
};

class FakeGroup : public AddInHostInterface::RibbonGroup {
public:
    bool Shown = true;

    bool Visible() override { return Shown; }
    void SetVisible(bool visible) override { Shown = visible; }
};

class FakeExplorer : public AddInHostInterface::Explorer {
public:
    QList<AddInHostInterface::Item> Selection;
    int FolderItemType = AddInHostInterface::kMailFolder;
    QWidget* MainWindow = nullptr;

    int SelectionCount() override { return static_cast<int>(Selection.size()); }
    std::optional<AddInHostInterface::Item> SelectionItem(int index) override
    {
        // The interface counts from 1: index 1 gives Selection[0], while 0 and anything above the
        // size give nothing.
        if (index < 1 || index > Selection.size())
            return std::nullopt;
        return Selection[index - 1];
    }
    int CurrentFolderDefaultItemType() override { return FolderItemType; }
    QWidget* Window() override { return MainWindow; }
};

class FakeInspector : public AddInHostInterface::Inspector {
public:
    AddInHostInterface::Item Shown;
    int Editor = AddInHostInterface::kDocumentEditor;
    QByteArray Html = "<html><body><p>Hello</p></body></html>";
    /// The reason of a save that fails; empty saves.
    QString SaveError;
    QStringList SavedTo;

    AddInHostInterface::Item CurrentItem() override { return Shown; }
    int EditorType() override { return Editor; }
    bool SaveAs(const QString& fileName, int fileFormat, QString* error) override
    {
        // Noted before the outcome is known, so a test can also find the path of a save that
        // failed.
        SavedTo.append(fileName);
        // A format other than filtered HTML fails as well; the error text is then empty unless the
        // test set one.
        if (!SaveError.isEmpty() || fileFormat != AddInHostInterface::kFilteredHtmlFormat) {
            *error = SaveError;
            return false;
        }
        QFile file(fileName);
        // ExistingOnly makes the save fail when the file is missing, so the add-in has to create
        // it beforehand. Its former content is cut off.
        return file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate) &&
               file.write(Html) == Html.size();
    }
    QWidget* Window() override { return nullptr; }
};

class FakeHost : public AddInHostInterface::AddInHost {
public:
    QString VersionText = "16.0.4266.1001";
    FakeExplorer MainWindow;
    // Switches the answer of ActiveExplorer to null without losing the prepared selection.
    bool HasExplorer = true;
    FakeInspector Front;
    bool HasInspector = false;
    FakeBar ExplorerBar;
    FakeBar InspectorBar;
    std::map<AddInHostInterface::RibbonTabKind, FakeGroup> Groups;

    QString Version() override { return VersionText; }
    AddInHostInterface::Explorer* ActiveExplorer() override { return HasExplorer ? &MainWindow : nullptr; }
    AddInHostInterface::Inspector* ActiveInspector() override { return HasInspector ? &Front : nullptr; }
    AddInHostInterface::CommandBar* ExplorerCommandBar() override { return &ExplorerBar; }
    AddInHostInterface::CommandBar* InspectorCommandBar() override { return &InspectorBar; }
    // The first request for a tab creates its group, shown by default. A std::map does not move
    // its elements, so pointers given out earlier stay valid when more tabs are added.
    AddInHostInterface::RibbonGroup* Group(AddInHostInterface::RibbonTabKind tab) override { return &Groups[tab]; }

    /// Shows a message window of one item in front.
    void OpenInspector(const QString& entryID, int itemClass = AddInHostInterface::kMailItemClass)
    {
        Front.Shown = {entryID, itemClass};
        HasInspector = true;
    }
};

/// Records each start; a start succeeds unless the test says otherwise.
class RecordedStarts : public ProgramStarter {
public:
    struct Start {
        QString Program;
        QStringList Arguments;
        QString WorkingFolder;
    };
    QList<Start> Starts;
    QList<ProgramRun> Runs;
    /// Whether the start of that number (from 0) succeeds; true when missing.
    std::map<int, bool> Succeeds;
    // Outweighs Succeeds, even where an entry there says true.
    bool AllFail = false;
    /// The start of that number throws.
    std::optional<int> Throws;

    bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingFolder,
                       QString& error) override
    {
        // Taken before the append, so the first start is number 0. A test that clears Starts
        // begins again at 0.
        const int number = static_cast<int>(Starts.size());
        // Recorded before the start can throw or fail, so failed attempts count too and the
        // numbers move on.
        Starts.append({program, arguments, workingFolder});
        // An empty optional equals no number, so nothing is thrown unless a test asks for it.
        if (Throws == number)
            throw std::bad_alloc();
        // Only an entry that says false fails: with {1: false} the first start succeeds, the
        // second fails, and the third succeeds again.
        if (const auto found = Succeeds.find(number); AllFail || (found != Succeeds.end() && !found->second)) {
            error = "No such file or directory";
            return false;
        }
        return true;
    }
    // Always reports exit code 0 and is kept apart from Starts, so it does not shift the numbering
    // there.
    int RunAndWait(const ProgramRun& run) override
    {
        Runs.append(run);
        return 0;
    }
};
