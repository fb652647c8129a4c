#include "ui/controls/picture_edit.h"

#include <QAction>

TEditEx::TEditEx(QWidget* parent) : QLineEdit(parent) {}

QIcon TEditEx::Picture() const
{
    return m_picture ? m_picture->icon() : QIcon();
}

void TEditEx::SetPicture(const QIcon& picture)
{
    delete m_picture;
    m_picture = nullptr;
    if (picture.isNull())
        return;
    m_picture = addAction(picture, LeadingPosition);
    connect(m_picture, &QAction::triggered, this, &TEditEx::PictureClick);
}
