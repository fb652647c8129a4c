#pragma once

#include <QComboBox>

/// A combo box whose drop-down list has a check box before each entry; its text is the checked entries joined by the
/// delimiter. Clicking an entry checks or unchecks it and leaves the list open.
class TCheckListCombo : public QComboBox {
    Q_OBJECT

public:
    explicit TCheckListCombo(QWidget* parent = nullptr);

    QChar Delimiter = ',';

    /// Replaces the entries, none of them checked.
    void SetItems(const QStringList& items);
    bool IsChecked(int index) const;
    void SetChecked(int index, bool checked);
    QStringList CheckedItems() const;

    /// The checked entries joined by the delimiter.
    QString Text() const;
    /// Checks the entries that the text names (blanks around the names ignored, letter case minded) and no others.
    void SetText(const QString& text);

Q_SIGNALS:
    /// The checked entries changed.
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText();
};
