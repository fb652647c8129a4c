#include "ui/main/mode_tree.h"

#include "ui/main/main_window.h"

ModeTree::ModeTree(MainWindow& window) : m_window(window) {}
ModeTree::~ModeTree() = default;

void ModeTree::Build() {}  // PENDING

QWidget* ModeTree::Widget() const
{
    return nullptr;
}  // PENDING
void ModeTree::BuildModeTree() {}  // PENDING
QTreeWidgetItem* ModeTree::FindModeNode(int /*mode*/) const
{
    return nullptr;
}  // PENDING
void ModeTree::UpdateModeTreeCounts() {}  // PENDING
QTreeWidgetItem* ModeTree::AddModeNode(int /*mode*/, const QString& /*caption*/, int /*image*/,
                                       QTreeWidgetItem* /*parent*/, QTreeWidgetItem* /*before*/)
{
    return nullptr;
}  // PENDING
