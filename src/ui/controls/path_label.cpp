#include "ui/controls/path_label.h"

#include "ui/controls/text_elision.h"

#include <QPainter>
#include <QStyle>

TVtPathLabel::TVtPathLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent)
{
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TVtPathLabel::SetTruncateOnly(bool truncate)
{
    m_truncateOnly = truncate;
    update();
}

QString TVtPathLabel::ShownText() const
{
    const int width = contentsRect().width();
    return m_truncateOnly ? ElideEnd(text(), fontMetrics(), width) : ElidePath(text(), fontMetrics(), width);
}

QSize TVtPathLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance("..."), QLabel::minimumSizeHint().height()};
}

void TVtPathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, palette(),
                          isEnabled(), ShownText(), foregroundRole());
}
