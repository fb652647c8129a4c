#pragma once

#include <QLabel>

/// A label that shortens a file path, or with TruncateOnly any text, to its width.
class TVtPathLabel : public QLabel {
public:
    explicit TVtPathLabel(const QString& caption = {}, QWidget* parent = nullptr);

    bool TruncateOnly() const { return m_truncateOnly; }
    void SetTruncateOnly(bool truncate);
    /// The caption as the label shows it at its width.
    QString ShownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_truncateOnly = false;
};
