#pragma once

#include <QDateTimeEdit>

class QCheckBox;

/// A date and time field that may carry a check box in front: unchecked, it stands for "no date", and Checked
/// follows the user's clicks on the box.
class TDateTimePicker : public QDateTimeEdit {
    Q_OBJECT

public:
    explicit TDateTimePicker(QWidget* parent = nullptr);

    bool ShowCheckbox() const { return m_checkbox != nullptr; }
    void SetShowCheckbox(bool show);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);

Q_SIGNALS:
    void CheckedChanged(bool checked);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceCheckbox();

    QCheckBox* m_checkbox = nullptr;
    bool m_checked = true;
};
