#pragma once

#include <QColor>
#include <QComboBox>

#include <optional>

/// A list of sixteen standard colours and one custom colour, read and set as a colour or as an HTML colour text
/// ("#" and six hexadecimal digits, red first). The two are kept in step.
class TColorComboBox : public QComboBox {
    Q_OBJECT

public:
    static constexpr int kCustomItem = 16;

    explicit TColorComboBox(QWidget* parent = nullptr);

    QColor ColorValue() const { return m_color; }
    /// Selects the colour's standard item, or puts it into the custom item.
    void SetColorValue(const QColor& color);
    QString HTMLcolor() const { return m_html; }
    /// Keeps the text as given; one that is no colour changes nothing.
    void SetHTMLcolor(const QString& text);
    bool ShowText() const { return m_showText; }
    void SetShowText(bool show);
    /// Where the colour dialog's custom colours are kept between runs.
    QString ColorFile;

    /// The custom colours as the file keeps them, or the standard ones when there is no file.
    QList<QColor> LoadCustomColors() const;
    void SaveCustomColors(const QList<QColor>& colors) const;

Q_SIGNALS:
    /// The user chose an item, also when the colour dialog was cancelled.
    void Changed();

protected:
    /// Asks for a custom colour; nothing when the dialog is cancelled.
    virtual std::optional<QColor> ChooseCustomColor(const QColor& initial);
    void changeEvent(QEvent* event) override;

private:
    void Activated(int index);
    void RefreshItems();
    QIcon Swatch(const QColor& color, bool wide) const;

    QColor m_color{Qt::black};
    QColor m_customColor{Qt::white};
    QString m_html = "#000000";
    bool m_showText = true;
};
