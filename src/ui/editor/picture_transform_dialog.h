#pragma once
// "Transform Image": the editor's choice of a turn by any angle or a mirror for a picture file. It previews the choice
// on a copy of the picture at the preview's size and changes no file; the editor applies the answer to the file.

#include "imaging/colour_helpers.h"

#include <QDialog>

class QLabel;
class QRadioButton;
class QSpinBox;
class TColorComboBox;
class TPictavoView;

/// The answer's codes besides an angle.
inline constexpr int kTransformCancelled = 0;
inline constexpr int kTransformFlipHorizontal = -1007;
inline constexpr int kTransformFlipVertical = -1008;

class TdlgRotateImage : public QDialog {
    Q_OBJECT
public:
    TdlgRotateImage(const QString& fileName, QWidget* owner = nullptr);
    ~TdlgRotateImage() override;

    /// The counter-clockwise angle of the turn entered (|360 - degrees clockwise|: 0 for a whole turn, 360 for none),
    /// or a mirror's code.
    int Transform() const;
    /// The colour of the corners that a turn by an angle of no quarter turns uncovers: the colour box's.
    TColor Background() const;

    TPictavoView* ImageView;
    QRadioButton* rbRotate;
    QSpinBox* edtDegrees;
    QLabel* lblDegrees;
    QRadioButton* rbFlipHorizontal;
    QRadioButton* rbFlipVertical;
    QLabel* lblBackground;
    TColorComboBox* cmbBackground;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPreview();
    void Preview();
    void UpdateBackgroundBox();

    QString m_fileName;
    bool m_loaded = false;
};

/// Shows the dialog for the file. The transform (kTransformCancelled when cancelled) and the background colour (white
/// when cancelled).
int PromptToTransformImage(const QString& fileName, TColor& background);
