#pragma once

#include <QSplitter>

#include <functional>

/// Which pane the splitter resizes: the one before it (left, top) or after it (right, bottom).
enum class TSplitterAlign { alLeft, alRight, alTop, alBottom };
/// rsUpdate resizes while dragging; rsLine and rsPattern show where the divider goes and resize at the end.
enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

/// A splitter between two panes. A pane dragged to MinSize or below snaps shut with AutoSnap; Escape ends a drag
/// without applying what was not applied yet.
class TVtSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit TVtSplitter(TSplitterAlign align = TSplitterAlign::alLeft, QWidget* parent = nullptr);

    TSplitterAlign Align() const { return m_align; }
    void SetAlign(TSplitterAlign align);
    bool AutoSnap = true;
    int MinSize = 30;
    TResizeStyle ResizeStyle = TResizeStyle::rsPattern;
    bool ShowGrab() const { return m_showGrab; }
    void SetShowGrab(bool show);
    bool Beveled() const { return m_beveled; }
    void SetBeveled(bool beveled);
    /// The pane to resize; -1 takes the one that Align names.
    int ResizeControl = -1;
    /// May change or refuse a new size.
    std::function<bool(int& newSize)> OnCanResize;

    /// The index of the pane that a drag resizes.
    int ResizedPane() const;
    int PaneSize(int index) const;
    bool IsSizing() const { return m_sizing; }

    // A drag, in the splitter's coordinates along its axis.
    void StartSizing(int position);
    void MoveSizing(int position);
    void EndSizing();
    /// Ends a drag without applying its pending size; tells Moved in every case.
    void StopSizing();

Q_SIGNALS:
    void Moved();

protected:
    QSplitterHandle* createHandle() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool DoCanResize(int& newSize);
    int NewSizeFor(int position) const;
    void ApplySize(int size);
    bool Before() const { return m_align == TSplitterAlign::alLeft || m_align == TSplitterAlign::alTop; }

    TSplitterAlign m_align;
    bool m_showGrab = false;
    bool m_beveled = false;
    bool m_sizing = false;
    int m_pressPosition = 0;
    int m_startSize = 0;
    int m_newSize = 0;
    int m_lastApplied = -1;
    QList<int> m_startSizes;
};
