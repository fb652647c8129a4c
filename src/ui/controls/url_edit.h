#pragma once

#include <QPlainTextEdit>

#include <functional>

/// The plain-text editor and viewer of messages, in which web and mail addresses show as links that a click opens.
class TVtUrlRichEdit : public QPlainTextEdit {
public:
    explicit TVtUrlRichEdit(QWidget* parent = nullptr);

    bool UrlDetect() const { return m_urlDetect; }
    void SetUrlDetect(bool detect);
    /// Called with a clicked link; without it, a read-only editor opens the link, an editable one does nothing.
    std::function<void(const QString& url)> OnUrlClick;

    /// The link at a point of the viewport; empty when there is none.
    QString UrlAt(const QPoint& position) const;
    void UrlClick(const QString& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool m_urlDetect = true;
    class LinkHighlighter* m_highlighter;
};
