/*
 * Builds a complete Jet 4 database file in memory from table descriptions. JetDatabase encodes the
 * rows into data pages first, because their number decides on which page each table starts; the
 * catalog and the usage maps are then made from those page numbers, and the pages are appended in
 * exactly that order. Rows and definitions take their offsets from the same LayOut, which keeps
 * the two in agreement. A row or definition that does not fit makes the whole result empty.
 */
#include "tests/support/jet_database.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>

// The layout follows the published descriptions of the format. Pages are 4096 bytes:
//
//     0       the database header, whose bytes from 0x18 on are scrambled with a fixed RC4 key
//     1       a data page that holds the usage maps of all tables, two rows a table (pages used, pages free)
//     2       the definition of the catalog, MSysObjects
//     3       the catalog's rows: itself and each table
//     then    for each table its definition page and its data pages
//
// A row is the column count, the fixed-size values, the variable-size values, their offsets from the last to the
// first with the end of the data before them, the count of variable columns and the null mask, whose bit is set for
// a value that is there (for a Boolean column: for True).

namespace {

// A page's number times this size is its position in the file, so page 2 starts at byte 8192.
// Every page must therefore have exactly this length.
constexpr int kPageSize = 4096;
constexpr int kMapPage = 1;
constexpr int kCatalogPage = 2;
constexpr int kRowOffsetsAt = 14;  // after the row count at 12
constexpr quint32 kHeaderKey = 0x6b39dac7;

// Overwrites bytes that must already exist; it does not extend the array. The value is stored with
// its low byte first whatever the host's order.
void Put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Append16(QByteArray& bytes, quint16 value)
{
    bytes.resize(bytes.size() + 2);
    Put16(bytes, static_cast<int>(bytes.size()) - 2, value);
}

void Append32(QByteArray& bytes, quint32 value)
{
    bytes.resize(bytes.size() + 4);
    Put32(bytes, static_cast<int>(bytes.size()) - 4, value);
}

// The bit pattern is copied into an integer first, so that the byte order can be applied to it.
void AppendDouble(QByteArray& bytes, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    bytes.resize(bytes.size() + 8);
    qToLittleEndian(bits, bytes.data() + bytes.size() - 8);
}

// Two bytes for each UTF-16 unit, without a terminator: "Ab" gives 4 bytes, and a character beyond
// the basic plane takes 4 by itself.
QByteArray Ucs2(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Works in place by XOR, so a second call with the same arguments restores the bytes. The key
// stream begins anew at from in each call, and from + length must lie within the array.
void Rc4(QByteArray& bytes, int from, int length, quint32 key)
{
    unsigned char keyBytes[4];
    qToLittleEndian(key, keyBytes);
    unsigned char state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + keyBytes[i % 4]) & 0xFF;
        std::swap(state[i], state[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[i]) & 0xFF;
        std::swap(state[i], state[j]);
        bytes[from + n] = static_cast<char>(bytes[from + n] ^ state[(state[i] + state[j]) & 0xFF]);
    }
}

// The size in the fixed part of a row, or -1 for a type kept in the variable part. Boolean is
// fixed with 0 bytes, because its value is held in the null mask alone.
int FixedSize(JetType type)
{
    switch (type) {
    case JetType::Boolean: return 0;
    case JetType::Byte: return 1;
    case JetType::Integer: return 2;
    case JetType::LongInteger:
    case JetType::Single: return 4;
    case JetType::Currency:
    case JetType::Double:
    case JetType::DateTime: return 8;
    case JetType::Binary:
    case JetType::Text:
    case JetType::OleObject:
    case JetType::Memo: return -1;
    }
    return -1;
}

// Days since 30 December 1899, with the time of day as the fraction: 31 December 1899 at noon
// gives 1.5. Earlier moments come out negative.
double Days(const QDateTime& moment)
{
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return static_cast<double>(epoch.msecsTo(moment)) / 86'400'000.0;
}

// Both lists have one entry for each column, in the table's order, and for every column exactly
// one of the two is -1.
struct Layout {
    QList<int> FixedOffset;  ///< -1 for a variable column
    QList<int> VarIndex;     ///< -1 for a fixed column
    int FixedBytes = 0;
    int VarCount = 0;
};

// For LongInteger, Text, Boolean, Double the fixed offsets are 0, -1, 4, 4 and the variable
// indexes -1, 0, -1, -1, with 12 fixed bytes and one variable column. The Boolean shares its
// offset with the Double as it takes no space.
Layout LayOut(const JetTable& table)
{
    Layout layout;
    for (const JetColumn& column : table.Columns) {
        const int size = FixedSize(column.Type);
        layout.FixedOffset.append(size >= 0 ? layout.FixedBytes : -1);
        layout.VarIndex.append(size >= 0 ? -1 : layout.VarCount++);
        if (size > 0)
            layout.FixedBytes += size;
    }
    return layout;
}

/// One row, or empty when a value does not fit.
QByteArray Row(const JetTable& table, const Layout& layout, const QVariantList& values)
{
    const int columns = static_cast<int>(table.Columns.size());
    QByteArray fixed(layout.FixedBytes, '\0');
    QList<QByteArray> variable(layout.VarCount);
    // One bit a column, rounded up to whole bytes: 8 columns need 1 byte, 9 need 2.
    QByteArray mask((columns + 7) / 8, '\0');
    for (int i = 0; i < columns; ++i) {
        const JetColumn& column = table.Columns[i];
        // A row may have fewer values than the table has columns; the rest count as null.
        const QVariant value = i < values.size() ? values[i] : QVariant();
        // For a Boolean, null and False look the same in the row: a clear bit.
        const bool present = column.Type == JetType::Boolean ? value.toBool() : !value.isNull();
        if (present)
            mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
        // A null still keeps its place: zeros in the fixed part, or an empty entry in the variable
        // part.
        if (value.isNull())
            continue;
        QByteArray bytes;
        switch (column.Type) {
        case JetType::Boolean: break;
        case JetType::Byte: bytes.append(static_cast<char>(value.toInt())); break;
        case JetType::Integer: Append16(bytes, static_cast<quint16>(value.toInt())); break;
        case JetType::LongInteger: Append32(bytes, static_cast<quint32>(value.toInt())); break;
        case JetType::Single: {
            const float number = value.toFloat();
            quint32 bits;
            std::memcpy(&bits, &number, sizeof bits);
            Append32(bytes, bits);
            break;
        }
        case JetType::Currency: {
            // Currency is a 64-bit integer in ten-thousandths, so 1.25 is stored as 12500.
            const qint64 scaled = std::llround(value.toDouble() * 10000);
            bytes.resize(8);
            qToLittleEndian(scaled, bytes.data());
            break;
        }
        case JetType::Double: AppendDouble(bytes, value.toDouble()); break;
        case JetType::DateTime: AppendDouble(bytes, Days(value.toDateTime())); break;
        case JetType::Text:
            bytes = Ucs2(value.toString());
            // Length counts characters and the data bytes, hence the factor 2. An empty result can
            // only mean failure, since a finished row has at least its column count.
            if (bytes.size() > column.Length * 2)
                return {};
            break;
        case JetType::Binary: bytes = value.toByteArray(); break;
        case JetType::Memo:
        case JetType::OleObject: {
            // Kept in the row: the length with the flag of inline data, and no page pointer.
            const QByteArray data = column.Type == JetType::Memo ? Ucs2(value.toString()) : value.toByteArray();
            // The top bit marks the data as inline. A memo "ab" has 4 bytes, so the first value is
            // 0x80000004, and with the two zero values the entry takes 16 bytes.
            Append32(bytes, static_cast<quint32>(data.size()) | 0x80000000u);
            Append32(bytes, 0);
            Append32(bytes, 0);
            bytes += data;
            break;
        }
        }
        // The bytes made above have exactly the size FixedSize gives for the type, so the
        // replacement never shifts the columns behind it.
        if (layout.FixedOffset[i] >= 0)
            fixed.replace(layout.FixedOffset[i], bytes.size(), bytes);
        else
            variable[layout.VarIndex[i]] = bytes;
    }

    QByteArray row;
    Append16(row, static_cast<quint16>(columns));
    row += fixed;
    QList<quint16> offsets;
    // Offsets count from the start of the row, its column count included. With one LongInteger and
    // a Text "Ab", the text starts at 2 + 4 = 6 and the data ends at 10, so 10 and then 6 are
    // written. An empty value has the same offset as what follows it; the mask alone tells it from
    // a null.
    for (const QByteArray& bytes : variable) {
        offsets.append(static_cast<quint16>(row.size()));
        row += bytes;
    }
    offsets.append(static_cast<quint16>(row.size()));  // the end of the data
    for (qsizetype i = offsets.size() - 1; i >= 0; --i)
        Append16(row, offsets[i]);
    Append16(row, static_cast<quint16>(layout.VarCount));
    row += mask;
    return row;
}

// Collects rows from the end of the page downwards, while the table of their offsets grows upwards
// from byte 14. The row count, offsets and free space enter the page only in Bytes().
class DataPage {
public:
    // The owner is the page number of the table's definition; the page of usage maps passes 0.
    explicit DataPage(quint32 owner) : m_page(kPageSize, '\0')
    {
        m_page[0] = 0x01;
        m_page[1] = 0x01;
        Put32(m_page, 4, owner);
    }

    /// False when the row does not fit.
    bool Add(const QByteArray& row)
    {
        const int count = static_cast<int>(m_offsets.size());
        // Counts the two bytes for the new row's own offset as well. An empty page thus takes a
        // row of at most 4096 - 16 = 4080 bytes.
        if (m_dataStart - row.size() < kRowOffsetsAt + 2 * (count + 1))
            return false;
        m_dataStart -= static_cast<int>(row.size());
        m_page.replace(m_dataStart, row.size(), row);
        m_offsets.append(m_dataStart);
        return true;
    }

    int RowCount() const { return static_cast<int>(m_offsets.size()); }

    // Fills in a copy, so rows can still be added afterwards.
    QByteArray Bytes() const
    {
        QByteArray page = m_page;
        Put16(page, 12, static_cast<quint16>(m_offsets.size()));
        for (int i = 0; i < m_offsets.size(); ++i)
            Put16(page, kRowOffsetsAt + 2 * i, static_cast<quint16>(m_offsets[i]));
        // The free bytes between the offsets and the lowest row. After a single row of 100 bytes
        // that is 3996 - 14 - 2 = 3980.
        Put16(page, 2, static_cast<quint16>(m_dataStart - kRowOffsetsAt - 2 * m_offsets.size()));
        return page;
    }

private:
    QByteArray m_page;
    QList<int> m_offsets;
    int m_dataStart = kPageSize;
};

/// An inline usage map: the first page and a bit for each page from it.
QByteArray UsageMap(quint32 firstPage, int pageCount)
{
    // The leading zero byte is the map's type, inline. Three pages from page 5 give 00, then 05 00
    // 00 00, then the bits 07.
    QByteArray map(1, '\0');
    Append32(map, firstPage);
    // Even a map of no pages keeps one byte of bits, as the maps of free pages do.
    QByteArray bits(qMax(1, (pageCount + 7) / 8), '\0');
    for (int i = 0; i < pageCount; ++i)
        bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    return map + bits;
}

// Lays out 63 bytes of header, 25 bytes for each column and then all the names in the same order.
// The two map arguments are references to rows on the map page, as addMaps in JetDatabase makes
// them.
QByteArray Definition(const JetTable& table, bool system, quint32 usedMap, quint32 freeMap)
{
    const Layout layout = LayOut(table);
    QByteArray page(63, '\0');
    page[0] = 0x02;
    page[1] = 0x01;
    Put32(page, 16, static_cast<quint32>(table.Rows.size()));
    page[40] = system ? 0x53 : 0x4e;
    const auto columns = static_cast<quint16>(table.Columns.size());
    Put16(page, 41, columns);
    Put16(page, 43, static_cast<quint16>(layout.VarCount));
    Put16(page, 45, columns);
    Put32(page, 55, usedMap);
    Put32(page, 59, freeMap);
    for (int i = 0; i < table.Columns.size(); ++i) {
        const JetColumn& column = table.Columns[i];
        QByteArray entry(25, '\0');
        entry[0] = static_cast<char>(column.Type);
        Put16(entry, 5, static_cast<quint16>(i));
        // A fixed column gets 0 here and a variable one gets 0 as its fixed offset below. The flag
        // in byte 15 tells which of the two numbers applies.
        Put16(entry, 7, static_cast<quint16>(qMax(0, layout.VarIndex[i])));
        Put16(entry, 9, static_cast<quint16>(i));
        if (column.Type == JetType::Text || column.Type == JetType::Memo)
            Put16(entry, 11, 0x0409);  // the general sort order
        const bool isFixed = layout.FixedOffset[i] >= 0;
        entry[15] = static_cast<char>((isFixed ? 0x01 : 0x00) | 0x02);  // fixed size; may be empty
        Put16(entry, 21, static_cast<quint16>(qMax(0, layout.FixedOffset[i])));
        const int size = column.Type == JetType::Text                                        ? column.Length * 2
                         : column.Type == JetType::Boolean                                   ? 1
                         : column.Type == JetType::Memo || column.Type == JetType::OleObject ? 0
                         : column.Type == JetType::Binary                                    ? 255
                                                                                             : FixedSize(column.Type);
        Put16(entry, 23, static_cast<quint16>(size));
        page += entry;
    }
    for (const JetColumn& column : table.Columns) {
        const QByteArray name = Ucs2(column.Name);
        Append16(page, static_cast<quint16>(name.size()));
        page += name;
    }
    // The length leaves out the first 8 bytes, and has to be taken before the padding. Ten columns
    // with names of 8 letters need 63 + 250 + 180 = 493 bytes, so 485 is stored.
    Put32(page, 8, static_cast<quint32>(page.size() - 8));
    // A definition is never continued on a second page, so many columns or long names end in
    // failure here.
    if (page.size() > kPageSize)
        return {};
    page.resize(kPageSize, '\0');
    return page;
}

QByteArray Header()
{
    QByteArray page(kPageSize, '\0');
    page[1] = 0x01;
    // The explicit length of 16 keeps the zero byte after the 15 characters.
    page.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    Put32(page, 0x14, 1);       // the version: Jet 4
    Put16(page, 0x3c, 1252);    // code page
    Put32(page, 0x3e, 0);       // not encrypted
    Put16(page, 0x6e, 0x0409);  // sort order
    // Must follow the other fields: code page, encryption key and sort order lie within the
    // scrambled bytes 0x18 to 0x97. The version at 0x14 lies before them and stays readable.
    Rc4(page, 0x18, 128, kHeaderKey);
    return page;
}

// A table's Id is the number of its definition page, which leads from its name to its data.
// definitionPages needs an entry for each table, in the same order.
JetTable Catalog(const QList<JetTable>& tables, const QList<quint32>& definitionPages)
{
    JetTable catalog{.Name = "MSysObjects",
                     .Columns = {{"Id", JetType::LongInteger},
                                 {"ParentId", JetType::LongInteger},
                                 {"Name", JetType::Text, 128},
                                 {"Type", JetType::Integer},
                                 {"DateCreate", JetType::DateTime},
                                 {"DateUpdate", JetType::DateTime},
                                 {"Flags", JetType::LongInteger},
                                 {"LvProp", JetType::OleObject}}};
    // A fixed moment rather than the current one, so that the catalog does not depend on when it
    // is made.
    const QDateTime created(QDate(2024, 1, 15), QTime(9, 0));
    constexpr qint32 kTablesFolder = 0x0F000001;
    catalog.Rows.append({kCatalogPage, kTablesFolder, "MSysObjects", 1, created, created,
                         static_cast<qint32>(0x80000002u), QVariant()});
    for (int i = 0; i < tables.size(); ++i)
        catalog.Rows.append({static_cast<qint32>(definitionPages[i]), kTablesFolder, tables[i].Name, 1, created,
                             created, 0, QVariant()});
    return catalog;
}

/// The data pages of a table, numbered from firstPage; empty when a row does not fit.
bool DataPages(const JetTable& table, quint32 definitionPage, QList<QByteArray>& pages)
{
    const Layout layout = LayOut(table);
    DataPage page(definitionPage);
    for (const QVariantList& values : table.Rows) {
        const QByteArray row = Row(table, layout, values);
        if (row.isEmpty())
            return false;
        // A full page is closed and the row tried once more on a new one. If it fails there too,
        // it is larger than any page can hold. After false, pages may still contain those finished
        // earlier, so callers must not use them.
        if (!page.Add(row)) {
            pages.append(page.Bytes());
            page = DataPage(definitionPage);
            if (!page.Add(row))
                return false;
        }
    }
    // Appended even without rows, so every table has at least one data page.
    pages.append(page.Bytes());
    return true;
}

}  // namespace

QByteArray JetDatabase(const QList<JetTable>& tables)
{
    // Page numbers first: each table's definition, then its data pages.
    QList<QList<QByteArray>> data(tables.size());
    QList<quint32> definitionPages;
    // The first table's definition goes on page 4, after the catalog's single data page. If that
    // table has two data pages, 5 and 6, the next definition is on page 7.
    quint32 next = kCatalogPage + 2;
    for (int i = 0; i < tables.size(); ++i) {
        definitionPages.append(next);
        if (!DataPages(tables[i], next, data[i]))
            return {};
        next += 1 + static_cast<quint32>(data[i].size());
    }
    const JetTable catalog = Catalog(tables, definitionPages);
    QList<QByteArray> catalogData;
    // The numbers given out above leave just page 3 for the catalog's rows. A second page would
    // shift every table, so a list of tables too long for one page is refused.
    if (!DataPages(catalog, kCatalogPage, catalogData) || catalogData.size() != 1)
        return {};

    DataPage maps(0);
    // Adds the pair of maps for one table and returns references to them, the page number above
    // the low byte and the row in it. The catalog gets 0x100 and 0x101, the first table 0x102 and
    // 0x103. The map of free pages has no bit set.
    const auto addMaps = [&](quint32 firstPage, int pageCount) {
        const auto row = static_cast<quint32>(maps.RowCount());
        maps.Add(UsageMap(firstPage, pageCount));
        maps.Add(UsageMap(firstPage, 0));
        return std::pair{(kMapPage << 8) | row, (kMapPage << 8) | (row + 1)};
    };

    // From here the pages must be appended in the order of their numbers, because nothing else
    // fixes where a page ends up.
    QByteArray file = Header();
    const auto [catalogUsed, catalogFree] = addMaps(kCatalogPage + 1, 1);
    QList<std::pair<quint32, quint32>> tableMaps;
    for (int i = 0; i < tables.size(); ++i)
        tableMaps.append(addMaps(definitionPages[i] + 1, static_cast<int>(data[i].size())));
    // Taken only after every addMaps call, since Bytes() gives a copy that later rows would not
    // reach.
    file += maps.Bytes();
    const QByteArray catalogDefinition = Definition(catalog, true, catalogUsed, catalogFree);
    if (catalogDefinition.isEmpty())
        return {};
    file += catalogDefinition;
    file += catalogData.first();
    for (int i = 0; i < tables.size(); ++i) {
        const QByteArray definition = Definition(tables[i], false, tableMaps[i].first, tableMaps[i].second);
        if (definition.isEmpty())
            return {};
        file += definition;
        for (const QByteArray& page : data[i])
            file += page;
    }
    return file;
}
