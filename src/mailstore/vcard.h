#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The vCard reader and writer of the contact folders, for the versions 2.1, 3.0 and 4.0 that phones, address-book
// servers and desktop programs write.
//
// The files belong to the user and to the tools that keep them in step with a server, so an update must change only
// what the program changed. Each property therefore keeps the bytes it was read from, folds and line end included,
// and a card is written back from those bytes wherever the property is untouched: every property and parameter that
// we do not know, the file's version and its folding survive an update byte for byte. A line that is no property, and
// a card inside a card (2.1's AGENT), are kept as bytes in the same way. Only a property that the program set is
// written anew, in the card's own version and line ending.
//
// Values are kept as they stand after the transfer encoding (2.1's quoted-printable and base64) and the character
// set are undone, with the backslash escapes still in; SplitValue and JoinValue read and write the texts inside.

/// One parameter, its name in capitals. A bare 2.1 value ("TEL;WORK;VOICE") is a TYPE parameter that remembers it.
struct VCardParameter {
    QString Name;
    QStringList Values;
    bool Bare = false;
};

struct VCardProperty {
    QString Group;  ///< "item1" of "item1.EMAIL"; empty for most.
    QString Name;   ///< In capitals.
    QList<VCardParameter> Parameters;
    QString Value;        ///< Decoded from its transfer encoding and character set; escapes still in.
    QByteArray Original;  ///< The lines as read, with their line ends; empty once the property is set anew.

    /// The values of a parameter, all of them when it appears more than once; TYPE values are compared without case.
    QStringList ParameterValues(QStringView name) const;
    bool HasType(QStringView type) const;
    /// Sets or, for an empty list, removes a parameter.
    void SetParameter(const QString& name, const QStringList& values);
    /// The new value, which makes the property one that is written anew.
    void SetValue(const QString& value);
};

struct VCard {
    QString Version;                  ///< "2.1", "3.0" or "4.0" as the card says; "3.0" for a card that does not.
    QList<VCardProperty> Properties;  ///< The lines between BEGIN and END, VERSION among them, in their order.
    QByteArray LineEnd = "\r\n";      ///< That of the card's first line, used for the lines written anew.
    QByteArray BeginLine;             ///< BEGIN and END as read; empty for a new card.
    QByteArray EndLine;

    /// The first property of that name, or null.
    const VCardProperty* Find(QStringView name) const;
    VCardProperty* Find(QStringView name);
    /// The positions of every property of that name, in file order.
    QList<qsizetype> IndexesOf(QStringView name) const;
    /// The first property of that name, added at the end (before nothing: END is written apart) when there is none.
    VCardProperty& Ensure(const QString& name);
    /// Removes every property of that name.
    void RemoveAll(QStringView name);
    /// The value of the first property of that name, as text (escapes undone); empty when there is none.
    QString Text(QStringView name) const;
    /// Sets the first property of that name to this text (escaped), adding it when needed; an empty text removes
    /// every property of the name.
    void SetText(const QString& name, const QString& text);
};

/// Every card in the data, in order. What is no card (text outside BEGIN and END, a card without END at the end of
/// the data) is passed over; nothing raises. LF, CR LF and a byte-order mark are accepted.
QList<VCard> ReadVCards(const QByteArray& data);

/// The card from BEGIN to END with its line ends: the properties that are untouched as they were read, the others
/// written in the card's version and folded at 75 bytes. In a 2.1 card a value that is not plain ASCII is written as
/// UTF-8 in quoted-printable on one line.
QByteArray WriteVCard(const VCard& card);

/// The parts of a value separated by this character (";" for the parts of N and ADR, "," for lists), with their
/// escapes undone. An empty value gives one empty part.
QStringList SplitValue(QStringView value, QChar separator);
/// The reverse: each part escaped, joined by the separator.
QString JoinValue(const QStringList& parts, QChar separator);
/// A text as a value: backslash, comma, semicolon and line breaks escaped.
QString EscapeValue(QStringView text);
