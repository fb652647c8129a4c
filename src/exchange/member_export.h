#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class PagedOutput;
class QPagedPaintDevice;
struct PagedOutputOptions;

// The export of the list's members to a file or to the printer: delimited text, HTML contact cards or an HTML table,
// the office formats (workbooks old and new, Word, RTF, OpenDocument text, PDF, XML), and printed tables or contact
// cards. The export dialog, the print dialog, the list's backup and the mailed member list all run ExportMemberList.
// Rows are read with joined queries in the members' order and streamed to the file or the page, so that a list of a
// million members is exported in memory that does not grow with it. A text or HTML file replaces the old one only when
// the export is complete (QSaveFile), so that an error or a Cancel leaves the earlier file as it was.

/// The fields of an export, by their position in the dialogs' field lists. An empty set means every field.
enum class ExportField : int {
    Email = 0,
    GroupMembership = 1,
    FullName = 2,
    Title = 3,
    FirstName = 4,
    LastName = 5,
    Company = 6,
    Address = 7,
    City = 8,
    State = 9,
    Zip = 10,
    Country = 11,
    Phone = 12,
    MobilePhone = 13,
    Fax = 14,
    Birthday = 15,
    Sex = 16,
    Language = 17,
    InsertionDate = 18,
    Notes = 19,
    MemberId = 20,
    AllCustomFields = 21,
};
inline constexpr int kExportFieldCount = 22;

/// A set of fields, bit n for position n.
using ExportFieldSet = std::uint32_t;
inline constexpr ExportFieldSet ExportFieldBit(ExportField field)
{
    return ExportFieldSet{1} << static_cast<int>(field);
}

/// The entries of the dialogs' field lists, in position order ("Email", "Group Membership"... "All Custom Fields").
const QStringList& ExportFieldListEntries();

/// Where a print run draws its pages. The print dialog provides the chosen printer; without one, printing fails
/// with the export's printing error.
class MemberListPrinter {
public:
    virtual ~MemberListPrinter() = default;
    /// The device to draw on, with the document's title set; null when printing cannot start.
    virtual QPagedPaintDevice* BeginDocument(const QString& title) = 0;
    /// Ends the document (the pages go to the printer) and clears the title; false when that failed.
    virtual bool EndDocument() = 0;
    /// Gives up a document that failed or was cancelled half-way, while the paged output may still be painting on
    /// the device: it goes only after this. By default as EndDocument does.
    virtual void AbortDocument() { EndDocument(); }
    /// What draws the rows and cards on the device: the paged output, unless a printer lays out pages of its own.
    virtual std::unique_ptr<PagedOutput> MakeOutput(QPagedPaintDevice& device, const PagedOutputOptions& options);
};

struct MemberListExport {
    QString FileName;            ///< Empty: print through Printer.
    QString Title;               ///< The heading of a printed list or an HTML page.
    bool DisplayedOnly = false;  ///< Only the members that the main window shows.
    QString GroupFilter;         ///< Only the members of this group.
    bool ShowErrors = true;      ///< Error dialogs; otherwise the program's last-error text.
    /// Where a print run (an empty FileName) draws; printing without one raises "Incompatible backup format".
    MemberListPrinter* Printer = nullptr;
    ExportFieldSet FieldSet = 0;
    bool Backup = false;
    bool Cards = false;       ///< Contact cards rather than a table; printing and HTML only.
    QString Delimiter;        ///< Delimited text; "," when empty, "T" or "TAB" (any case) the tab.
    QStringList SelectedIds;  ///< The members' Index values; empty: no selection.
    int Indent = 5;           ///< Blanks before each printed line.
    /// Older workbooks (".xls"): after this many rows a file is closed and the rows go on in the next free name
    /// with "_2", "_3"... before the extension.
    int RowsPerFile = 65500;
};

/// Runs one export. True when it ran to its end.
bool ExportMemberList(const MemberListExport& run);

/// The current member's contact card as a whole HTML page, titled "Contact Card".
QString GetCurrentMemberCardHtml();

/// The save dialog "Choose an Export Filename"; the chosen name, or currentFile when cancelled.
QString PromptForExportFile(const QString& currentFile);
