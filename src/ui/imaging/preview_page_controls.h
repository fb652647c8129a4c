#pragma once

#include <QString>

#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QWidget;
class TfPreviews;

// The controls that several pages of the preview dialog share.

/// The word followed by ":".
QString WordWithColon(int word);
/// A channel's label: the word and ":" in English, else the word and the channel's letter, "Farbton (H):", so that a
/// translated label still says which channel it is.
QString ChannelLabel(int word, char letter);
/// The word between blanks, as group boxes show their captions.
QString FramedWord(int word);

/// A page's widget with the dialog's margins, and its grid.
QWidget* MakePageWidget(const char* objectName, QGridLayout*& grid);

/// Where a page places its effect on the picture, as its four edits hold it.
struct EffectPlacement {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};
/// The placement of an effect that places itself: at the source's centre, half its longer side across.
EffectPlacement CentredPlacement(TfPreviews& dialog);
/// The placement in the preview's coordinates for a preview (the preview is the source's visible part at its zoom);
/// as it is for the final application.
EffectPlacement PlacementOnTarget(const TfPreviews& dialog, const EffectPlacement& placement, bool preview);

/// Track bars, each with a label before it and an edit after it, that stand for one setting each. An edit's text,
/// read as an integer (0 when it is none), moves its bar when it differs from the setting; a moved bar, when any bar
/// differs from the settings, makes all bars the settings, writes them into the edits and asks for a preview. Nothing
/// happens while the dialog's handlers are off.
class TrackBarGroup {
public:
    TrackBarGroup(TfPreviews& dialog, QGridLayout& grid);

    /// Adds a row to the grid: the label, the bar (minimum … maximum, a tick every 10) and its edit.
    void Add(const char* labelName, const char* barName, const char* editName, int minimum, int maximum);
    /// The current setting of row index.
    int Value(int index) const { return values_[index]; }
    /// Sets every row's setting, bar and edit, without asking for a preview.
    void SetValues(const std::vector<int>& values);
    QLabel& Label(int index) const { return *rows_[index].Label; }
    QSlider& Bar(int index) const { return *rows_[index].Bar; }
    QLineEdit& Edit(int index) const { return *rows_[index].Edit; }
    int Count() const { return static_cast<int>(rows_.size()); }

private:
    void EditChanged(int index);
    void BarMoved();

    struct Row {
        QLabel* Label;
        QSlider* Bar;
        QLineEdit* Edit;
    };
    TfPreviews& dialog_;
    QGridLayout& grid_;
    std::vector<Row> rows_;
    std::vector<int> values_;
    bool writing_ = false;
};

/// Edits with up-down buttons, each with a label before it, that stand for one setting each. When any of them changes
/// and any value differs from its setting, all are stored and a preview is asked for; nothing happens while the
/// dialog's handlers are off.
class SpinEditGroup {
public:
    SpinEditGroup(TfPreviews& dialog, QGridLayout& grid);

    /// Adds a row to the grid: the label and the edit (minimum … maximum by step).
    void Add(const char* labelName, const char* editName, int minimum, int maximum, int step);
    int Value(int index) const { return values_[index]; }
    /// Sets the settings and the edits, without asking for a preview.
    void SetValues(const std::vector<int>& values);
    QLabel& Label(int index) const { return *rows_[index].Label; }
    QSpinBox& Edit(int index) const { return *rows_[index].Edit; }
    int Count() const { return static_cast<int>(rows_.size()); }

private:
    void Changed();

    struct Row {
        QLabel* Label;
        QSpinBox* Edit;
    };
    TfPreviews& dialog_;
    QGridLayout& grid_;
    std::vector<Row> rows_;
    std::vector<int> values_;
    bool writing_ = false;
};
