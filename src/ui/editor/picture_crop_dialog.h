#pragma once
// "Crop Image": the user draws a rectangle on the picture, in the picture's own pixels, and the part inside it is
// written to a new file. The arrow keys move the rectangle by a pixel; with Shift they widen it by a pixel on that
// side. What lies outside the rectangle is greyed. The source file is never changed.

#include <QDialog>

class QDialogButtonBox;
class TPictavoView;

class TdlgCropImage : public QDialog {
    Q_OBJECT
public:
    explicit TdlgCropImage(QWidget* owner = nullptr);
    ~TdlgCropImage() override;

    /// Loads the picture into the view; false when it cannot be read.
    bool LoadPicture(const QString& fileName);
    /// The selected rectangle in picture pixels, right and bottom inclusive; false when there is none of any size.
    bool CropRect(int& left, int& top, int& right, int& bottom);
    /// Writes the selected part to the file (a JPEG name at the settings' JPEG quality); false on failure.
    bool SaveCrop(const QString& fileName);

    TPictavoView* ImageView;
    QDialogButtonBox* Buttons;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OkClicked();
    void SelectionChanged();
    void ArrowKey(int key, Qt::KeyboardModifiers modifiers);

    bool m_started = false;
};

/// Lets the user crop the source and writes the part chosen to target; true when it was saved. A failure while
/// cropping or saving is reported and gives false.
bool PromptToCropImage(const QString& source, const QString& target);
