#pragma once

#include "ui/editor/html_control.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

/// The attributes of the picture that the user selected in a message: its text for readers that show no pictures,
/// its size, alignment, border and spacing.
class PicturePropertiesDialog : public QDialog {
public:
    PicturePropertiesDialog(QWidget* parent, const HtmlPicture& picture);

    /// The picture as the dialog's fields now describe it.
    HtmlPicture Picture() const;

private:
    HtmlPicture m_picture;
    QLineEdit* m_alt = nullptr;
    QLineEdit* m_title = nullptr;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QComboBox* m_align = nullptr;
    QSpinBox* m_border = nullptr;
    QSpinBox* m_hspace = nullptr;
    QSpinBox* m_vspace = nullptr;
};

/// Shows the dialog for the control's selected picture and writes what the user chose back; false when cancelled or
/// when no picture is selected.
bool EditSelectedPicture(QWidget* parent, HtmlControl& control);
