#pragma once

#include <QSpinBox>

#include <functional>

/// The whole-number field of every count, limit, interval and size. Equal limits mean no limit at all; a ZeroText
/// stands in for the number 0.
class TVtSpinEdit : public QSpinBox {
public:
    explicit TVtSpinEdit(QWidget* parent = nullptr);

    int Value() const;
    void SetValue(int value);
    int MinValue() const { return m_minValue; }
    void SetMinValue(int value);
    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value);
    int Increment() const { return singleStep(); }
    void SetIncrement(int step) { setSingleStep(step); }
    /// False allows only the arrows: no typing, pasting or cutting.
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool enabled);
    /// When not empty, shown in place of 0, and typing its first letter gives 0.
    QString ZeroText() const { return m_zeroText; }
    void SetZeroText(const QString& text);
    /// Asked for the value that an arrow steps to from ZeroText.
    std::function<void(int& value)> OnGetDefaultValue;

    void UpClick() { Step(+1); }
    void DownClick() { Step(-1); }
    /// The text the field shows, as it shows it.
    QString Text() const { return lineEdit()->text(); }
    /// Puts a text into the field as typing would, valid or not.
    void SetText(const QString& text) { lineEdit()->setText(text); }

    void stepBy(int steps) override;

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step(int direction);
    void ApplyRange();
    bool LimitsApply() const { return m_minValue != m_maxValue; }
    bool IsZeroText(const QString& text) const;

    int m_minValue = 0;
    int m_maxValue = 0;
    bool m_editorEnabled = true;
    QString m_zeroText;
};
