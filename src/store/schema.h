#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

/// The field types of a table. The values are stored in table definitions and the user's column layouts.
enum class FieldType {
    AutoInc = 1,   ///< 32-bit, assigned on append; IDs are never reused.
    String = 2,    ///< Up to Size characters; a longer text is cut.
    SmallInt = 3,  ///< 16-bit signed.
    Word = 4,      ///< 16-bit unsigned.
    Integer = 5,   ///< 32-bit signed.
    Boolean = 6,   ///< 0, 1 or NULL.
    Float = 7,
    Date = 8,  ///< Without time.
    DateTime = 9,
    Memo = 10,  ///< Text of any length.
    Blob = 11   ///< Bytes.
};

struct FieldDef {
    QString Name;
    FieldType Type = FieldType::String;
    int Size = 0;  ///< Characters of a String; 0 for the other types.
    bool Required = false;
    QString Label;  ///< The name that the user sees; empty shows Name.
};

struct IndexDef {
    QString Name;  ///< Empty for the primary index on "Index".
    QStringList Fields;
    bool Unique = false;
    bool Descending = false;
    bool CaseInsensitive = false;
};

/// The layout of one table: its file name, such as "qvn_main.dat", and its fields and indexes in file order. The
/// name inside the database is the file name without its extension.
struct TableDef {
    QString FileName;
    QString Caption;
    QList<FieldDef> Fields;
    QList<IndexDef> Indexes;
    qint64 LastAutoInc = 0;  ///< The first row appended gets the next ID.
    int UserVersion = 0;

    QString Name() const;
    /// -1 when there is no such field; names ignore case.
    int FieldIndex(const QString& name) const;
    const IndexDef* FindIndex(const QString& name) const;
};

/// A typed constant for one field of a table, from the one schema definition:
///
///     inline constexpr Column<QString> Email{1, "Email"};
///     members.Set(Member::Email, address);
template <class T>
struct Column {
    int Ordinal;  ///< The field's position in its TableDef.
    const char* Name;
};
