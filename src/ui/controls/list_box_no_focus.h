#pragma once

#include <QListWidget>

/// A list that never draws a focus frame around its current entry.
class TListBox_NoFocus : public QListWidget {
public:
    explicit TListBox_NoFocus(QWidget* parent = nullptr);
};
