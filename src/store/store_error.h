#pragma once

#include "foundation/errors.h"

/// The engine's error numbers. Callers and stored logs know them, so they keep their values.
enum class EngineError {
    None = 0,
    RecordChanged = 8708,  ///< The row was changed or deleted by another user since it was read.
    TableDamaged = 8965,   ///< Also for 8711, 8961 to 8963, 9217, 9218, 9998, 10023 and 10029 of older files.
    DuplicateKey = 9729,
    RecordLocked = 10241,  ///< Another connection holds the lock that a write needs.
    TableLocked = 10258,
    TableExclusive = 11013,  ///< Another program holds the table alone.
    ForeignFormat = 12036,   ///< The file is no database of ours; it is never repaired or overwritten.
    SyntaxError = 11949,     ///< A statement or filter that the dialect cannot read.
    UnknownField = 11950,
    UnknownTable = 11010,
    Cancelled = 11951,  ///< The user stopped a statement; its changes were undone.
    General = 11000
};

/// The codes that mean a damaged table, which opening repairs.
bool IsDamageCode(int code);

/// An error of the engine. Its text names what went wrong in words that callers may search, such as "duplicate",
/// "Corrupt" or "not found".
class EDatabaseError : public EError {
public:
    EDatabaseError(EngineError code, const QString& message) : EError(message), m_code(code) {}

    EngineError Code() const { return m_code; }
    int ErrorCode() const { return static_cast<int>(m_code); }

private:
    EngineError m_code;
};
