/*
 * Keeps the texts and files of one outgoing message as separate leaf parts, arranges them in a
 * MIME tree and renders that tree to bytes on demand. Setting a text or adding a file encodes the
 * leaf and runs Restructure, which counts the leaves, makes just the multipart levels they need
 * and links them by raw pointers. Build then writes the tree into Encoded, so it must run after
 * the last change and before the body or its length is read. Header lines are kept as plain
 * strings, which the setters and getters edit and search in place.
 */
#include "net/mime_composer.h"

#include "foundation/errors.h"
#include "net/mime_encoding.h"
#include "platform/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {
/// Where the value of a header line ends: at its first ";" outside double quotes, or at its end.
qsizetype ValueEnd(const QString& line, qsizetype from)
{
    // A quote flips the state, so in 'x="a;b"; y=1' the first semicolon is text and the second one
    // ends the value. A quote that is not closed runs to the end of the line.
    bool quoted = false;
    for (qsizetype i = from; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ';' && !quoted)
            return i;
    }
    return line.size();
}

// Strips one pair of equal quotes after trimming, single or double. Values of one or two
// characters keep theirs, so a value of just two quotes comes back unchanged.
QString Unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() > 2 &&
        ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

/// The parameters of a line, each as its start and end in the line.
QList<std::pair<qsizetype, qsizetype>> Parameters(const QString& line)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    // The first semicolon outside quotes ends the value and opens the first parameter. In "A: b;
    // c=d" it stands at 4, so the one range found is 5 to 9 and begins with the blank; callers
    // trim. A line without parameters gives an empty list.
    qsizetype at = ValueEnd(line, line.indexOf(':') + 1);
    while (at < line.size()) {
        const qsizetype end = ValueEnd(line, at + 1);
        found.append({at + 1, end});
        at = end;
    }
    return found;
}

// The number lies between 0 and 99999998, which is 5F5E0FE in hex, so it has at most seven digits.
// With digits at 8 the result therefore has a fixed length; with 0 it is not padded.
QString RandomHex(QRandomGenerator* generator, int digits = 0)
{
    const QString hex =
        QString::number((generator ? generator : QRandomGenerator::global())->bounded(99999999), 16).toUpper();
    return digits ? hex.rightJustified(digits, '0') : hex;
}

QString Quoted(const QString& text)
{
    return '"' + text + '"';
}
}  // namespace

// Finds the first line of that name and returns -1 when there is none. Where a name occurs twice,
// the getters and setters see the first line only.
qsizetype TEmailServerPart2::LineOf(const QString& name) const
{
    for (qsizetype i = 0; i < HeaderLines.size(); ++i)
        if (HeaderLines[i].section(':', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TEmailServerPart2::HeaderValue(const QString& name) const
{
    // A missing line and a line with an empty value both give an empty string, so callers cannot
    // tell them apart by this result.
    const qsizetype index = LineOf(name);
    if (index < 0)
        return {};
    const QString& line = HeaderLines[index];
    const qsizetype start = line.indexOf(':') + 1;
    return Unquoted(line.mid(start, ValueEnd(line, start) - start));
}

QString TEmailServerPart2::HeaderParameter(const QString& name, const QString& parameter) const
{
    const qsizetype index = LineOf(name);
    if (index < 0)
        return {};
    const QString& line = HeaderLines[index];
    for (const auto& [start, end] : Parameters(line)) {
        const QString entry = line.mid(start, end - start);
        // Takes everything after the first "=", so that a value which holds "=" itself, such as a
        // boundary "a=b", comes back whole.
        if (entry.section('=', 0, 0).trimmed().compare(parameter, Qt::CaseInsensitive) == 0)
            return Unquoted(entry.section('=', 1));
    }
    return {};
}

void TEmailServerPart2::SetHeaderValue(const QString& name, const QString& value)
{
    qsizetype index = LineOf(name);
    // Deleting takes the whole line, its parameters included, not just the value.
    if (value.trimmed().isEmpty()) {
        if (index >= 0)
            HeaderLines.removeAt(index);
        return;
    }
    if (index < 0) {
        HeaderLines.append(name + ": ");
        index = HeaderLines.size() - 1;
    }
    QString& line = HeaderLines[index];
    const qsizetype start = line.indexOf(':') + 1;
    // The tail from the first semicolon is put back unchanged: "Content-Type: text/plain;
    // charset=x" set to text/html becomes "Content-Type: text/html; charset=x". The value goes in
    // as given, without quotes added.
    line = line.left(start) + ' ' + value.trimmed() + line.mid(ValueEnd(line, start));
}

void TEmailServerPart2::SetHeaderParameter(const QString& name, const QString& parameter, const QString& value)
{
    qsizetype index = LineOf(name);
    // A parameter may be set before its line has a value. The line then reads "Name:;
    // parameter=value", and a later SetHeaderValue fills the gap before the semicolon; AddFile
    // relies on this for Content-Disposition.
    if (index < 0) {
        HeaderLines.append(name + ":");
        index = HeaderLines.size() - 1;
    }
    QString& line = HeaderLines[index];
    for (const auto& [start, end] : Parameters(line)) {
        const QString entry = line.mid(start, end - start);
        if (entry.section('=', 0, 0).trimmed().compare(parameter, Qt::CaseInsensitive) == 0) {
            const qsizetype valueStart = line.indexOf('=', start) + 1;
            line = line.left(valueStart) + value + line.mid(end);
            // The edit shifts the text, so the ranges from Parameters no longer fit the line and
            // the loop must not go on.
            return;
        }
    }
    // The value is written as it is; a caller whose value may hold blanks or semicolons passes it
    // through Quoted first.
    line = line.trimmed() + "; " + parameter + '=' + value;
}

void TEmailServerPart2::RemoveHeader(const QString& name)
{
    // Searches again after each removal, because the indexes move, and so removes duplicates too,
    // unlike SetHeaderValue with an empty value.
    for (qsizetype index; (index = LineOf(name)) >= 0;)
        HeaderLines.removeAt(index);
}

void TEmailServerPart2::Encode(TEncodingType encoding)
{
    // Each case sets the content and its header line together, so that RawContent can always undo
    // the encoding by the name in the header. The last two cases both copy the bytes and differ
    // only in whether the line is there.
    switch (encoding) {
    case TEncodingType::etBase64:
        Encoded = Base64Lines(Raw);
        SetHeaderValue("Content-Transfer-Encoding", "base64");
        break;
    case TEncodingType::etQuotedPrintable:
        Encoded = QuotedPrintable(Raw);
        SetHeaderValue("Content-Transfer-Encoding", "quoted-printable");
        break;
    case TEncodingType::etNoEncoding:
        Encoded = Raw;
        RemoveHeader("Content-Transfer-Encoding");
        break;
    case TEncodingType::et7Bit:
        Encoded = Raw;
        SetHeaderValue("Content-Transfer-Encoding", "7bit");
        break;
    }
    // Raw is the source here, so RawContent must return it and not decode Encoded over it.
    Decoded = true;
}

QByteArray TEmailServerPart2::RawContent()
{
    // Decodes once and keeps the result. Whoever puts new content into Encoded must clear Decoded,
    // or the old Raw is returned.
    if (!Decoded) {
        Raw = DecodeTransfer(HeaderValue("Content-Transfer-Encoding"), Encoded);
        Decoded = true;
    }
    return Raw;
}

TEmailServerMime::TEmailServerMime()
{
    Reset();
}

// Drops all parts and header lines, the Message-ID among them. Charset, TextEncoding, Random and
// the recipients stay as the caller set them, so they carry over to the next message.
void TEmailServerMime::Reset()
{
    Parts.clear();
    m_containers.clear();
    m_files.clear();
    m_plain.reset();
    m_html.reset();
    m_mixed = m_related = m_alternative = nullptr;
    HeaderLines.clear();
    Encoded.clear();
    Raw.clear();
    Decoded = false;
    PlainLines.clear();
    HtmlLines.clear();
    m_dirty = false;
    m_fileCounter = 0;
    ContentLength.clear();
}

void TEmailServerMime::SetMessageId(const QString& domain)
{
    SetMessageId(domain, Now().ToQDateTime());
}

void TEmailServerMime::SetMessageId(const QString& domain, const QDateTime& at)
{
    // Written out by hand: a format string costs a locale look-up for each message of a run.
    const QDate date = at.date();
    const QTime time = at.time();
    // Gives 14 digits: 5 March 2024, 07:08:09 becomes 20240305070809. The moment is used in the
    // time zone that it carries.
    const QString stamp = QString::asprintf("%04d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(),
                                            time.hour(), time.minute(), time.second());
    // Changes a header line only, so no Build is needed for it. Restructure leaves this line
    // alone, which lets the ID be set before or after the content.
    SetHeaderValue("Message-ID", '<' + stamp + '.' + RandomHex(Random) + '.' + RandomHex(Random) + '@' + domain + '>');
}

void TEmailServerMime::SetPlainText(const QString& text)
{
    SetText(text, false);
}

void TEmailServerMime::SetHtmlText(const QString& text)
{
    SetText(text, true);
}

void TEmailServerMime::SetText(const QString& text, bool html)
{
    QString lines = text;
    // CR LF goes first. If a lone CR were replaced before it, "a\r\nb" would get two line breaks.
    // After both steps each kind of break is one "\n", from which the lines are split and the CR
    // LF text is made.
    lines.replace("\r\n", "\n").replace('\r', '\n');
    (html ? HtmlLines : PlainLines) = lines.split('\n');
    lines.replace('\n', "\r\n");

    std::unique_ptr<TEmailServerPart2>& part = html ? m_html : m_plain;
    // A second call replaces the content of the same part. An empty text still makes a part, which
    // counts when the tree is built, and only Reset takes it away.
    if (!part)
        part = std::make_unique<TEmailServerPart2>();
    part->HeaderLines.clear();
    // Raw holds bytes in the Charset of this moment. A later change of Charset does not reach
    // them, while a change of TextEncoding does at the next Restructure.
    part->Raw = EncodeText(lines, Charset);
    part->Encode(TextEncoding);
    part->SetHeaderValue("Content-Type", html ? "text/html" : "text/plain");
    part->SetHeaderParameter("Content-Type", "charset", Quoted(Charset));
    part->SetHeaderValue("Content-Disposition", "inline");
    Restructure();
}

void TEmailServerMime::AddFile(const QString& fileName, bool embedded, const QString& contentId)
{
    QFile file(fileName);
    // Throws before anything is added, so the message stays as it was.
    if (!file.open(QIODevice::ReadOnly))
        throw EError(QString("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));

    auto part = std::make_unique<TEmailServerPart2>();
    part->Embedded = embedded;
    part->Raw = file.readAll();
    part->Encode(TEncodingType::etBase64);
    // Quoted or encoded, a name cannot end its parameter early or start a header line of its own.
    const QString name = Quoted(EncodedWord(OneLine(QFileInfo(fileName).fileName()), Charset));
    part->SetHeaderValue("Content-Type", ContentTypeOfFile(fileName));
    part->SetHeaderParameter("Content-Type", "name", name);
    part->SetHeaderParameter("Content-Disposition", "filename", name);
    if (embedded) {
        part->SetHeaderValue("Content-Disposition", "inline");
        // The angle brackets are added here, so the caller passes the ID without them. Without an
        // ID, the file name serves as one.
        part->SetHeaderValue("Content-ID",
                             '<' + OneLine(contentId.isEmpty() ? QFileInfo(fileName).fileName() : contentId) + '>');
    } else {
        part->SetHeaderValue("Content-Disposition", "attachment");
    }
    // The part must be in the list before Restructure, which decides the levels by counting it.
    m_files.push_back(std::move(part));
    Restructure();
}

int TEmailServerMime::Count(bool pictures) const
{
    return static_cast<int>(
        std::count_if(m_files.begin(), m_files.end(), [&](const auto& file) { return file->Embedded == pictures; }));
}

// The deepest level made so far, or null when the message needs none. Restructure asks while it is
// still adding levels, so the answer changes from one step to the next.
TEmailServerPart2* TEmailServerMime::Innermost() const
{
    if (m_alternative)
        return m_alternative;
    if (m_related)
        return m_related;
    return m_mixed;
}

TEmailServerPart2* TEmailServerMime::MakeContainer(TEmailServerPart2* parent, const QString& kind)
{
    // Without a parent the message itself becomes the container, which puts the multipart header
    // among the message's own lines.
    TEmailServerPart2* container = this;
    if (parent) {
        // The list holds pointers, not parts, so the addresses kept in Parts and Parent stay valid
        // when it grows.
        container = m_containers.emplace_back(std::make_unique<TEmailServerPart2>()).get();
        container->Parent = parent;
        container->Boundary = parent->HeaderParameter("Content-Type", "boundary");
        parent->Parts.push_back(container);
    }
    container->SetHeaderValue("Content-Type", "multipart/" + kind);
    // The kind at the end keeps the boundaries of nested levels apart even if the same random
    // number is drawn twice, for example "boundary0012AB34_mixed" and "boundary0012AB34_related".
    container->SetHeaderParameter("Content-Type", "boundary", Quoted("boundary" + RandomHex(Random, 8) + '_' + kind));
    return container;
}

// Makes a single leaf the whole message: its Content- lines join the message's own lines, and its
// encoded bytes become the body without any boundary.
void TEmailServerMime::TakeContentOf(TEmailServerPart2& part)
{
    for (const QString& line : part.HeaderLines)
        if (line.startsWith("Content-", Qt::CaseInsensitive))
            HeaderLines.append(line);
    Raw = part.RawContent();
    Encoded = part.Encoded;
    Decoded = true;
}

void TEmailServerMime::Restructure()
{
    const int texts = (m_plain ? 1 : 0) + (m_html ? 1 : 0);
    const int attachments = Count(false);
    const int pictures = Count(true);

    // The tree is made anew from the counts; the leaves keep their content.
    Parts.clear();
    // The old containers die here, so the pointers to them are cleared along with them. Every run
    // also draws new boundaries, and one read earlier no longer fits.
    m_containers.clear();
    m_mixed = m_related = m_alternative = nullptr;
    // These lines depend on the shape. A message that was a single text carries that text's
    // transfer encoding, which must not stay when a second part makes it a multipart. Other lines,
    // such as the Message-ID, are kept.
    for (const char* name : {"Content-Type", "Content-Transfer-Encoding", "Content-Disposition", "Content-ID"})
        RemoveHeader(name);
    Encoded.clear();
    Raw.clear();

    // From the outside in, since each level needs its parent. Two texts, a picture and an
    // attachment give mixed, related and alternative; a text and an attachment give mixed alone; a
    // single attachment gives no level. Where an outer level is absent, the next one becomes the
    // message itself.
    if (attachments > 1 || (attachments > 0 && (texts > 0 || pictures > 0)))
        m_mixed = MakeContainer(nullptr, "mixed");
    if (pictures > 0)
        m_related = MakeContainer(m_mixed, "related");
    if (texts > 1)
        m_alternative = MakeContainer(Innermost(), "alternative");

    // Plain text comes before HTML, because mail programs show the last alternative that they can
    // handle.
    for (TEmailServerPart2* text : {m_plain.get(), m_html.get()}) {
        if (!text)
            continue;
        // Re-encoded from the decoded text, so that a change of TextEncoding reaches parts set before it.
        text->Raw = text->RawContent();
        text->Encode(TextEncoding);
        text->SetHeaderValue("Content-Disposition", "inline");
        if (TEmailServerPart2* container = Innermost()) {
            text->Parent = container;
            text->Boundary = container->HeaderParameter("Content-Type", "boundary");
            container->Parts.push_back(text);
        } else {
            TakeContentOf(*text);
        }
    }

    // Files follow the texts, so that a level starts with what is to be read. Pictures go to the
    // related level, attachments to the mixed one.
    for (const auto& file : m_files) {
        if (file->HeaderValue("Content-Type").isEmpty())
            file->SetHeaderValue("Content-Type", "application/octet-stream");
        if (file->HeaderParameter("Content-Type", "name").isEmpty())
            file->SetHeaderParameter("Content-Type", "name",
                                     Quoted("file_" + QString::number(m_fileCounter++) +
                                            ExtensionOfContentType(file->HeaderValue("Content-Type"))));
        if (file->HeaderParameter("Content-Disposition", "filename").isEmpty())
            file->SetHeaderParameter("Content-Disposition", "filename",
                                     Quoted(file->HeaderParameter("Content-Type", "name")));
        TEmailServerPart2* container = file->Embedded ? m_related : m_mixed;
        if (file->Embedded) {
            if (file->HeaderValue("Content-ID").isEmpty())
                file->SetHeaderValue("Content-ID", '<' + file->HeaderParameter("Content-Type", "name") + '>');
            file->SetHeaderValue("Content-Disposition", "inline");
        } else {
            file->SetHeaderValue("Content-Disposition", "attachment");
        }
        // Only a lone attachment has no container: any picture makes the related level, and any
        // further part beside an attachment makes the mixed one.
        if (container) {
            file->Parent = container;
            file->Boundary = container->HeaderParameter("Content-Type", "boundary");
            container->Parts.push_back(file.get());
        } else {
            // One attachment and nothing else: the message is that attachment.
            TakeContentOf(*file);
            Encoded = Base64Lines(Raw);
        }
    }
    // The body of a multipart message is empty from here until Build writes it.
    m_dirty = true;
}

void TEmailServerMime::WriteParts(const TEmailServerPart2& container, QByteArray& out) const
{
    const QByteArray boundary = container.HeaderParameter("Content-Type", "boundary").toLatin1();
    for (const TEmailServerPart2* part : container.Parts) {
        // The line break before the two hyphens belongs to the delimiter, not to the part, so
        // content need not end with one.
        out += "\r\n--" + boundary + "\r\n";
        for (const QString& line : part->HeaderLines)
            if (!line.trimmed().isEmpty())
                out += line.toLatin1() + "\r\n";
        out += "\r\n";
        // A container always has parts, so an empty list marks a leaf. The recursion goes no
        // deeper than the three levels that Restructure can make.
        if (part->Parts.empty())
            out += part->Encoded;
        else
            WriteParts(*part, out);
    }
    // The closing delimiter has two more hyphens at its end, which tells the reader that no part
    // follows.
    out += "\r\n--" + boundary + "--\r\n";
}

void TEmailServerMime::Build()
{
    // Without a change the body stays byte for byte the same. On a message with no content yet,
    // ContentLength stays empty.
    if (!m_dirty)
        return;
    // A message of one leaf has its body already, from TakeContentOf. Otherwise the assignment
    // starts the body afresh, and WriteParts appends to it while reading Encoded from the leaves
    // only.
    if (!Parts.empty()) {
        Encoded = "This is a multipart message in mime format.\r\n";
        WriteParts(*this, Encoded);
    }
    ContentLength = QString::number(Encoded.size());
    m_dirty = false;
}

// Reads the lines as they stand now. The empty line that divides header and body is not included.
QByteArray TEmailServerMime::Header() const
{
    QByteArray header;
    for (const QString& line : HeaderLines)
        header += line.toLatin1() + "\r\n";
    return header;
}
