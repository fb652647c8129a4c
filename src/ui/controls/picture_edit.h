#pragma once

#include <QLineEdit>

class QAction;

/// An edit with a small picture at its left end that can be clicked (the quick-find field).
class TEditEx : public QLineEdit {
    Q_OBJECT

public:
    explicit TEditEx(QWidget* parent = nullptr);

    QIcon Picture() const;
    /// An empty picture leaves the edit without one, and without room for it.
    void SetPicture(const QIcon& picture);
    bool HasPicture() const { return m_picture != nullptr; }

Q_SIGNALS:
    void PictureClick();

private:
    QAction* m_picture = nullptr;
};
