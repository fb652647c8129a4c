// The folder tree of the desktop store on a large Maildir++ store, as the folder picker opens it: loaded level by level
// (the store's top level, and the sub-folders counted) and read at once (every folder). The reference is the one
// listing of the Maildir root from which every folder of that layout is known.
//
//     bench_folder_tree [COUNT]   12 folders of 25 sub-folders, each with two more, unless a top count is given

#include "bench/support/bench.h"
#include "foundation/settings/debug_settings.h"
#include "foundation/settings/mail_program_settings.h"
#include "ui/exchange/outlook_folder_tree.h"

#include <QApplication>
#include <QDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kTopFolders = 12;
constexpr int kSubFolders = 25;

bool Fill(const QString& root, int count)
{
    QStringList folders{""};
    for (int top = 1; top <= count; ++top) {
        const QString name = QString("/.Club %1").arg(top);
        folders.append(name);
        for (int sub = 1; sub <= kSubFolders; ++sub) {
            const QString below = name + QString(".Year %1").arg(2000 + sub);
            folders += {below, below + ".Done", below + ".Held"};
        }
    }
    for (const QString& folder : std::as_const(folders))
        for (const char* part : {"/cur", "/new", "/tmp"})
            if (!QDir().mkpath(root + folder + part))
                return false;
    return true;
}

int CountNodes(const QTreeWidgetItem* node)
{
    int count = 1;
    for (int i = 0; i < node->childCount(); ++i)
        count += CountNodes(node->child(i));
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kTopFolders;
    BenchHome home;
    const QString root = home.Path("Mail");
    if (!Fill(root, count)) {
        std::printf("The Maildir could not be written\n");
        return 1;
    }
    Instance<TOutlookSettings>().MailStoreRoot = root;

    qsizetype listed = 0;
    const double reference =
        BestSeconds(5, [&] { listed = QDir(root).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(); });

    int lazyNodes = 0;
    int fullNodes = 0;
    const auto fill = [&root](bool byEntryID, int& nodes) {
        Instance<TDebugSettings>().NavigateOutlookByEntryID = byEntryID;
        QTreeWidget tree;
        QStringList entryIDs;
        AddFoldersToOutlookTreeView(tree, entryIDs, {});
        // The picker opens the store's level at once.
        ExpandFolderNode(tree, entryIDs, tree.topLevelItem(0), false);
        nodes = CountNodes(tree.topLevelItem(0));
    };
    const double lazy = BestSeconds(3, [&] { fill(true, lazyNodes); });
    const double full = Seconds([&] { fill(false, fullNodes); });

    Report({.Name = QString("%1 folders opened level by level (%2 nodes), tree vs one listing of the root")
                        .arg(listed)
                        .arg(lazyNodes),
            .Seconds = lazy,
            .ReferenceSeconds = reference,
            .AtMost = 100});
    Report(
        {.Name =
             QString("%1 folders read at once (%2 nodes), tree vs one listing of the root").arg(listed).arg(fullNodes),
         .Seconds = full,
         .ReferenceSeconds = reference,
         .AtMost = 100});
    std::printf("lazy %.3f s, at once %.3f s, listing %.5f s\n", lazy, full, reference);
    return 0;
}
