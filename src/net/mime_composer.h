#pragma once

class QRandomGenerator;

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

/// The transfer encoding of a part.
enum class TEncodingType { etBase64, etQuotedPrintable, etNoEncoding, et7Bit };

/// Recipients that the composer keeps for its callers; it writes nothing from them.
struct TMailRecipients {
    QStringList Addresses;
    QStringList Names;
};

/// One MIME part: its header lines in the order they were first set, its content raw and encoded, and its parts.
class TEmailServerPart2 {
public:
    virtual ~TEmailServerPart2() = default;

    /// The value of a header line: the text after the colon up to the first ";" outside quotes, trimmed and
    /// unquoted. Names compare without case.
    QString HeaderValue(const QString& name) const;
    QString HeaderParameter(const QString& name, const QString& parameter) const;
    /// Replaces the value and keeps the parameters; a missing line is added; no value deletes the line.
    void SetHeaderValue(const QString& name, const QString& value);
    /// Replaces the parameter in place, or appends "; parameter=value".
    void SetHeaderParameter(const QString& name, const QString& parameter, const QString& value);
    void RemoveHeader(const QString& name);

    /// Sets the encoded content from the raw one, and the Content-Transfer-Encoding line to match.
    void Encode(TEncodingType encoding);
    /// The raw content, from the encoded one where only that is known.
    QByteArray RawContent();

    QStringList HeaderLines;
    QByteArray Encoded;
    QByteArray Raw;
    bool Decoded = false;
    bool Embedded = false;
    TEmailServerPart2* Parent = nullptr;
    /// The boundary of the parent, written in the delimiter line before this part.
    QString Boundary;
    /// The parts inside this one, in order; the composer owns them all.
    std::vector<TEmailServerPart2*> Parts;

protected:
    qsizetype LineOf(const QString& name) const;
};

/// Builds the MIME body of a message: a plain text, an HTML text, inline pictures and attachments, nested as
/// mixed (related (alternative (plain, HTML), pictures), attachments) with every level that is not needed left out.
/// The message itself is the top part: after Build, Encoded is the body and Header() its header lines.
class TEmailServerMime : public TEmailServerPart2 {
public:
    TEmailServerMime();

    void Reset();
    void SetMessageId(const QString& domain);
    /// The same, stamped with a moment that the caller has at hand.
    void SetMessageId(const QString& domain, const QDateTime& at);
    QString GetMessageId() const { return HeaderValue("Message-ID"); }
    void SetPlainText(const QString& text);
    void SetHtmlText(const QString& text);
    /// Reads the file (an EError when it cannot) and adds it, base64-encoded, as a picture or an attachment.
    void AddFile(const QString& fileName, bool embedded, const QString& contentId = {});
    void Build();
    QString GetBoundary() const { return HeaderParameter("Content-Type", "boundary"); }

    /// The message-level header lines, each followed by CR LF.
    QByteArray Header() const;
    const QByteArray& Body() const { return Encoded; }

    /// The character set of the text parts and of encoded file names.
    QString Charset = "iso-8859-1";
    TEncodingType TextEncoding = TEncodingType::etQuotedPrintable;
    /// The size in bytes of the last body built, in decimal.
    QString ContentLength;
    TMailRecipients To;
    TMailRecipients Cc;
    TMailRecipients Bcc;

    QStringList PlainLines;
    QStringList HtmlLines;

    /// The generator of the message ID's and the boundaries' random parts; none: the program's.
    QRandomGenerator* Random = nullptr;

private:
    void SetText(const QString& text, bool html);
    void Restructure();
    TEmailServerPart2* MakeContainer(TEmailServerPart2* parent, const QString& kind);
    TEmailServerPart2* Innermost() const;
    void TakeContentOf(TEmailServerPart2& part);
    void WriteParts(const TEmailServerPart2& container, QByteArray& out) const;
    int Count(bool pictures) const;

    std::unique_ptr<TEmailServerPart2> m_plain;
    std::unique_ptr<TEmailServerPart2> m_html;
    std::vector<std::unique_ptr<TEmailServerPart2>> m_files;  ///< In the order added.
    std::vector<std::unique_ptr<TEmailServerPart2>> m_containers;
    TEmailServerPart2* m_mixed = nullptr;
    TEmailServerPart2* m_related = nullptr;
    TEmailServerPart2* m_alternative = nullptr;
    bool m_dirty = false;
    int m_fileCounter = 0;
};
