/*
 * Each operation does nothing and returns false at once, whatever its argument, so no file is
 * created, and the error text it leaves is empty.
 */
#include "exchange/compound_file_writer.h"

// PENDING
class CompoundFileWriter::Private {};
CompoundFileWriter::CompoundFileWriter() = default;
CompoundFileWriter::~CompoundFileWriter() = default;
bool CompoundFileWriter::Open(const QString&) { return false; }
bool CompoundFileWriter::BeginStream(const QString&) { return false; }
bool CompoundFileWriter::Write(const QByteArray&) { return false; }
bool CompoundFileWriter::Close() { return false; }
QString CompoundFileWriter::Error() const { return {}; }
