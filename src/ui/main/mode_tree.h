#pragma once

#include <QObject>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class MainWindow;

/// Which nodes the tree holds of a mode.
enum class ModeNodeKind {
    Always,
    /// Added and removed while the program runs: the archived tasks and the pending double opt-in requests.
    Optional,
    /// Only while the statistics are recorded (DisableStatistics off).
    StatisticsOnly,
};

/// One node of the mode tree. The node's picture number is what tells its mode: the registry's expanded flags and the
/// optional nodes find a node by it.
struct ModeNodeDef {
    int Mode;
    const char* Caption;
    int Image;
    int ParentMode;  ///< -1 for a top-level node.
    ModeNodeKind Kind;
    const char* Hint;  ///< "%s" stands for the program's name.
};

/// The mode of a node's picture number; 0 for a number that is no mode's.
int ModeOfImage(int image);
/// The hint of a mode's node. The Outbox's names the next delivery when one waits.
QString ModeNodeHint(int mode, const QString& nextSendText = {});
/// "Outbox" or "Outbox (1,234)": a node's caption with the count of what waits there.
QString CountedCaption(const QString& caption, int count);

/// The mode tree on the left, whose nodes choose the display mode.
class ModeTree : public QObject {
public:
    explicit ModeTree(MainWindow& window);
    ~ModeTree() override;

    /// Places the part's widgets and connects it to the other parts, once they all exist.
    void Build();

    QWidget* Widget() const;
    QTreeWidget* Tree() const { return m_tree; }
    /// Builds the nodes afresh. The optional nodes that were shown stay; a mode whose page is not provided gets none.
    void BuildModeTree();
    QTreeWidgetItem* FindModeNode(int mode) const;
    /// The mode of a node; 0 for none.
    static int ModeOfNode(const QTreeWidgetItem* node);
    /// The mode of the selected node; 0 when none is selected.
    int SelectedMode() const;
    /// Selects the node of the mode; false when the tree has none.
    bool SelectMode(int mode);
    /// Adds or removes an optional node ("Archived Tasks", "Pending Double Opt-In").
    void SetOptionalNodeShown(int mode, bool shown);
    bool OptionalNodeShown(int mode) const;

    /// The waiting administrator tasks and automated messages, and the text of the next delivery.
    void SetTaskCounts(int outbox, int automated, const QString& nextSendText);
    /// The text of the next delivery that the counts came with; empty when none waits.
    QString NextSendText() const { return m_nextSendText; }
    void UpdateModeTreeCounts();
    /// Writes the expanded state of the four parent nodes under the program's registry key.
    void SaveExpandedState() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* AddNode(const ModeNodeDef& def, QTreeWidgetItem* before = nullptr);
    void RestoreExpandedState();
    bool HandleWheel(class QWheelEvent& wheel);

    MainWindow& m_window;
    QTreeWidget* m_tree;
    bool m_archivedShown = false;
    bool m_pendingShown = false;
    int m_outboxCount = 0;
    int m_automatedCount = 0;
    QString m_nextSendText;
};
