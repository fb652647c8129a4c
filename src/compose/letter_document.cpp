#include "compose/letter_document.h"

#include "compose/rtf_format.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

constexpr QChar kObject(QChar::ObjectReplacementCharacter);

QTextCharFormat MarkerFormat(int objectType, const QString& name, const QTextCharFormat& base)
{
    QTextCharFormat format = base;
    format.setObjectType(objectType);
    format.setProperty(LetterFormat::MergeFieldName, name);
    return format;
}

bool IsMarker(const QTextCharFormat& format)
{
    return format.objectType() == LetterFormat::FieldStartObject || format.objectType() == LetterFormat::FieldEndObject;
}

/// A field found in the document: the positions of its two markers.
struct FieldSpan {
    int Start = -1;
    int End = -1;
    QString Name;
};

QList<FieldSpan> FindFields(const QTextDocument& document)
{
    QList<FieldSpan> fields;
    FieldSpan open;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!IsMarker(format))
                continue;
            const QString text = fragment.text();
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] != kObject)
                    continue;
                const int position = fragment.position() + i;
                if (format.objectType() == LetterFormat::FieldStartObject) {
                    open = {position, -1, format.property(LetterFormat::MergeFieldName).toString()};
                } else if (open.Start >= 0) {
                    open.End = position;
                    fields.append(open);
                    open = {};
                }
            }
        }
    }
    return fields;
}

}  // namespace

LetterDocument::LetterDocument()
    : m_body(std::make_unique<QTextDocument>()), m_header(std::make_unique<QTextDocument>()),
      m_footer(std::make_unique<QTextDocument>())
{
}

LetterDocument::~LetterDocument() = default;

bool LetterDocument::IsModified() const
{
    return m_body->isModified() || m_header->isModified() || m_footer->isModified() || !(Page == m_savedPage);
}

void LetterDocument::SetModified(bool modified)
{
    m_body->setModified(modified);
    m_header->setModified(modified);
    m_footer->setModified(modified);
    m_savedPage = modified ? LetterPageSetup{.PaperWidth = -1} : Page;
}

void LetterDocument::Clear()
{
    m_body->clear();
    m_header->clear();
    m_footer->clear();
}

QString LetterDocument::PlainText() const
{
    QString text = m_body->toPlainText();
    text.remove(kObject);
    // Pictures are object characters too; they count as content in IsEmpty.
    return text;
}

bool LetterDocument::IsEmpty() const
{
    if (!PlainText().trimmed().isEmpty())
        return false;
    return !m_body->toPlainText().contains(kObject);
}

QString LetterDocument::ToRtf() const
{
    return WriteRtf(*this);
}

bool LetterDocument::FromRtf(const QString& rtf, QString* error)
{
    return ReadRtf(rtf, *this, error);
}

void LetterDocument::SetHtml(const QString& html)
{
    Clear();
    m_body->setHtml(html);
}

void LetterDocument::SetPlainText(const QString& text)
{
    Clear();
    m_body->setPlainText(text);
}

bool LetterDocument::LoadFromFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QString latin = QString::fromLatin1(bytes.left(64));
    bool loaded = true;
    if (suffix == "htm" || suffix == "html") {
        SetHtml(QString::fromUtf8(bytes));
    } else if (suffix == "txt") {
        SetPlainText(QString::fromUtf8(bytes));
    } else if (suffix == "rtf" || LooksLikeRtf(latin)) {
        loaded = FromRtf(QString::fromLatin1(bytes), error);
    } else {
        SetPlainText(QString::fromUtf8(bytes));
    }
    if (loaded) {
        FileName = fileName;
        SetModified(false);
    }
    return loaded;
}

bool LetterDocument::SaveToFile(const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QByteArray bytes;
    if (suffix == "htm" || suffix == "html")
        bytes = m_body->toHtml().toUtf8();
    else if (suffix == "txt")
        bytes = PlainText().toUtf8();
    else
        bytes = ToRtf().toLatin1();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    FileName = fileName;
    SetModified(false);
    return true;
}

void LetterDocument::CopyFrom(const LetterDocument& other)
{
    Page = other.Page;
    for (auto [to, from] : {std::pair{m_body.get(), other.m_body.get()}, {m_header.get(), other.m_header.get()},
                            {m_footer.get(), other.m_footer.get()}}) {
        to->clear();
        to->setDefaultFont(from->defaultFont());
        QTextCursor(to).insertFragment(QTextDocumentFragment(from));
    }
}

void LetterDocument::AppendBody(const LetterDocument& other)
{
    QTextCursor cursor(m_body.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertFragment(QTextDocumentFragment(other.m_body.get()));
}

void InsertMergeField(QTextCursor& cursor, const QString& name)
{
    const QTextCharFormat base = cursor.charFormat();
    QTextCharFormat textFormat = base;
    textFormat.setProperty(LetterFormat::MergeFieldName, name);
    cursor.beginEditBlock();
    cursor.insertText(QString(kObject), MarkerFormat(LetterFormat::FieldStartObject, name, base));
    cursor.insertText(name, textFormat);
    cursor.insertText(QString(kObject), MarkerFormat(LetterFormat::FieldEndObject, name, base));
    cursor.setCharFormat(base);
    cursor.endEditBlock();
}

QStringList MergeFieldNames(const QTextDocument& document)
{
    QStringList names;
    for (const FieldSpan& field : FindFields(document))
        names.append(field.Name);
    return names;
}

void MergeDocument(QTextDocument& document, const std::function<QString(const QString& name)>& textFor)
{
    const QList<FieldSpan> fields = FindFields(document);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that the positions of the fields before stay true.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        cursor.setPosition(it->Start + 1);
        cursor.setPosition(it->End, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        {
            QTextCursor start(&document);
            start.setPosition(it->Start + 1);
            format = start.charFormat();
        }
        format.clearProperty(QTextFormat::ObjectType);
        format.setProperty(LetterFormat::MergeFieldName, it->Name);
        cursor.removeSelectedText();
        QString value = textFor(it->Name);
        value.replace("\r\n", "\n").replace('\r', '\n');
        const QStringList lines = value.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock();
            cursor.insertText(lines[i], format);
        }
    }
    cursor.endEditBlock();
}

int RemoveEmptyFieldParagraphs(QTextDocument& document)
{
    int removed = 0;
    QTextBlock block = document.begin();
    while (block.isValid()) {
        const QTextBlock next = block.next();
        bool hasField = false;
        bool onlyBlanks = true;
        for (auto it = block.begin(); !it.atEnd() && onlyBlanks; ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (IsMarker(format)) {
                hasField = true;
                continue;
            }
            const bool inField = format.hasProperty(LetterFormat::MergeFieldName);
            for (const QChar c : fragment.text())
                if (c.unicode() > 32 && !inField)
                    onlyBlanks = false;
            if (inField)
                for (const QChar c : fragment.text())
                    if (c.unicode() > 32)
                        onlyBlanks = false;
        }
        if (hasField && onlyBlanks) {
            QTextCursor cursor(block);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            if (next.isValid())
                cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            else if (block.previous().isValid()) {
                cursor.setPosition(block.previous().position() + block.previous().length() - 1);
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
            ++removed;
        }
        block = next;
    }
    return removed;
}
