// An add-in library for the host's tests: small tables, and a line in the file named by ADDIN_HOST_EVENTS for each
// call that it gets from its host.
#include "addin/addin_host.h"

#include <QFile>

using namespace AddInHostInterface;

namespace {

// Opens, appends and closes for each line, so earlier lines are kept and each one has left the
// program's buffers when the call returns. If the variable is unset, the open fails and the line
// is dropped.
void Note(const QString& line)
{
    QFile file(qEnvironmentVariable("ADDIN_HOST_EVENTS"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

class RecordingAddIn : public AddInModule {
public:
    explicit RecordingAddIn(AddInHost& host) : m_host(host)
    {
        m_explorerBar = {.CommandBarName = "Recording",
                         .ItemTypes = AddInHostInterface::MailItemTypes,
                         .Buttons = {{.Caption = "Record",
                                      .Tag = 7,
                                      .FolderItemTypes = AddInHostInterface::MailItemTypes,
                                      .OfficeTag = "record"}}};
        // Both bars share one table, so this is a copy taken after the explorer table is complete.
        // m_tabs is never filled, so the host gets no ribbon tabs from this add-in.
        m_inspectorBar = m_explorerBar;
    }

    QString AddInName() const override { return "Recording"; }
    const CommandBarTable& ExplorerCommandBarTable() const override { return m_explorerBar; }
    const CommandBarTable& InspectorCommandBarTable() const override { return m_inspectorBar; }
    const std::vector<RibbonTabTable>& RibbonTabs() const override { return m_tabs; }

    void AddInInitialize() override
    {
        // Uses the active explorer without a null check: the host must have its main window and a
        // current folder ready before it calls this.
        Note("Initialize " + QString::number(m_host.ActiveExplorer()->CurrentFolderDefaultItemType()));
    }
    void AddInStartupComplete() override { Note("StartupComplete"); }
    void AddInFinalize() override { Note("Finalize"); }
    void NewExplorer() override {}
    void ExplorerActivate() override {}
    void ExplorerBeforeFolderSwitch() override {}
    void ExplorerFolderSwitch() override {}
    void ExplorerSelectionChange() override {}
    void ExplorerClose() override { Note("ExplorerClose"); }
    void InspectorActivate() override {}
    void InspectorClose() override {}
    void ExplorerButtonClick(int) override {}
    void InspectorButtonClick(int) override {}
    void RibbonClick(RibbonTabKind, const QString&) override {}

private:
    AddInHost& m_host;
    CommandBarTable m_explorerBar;
    CommandBarTable m_inspectorBar;
    std::vector<RibbonTabTable> m_tabs;
};

}  // namespace

extern "C" {

// C linkage keeps the name unmangled and default visibility exports it, so that a host can look it
// up in the loaded library. Another interface version gets null and no module is made.
__attribute__((visibility("default"))) AddInModule* quorvane_addin_create(int version, AddInHost* host)
{
    return version == kHostInterfaceVersion ? new RecordingAddIn(*host) : nullptr;
}

// Deletes the module in the same library that allocated it. The line is written first, so
// "Destroy" is on file even if the destructor fails.
__attribute__((visibility("default"))) void quorvane_addin_destroy(AddInModule* module)
{
    Note("Destroy");
    delete module;
}

// Registers nothing: it notes the program it was given and returns 0.
__attribute__((visibility("default"))) int quorvane_addin_register_server(const char* hostProgram)
{
    Note("Register " + QString::fromUtf8(hostProgram));
    return 0;
}

__attribute__((visibility("default"))) int quorvane_addin_unregister_server()
{
    Note("Unregister");
    return 0;
}
}
