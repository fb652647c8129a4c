#pragma once

#include <QLabel>

/// A label that looks and works like a link: a click (or Enter and the space bar) opens its Link.
class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(const QString& caption = {}, QWidget* parent = nullptr);

    QString Link() const { return m_link; }
    /// Also the label's hint.
    void SetLink(const QString& link);

Q_SIGNALS:
    /// After the link, if any, was opened.
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Click();
    void ApplyLinkColour();

    QString m_link;
};
