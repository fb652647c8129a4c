/*
 * Prepares one SQL statement on the database's connection and hands out its rows as the caller
 * steps through them. The constructor prepares and binds, Next moves on, and the column methods
 * read the row that the last step reached, so their values count only after Next has returned
 * true. Once m_done is set, Next no longer touches SQLite.
 */
#include "store/row_reader.h"

#include "store/statement.h"

#include <QStringDecoder>

#include <cstring>

RowReader::RowReader(Database& database, const QString& sql, const QList<Value>& values)
    : m_connection(database.Handle())
{
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_connection, text.constData(), static_cast<int>(text.size() + 1), 0, &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        RaiseSqliteError(m_connection, rc);
    }
    // Blank text or a mere comment prepares with SQLITE_OK but gives no statement, so the result
    // code alone does not show it.
    if (m_statement == nullptr)
        throw EDatabaseError(EngineError::SyntaxError, "The statement is empty");
    const int count = sqlite3_bind_parameter_count(m_statement);
    // SQLite counts placeholders from 1. Values beyond the last placeholder are ignored, and a
    // placeholder without a value reads as NULL.
    for (qsizetype i = 0; i < values.size() && i < count; ++i)
        BindValue(m_statement, static_cast<int>(i + 1), values[i]);
}

RowReader::~RowReader()
{
    sqlite3_finalize(m_statement);
}

bool RowReader::Next()
{
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // Set for an error as well as for the end: a further step after the reset would run the
    // statement again from its first row.
    m_done = true;
    if (rc == SQLITE_DONE) {
        // Ends the statement's read at once, so that it holds no snapshot while the others go on.
        sqlite3_reset(m_statement);
        return false;
    }
    sqlite3_reset(m_statement);
    RaiseSqliteError(m_connection, rc);
}

int RowReader::ColumnCount() const
{
    return sqlite3_column_count(m_statement);
}

Value RowReader::At(int column) const
{
    return ColumnValue(m_statement, column);
}

QString RowReader::Text(int column) const
{
    // Asked for before the length, since a number is first converted and the length must be that
    // of its text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (text == nullptr)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

void RowReader::TextInto(int column, QString& text) const
{
    const auto* bytes = reinterpret_cast<const uchar*>(sqlite3_column_text(m_statement, column));
    if (bytes == nullptr) {
        text.truncate(0);
        return;
    }
    const qsizetype size = sqlite3_column_bytes(m_statement, column);
    // A UTF-8 text never has more UTF-16 units than bytes, and its ASCII part has one for each byte: that part is
    // widened as it is, and only what follows it goes through the decoder.
    if (text.size() != size)
        text.resize(size);
    QChar* out = text.data();
    qsizetype ascii = 0;
    for (quint64 eight; ascii + 8 <= size; ascii += 8) {
        std::memcpy(&eight, bytes + ascii, 8);
        // The mask tests the top bit of eight bytes at once. A set bit means a non-ASCII byte
        // among them, and the loop below finds where.
        if (eight & 0x8080808080808080)
            break;
        for (int i = 0; i < 8; ++i)
            out[ascii + i] = QChar(bytes[ascii + i]);
    }
    while (ascii < size && bytes[ascii] < 0x80) {
        out[ascii] = QChar(bytes[ascii]);
        ++ascii;
    }
    if (ascii == size)
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar* end =
        decoder.appendToBuffer(out + ascii, QByteArrayView(reinterpret_cast<const char*>(bytes) + ascii, size - ascii));
    // For "Zoë", which has 4 bytes, the buffer gets 4 units: 2 are widened, the decoder makes 1 of
    // the last 2 bytes, and the cut leaves 3.
    text.truncate(end - text.constData());
}

QByteArrayView RowReader::Utf8(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (bytes == nullptr)
        return {};
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

qint64 RowReader::Integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool RowReader::IsNull(int column) const
{
    // Ask this before reading the column as another type: SQLite leaves the type undefined after a
    // conversion.
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}
