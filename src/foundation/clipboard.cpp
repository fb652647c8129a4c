/*
 * Moves text, HTML and data of named formats between callers and Qt's clipboard, reached through
 * one helper that raises EclipboardError when there is none. Plain text is cut at its first zero
 * character on its way in and out. HTML read without a description header gets one built for it,
 * whose byte offsets serve later to cut out the fragment. The collector of large copies keeps its
 * text in one shared object between calls, so it must be begun before lines are added.
 */
#include "foundation/clipboard.h"

#include "foundation/format.h"
#include "platform/program_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace {

constexpr char kHtml[] = "text/html";
/// Where HTML copied with its header shows among the formats of a Windows program.
constexpr char kHeaderedHtml[] = "application/x-qt-windows-mime;value=\"HTML Format\"";

// Holds a value only between BigClipboardBegin and BigClipboardEnd, so a copy that is still empty
// differs from none.
struct BigClipboardText {
    std::optional<QByteArray> Bytes;
};

QClipboard& OpenClipboard()
{
    // A program with only a QCoreApplication has no clipboard, so the application's type is
    // checked before the clipboard is asked for.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QGuiApplication::clipboard())
        throw EclipboardError("could not open the clipboard.");
    return *QGuiApplication::clipboard();
}

QString MimeType(const QString& format)
{
    return format == QLatin1String(kHtmlClipboardFormat) ? QString(kHtml) : format;
}

QString UpToZero(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

/// The header of the HTML format, with offsets of ten digits so that its length does not depend on them.
QByteArray WithDescriptionHeader(const QByteArray& html)
{
    QByteArray document = html;
    if (!document.contains("<!--StartFragment-->") || !document.contains("<!--EndFragment-->"))
        document = "<html><body>\r\n<!--StartFragment-->" + html + "<!--EndFragment-->\r\n</body>\r\n</html>";
    const auto header = [](qsizetype startHtml, qsizetype endHtml, qsizetype startFragment, qsizetype endFragment) {
        const auto offset = [](qsizetype value) { return QByteArray::number(value).rightJustified(10, '0'); };
        return "Version:0.9\r\nStartHTML:" + offset(startHtml) + "\r\nEndHTML:" + offset(endHtml) +
               "\r\nStartFragment:" + offset(startFragment) + "\r\nEndFragment:" + offset(endFragment) + "\r\n";
    };
    // Measured with zeros, as offsets of fixed width give 105 bytes whatever their values. For
    // eight bytes of HTML without markers the fragment then starts at 105 + 14 + 20 = 139, after
    // the opening tags and the start marker, and ends at 147.
    const qsizetype size = header(0, 0, 0, 0).size();
    const qsizetype fragmentStart = size + document.indexOf("<!--StartFragment-->") + qstrlen("<!--StartFragment-->");
    const qsizetype fragmentEnd = size + document.indexOf("<!--EndFragment-->");
    return header(size, size + document.size(), fragmentStart, fragmentEnd) + document;
}

}  // namespace

EclipboardError::EclipboardError(const QString& what)
    : EError(Format("APIClipboard: %s\r\nSystem error code: %d\r\nSystem error message: %s", what, 0, QString()))
{
}

void SetClipboardBuffer(const QString& format, const QByteArray& data, bool emptyFirst)
{
    QClipboard& clipboard = OpenClipboard();
    if (data.isEmpty())
        return;
    // The clipboard takes its content as a whole, so the formats to keep are copied into the new
    // object first. The new data goes in last and so replaces a kept entry of the same format;
    // setMimeData then takes ownership.
    auto* content = new QMimeData;
    if (const QMimeData* old = clipboard.mimeData(); old && !emptyFirst)
        for (const QString& kept : old->formats())
            content->setData(kept, old->data(kept));
    content->setData(MimeType(format), data);
    clipboard.setMimeData(content);
}

QByteArray ClipboardToStream(const QString& format)
{
    const QMimeData* content = OpenClipboard().mimeData();
    return content ? content->data(MimeType(format)) : QByteArray();
}

bool ClipboardHasFormat(const QString& format)
{
    const QMimeData* content = OpenClipboard().mimeData();
    return content && content->hasFormat(MimeType(format));
}

void SetClipboardText(const QString& text)
{
    if (!text.isEmpty())
        OpenClipboard().setText(UpToZero(text));
}

QString GetClipboardText()
{
    const QMimeData* content = OpenClipboard().mimeData();
    return content && content->hasText() ? UpToZero(content->text()) : QString();
}

QString GetClipboardHtml()
{
    const QMimeData* content = OpenClipboard().mimeData();
    if (!content)
        return {};
    // Preferred because it already carries its header; only HTML found without it has one built
    // below.
    if (content->hasFormat(kHeaderedHtml))
        return UpToZero(QString::fromUtf8(content->data(kHeaderedHtml)));
    if (!content->hasHtml())
        return {};
    return QString::fromUtf8(WithDescriptionHeader(UpToZero(content->html()).toUtf8()));
}

QString HtmlClipboardFragment(const QString& htmlWithHeader)
{
    // The trailing \s* takes the carriage return that stands before the line feed.
    static const QRegularExpression start("^StartFragment:(\\d+)\\s*$", QRegularExpression::MultilineOption);
    static const QRegularExpression end("^EndFragment:(\\d+)\\s*$", QRegularExpression::MultilineOption);
    const auto startMatch = start.match(htmlWithHeader);
    const auto endMatch = end.match(htmlWithHeader);
    if (!startMatch.hasMatch() || !endMatch.hasMatch())
        return htmlWithHeader;
    // The offsets count the bytes of the UTF-8 text, not its characters.
    const QByteArray bytes = htmlWithHeader.toUtf8();
    const qsizetype from = startMatch.captured(1).toLongLong();
    const qsizetype to = endMatch.captured(1).toLongLong();
    if (from < 0 || to < from || to > bytes.size())
        return htmlWithHeader;
    return QString::fromUtf8(bytes.mid(from, to - from));
}

void BigClipboardBegin()
{
    Instance<BigClipboardText>().Bytes = QByteArray();
}

void BigClipboardAddLine(const QString& text, bool isLast)
{
    std::optional<QByteArray>& bytes = Instance<BigClipboardText>().Bytes;
    if (!bytes)
        return;
    bytes->append(text.toUtf8());
    // BigClipboardEnd cuts the text at this zero, so whatever is added after the last line is not
    // copied.
    bytes->append(isLast ? QByteArray(1, '\0') : QByteArray("\r\n"));
}

void BigClipboardEnd(bool cancelled)
{
    // Taken out before the clipboard is opened, so that the text is dropped even when opening it
    // raises an error.
    const std::optional<QByteArray> bytes = std::exchange(Instance<BigClipboardText>().Bytes, std::nullopt);
    if (cancelled || !bytes || bytes->isEmpty())
        return;
    OpenClipboard().setText(UpToZero(QString::fromUtf8(*bytes)));
}
