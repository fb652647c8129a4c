#pragma once
// The HTML control's own picture properties: the attributes of one picture of a document.

#include "ui/editor/html_control.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

/// "Picture Properties".
class HtmlPictureDialog : public QDialog {
public:
    explicit HtmlPictureDialog(QWidget* owner = nullptr);

    void SetPicture(const HtmlPicture& picture);
    /// The picture as the dialog shows it; what the dialog does not edit stays as given.
    HtmlPicture Picture() const;

    QLineEdit* edtSource;
    QLineEdit* edtAlt;
    QLineEdit* edtTitle;
    QComboBox* cmbAlign;
    QSpinBox* spnBorder;
    QSpinBox* spnHSpace;
    QSpinBox* spnVSpace;
    QSpinBox* spnWidth;
    QSpinBox* spnHeight;
    QCheckBox* chkKeepProportions;

private:
    void SizeChanged(bool widthChanged);

    HtmlPicture m_picture;
    bool m_adjusting = false;
};

/// Shows the dialog for the picture; true on OK, with the picture changed as the user set it.
bool EditPictureProperties(QWidget* owner, HtmlPicture& picture);
