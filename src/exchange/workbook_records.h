#pragma once

#include <QtGlobal>

// The record types of an older workbook's stream (the binary format of ".xls" files) that the reader and the writer
// of such workbooks know. Both files put them in their own scope with a using-directive.

namespace WorkbookRecords {

enum RecordType : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    Precision = 0x000E,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    DefaultColumnWidth = 0x0055,
    ColumnInfo = 0x007D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RichLabel = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Format = 0x041E,
    Bof = 0x0809,
};

}  // namespace WorkbookRecords
