#include "exchange/member_export.h"

#include "database/data_module.h"
#include "database/open_database.h"
#include "database/table_actions.h"
#include "exchange/member_card.h"
#include "exchange/member_rows.h"
#include "exchange/paged_output.h"
#include "exchange/table_files.h"
#include "foundation/debug_log.h"
#include "foundation/errors.h"
#include "foundation/file_names.h"
#include "foundation/format.h"
#include "foundation/foundation_host.h"
#include "foundation/hourglass.h"
#include "foundation/last_error.h"
#include "foundation/member_address.h"
#include "foundation/progress.h"
#include "foundation/prompts.h"
#include "foundation/settings/debug_settings.h"
#include "platform/program_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {

constexpr char kTag[] = "ExportMembers";

constexpr char kOpenError[] =
    "An error was encountered writing your mailing list to the file, %s.  Check that the folder exists and try again.";
constexpr char kFileError[] = "An error was encountered exporting your mailing list to the file, %s.  Check that you "
                              "have sufficient disk space and try again.";
constexpr char kPrintError[] = "An error was encountered printing your mailing list";
constexpr char kLastError[] = "Error encountered exporting your mailing list";
constexpr char kNoMembers[] = "There are no members to export.";

/// The text file is written out after this many members.
constexpr int kFlushInterval = 20;

/// A table's columns in their order, with their titles.
struct ExportColumn {
    ExportField Field;
    const char* Title;
};
constexpr ExportColumn kColumns[] = {
    {ExportField::MemberId, "Member ID"},
    {ExportField::Email, "E-mail"},
    {ExportField::GroupMembership, "Group"},
    {ExportField::FullName, "Full Name"},
    {ExportField::Title, "Title"},
    {ExportField::FirstName, "First Name"},
    {ExportField::LastName, "Last Name"},
    {ExportField::Company, "Company"},
    {ExportField::Address, "Address"},
    {ExportField::City, "City"},
    {ExportField::State, "State"},
    {ExportField::Zip, "ZIP"},
    {ExportField::Country, "Country"},
    {ExportField::Phone, "Phone"},
    {ExportField::MobilePhone, "Mobile Phone"},
    {ExportField::Fax, "Fax"},
    {ExportField::Birthday, "Birthday"},
    {ExportField::Sex, "Sex"},
    {ExportField::Language, "Language"},
    {ExportField::InsertionDate, "Insertion Date"},
    {ExportField::Notes, "Notes"},
};

/// The formats that the export hands to a table file writer, and the one that no writer here can make.
struct ExportComponent {
    std::optional<TableFileFormat> Format;
    QString Unavailable;  ///< Why the file cannot be written; empty when it can.
};

/// The cancel of a run, which ends the member loop at once.
struct ExportCancelled {};

QString LowerExtension(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

/// The writer of a file, or nothing when the export writes it itself.
std::optional<ExportComponent> GetExportComponent(const QString& fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    const QString extension = LowerExtension(fileName);
    if (extension == u"mdb")
        return ExportComponent{.Unavailable = QStringLiteral("Access databases cannot be written by this program")};
    if (extension == u"xls")
        return Instance<TDebugSettings>().UseAlternativeExcelExport
                   ? std::nullopt
                   : std::optional(ExportComponent{.Format = TableFileFormat::Excel97});
    static const struct {
        const char* Extension;
        TableFileFormat Format;
    } kinds[] = {{"xlsx", TableFileFormat::Spreadsheet}, {"xml", TableFileFormat::Xml},
                 {"doc", TableFileFormat::Word},         {"pdf", TableFileFormat::Pdf},
                 {"rtf", TableFileFormat::Rtf},          {"odt", TableFileFormat::OpenDocumentText}};
    for (const auto& kind : kinds)
        if (extension == QLatin1String(kind.Extension))
            return ExportComponent{.Format = kind.Format};
    return std::nullopt;
}

bool IsExcluded(const QString& address)
{
    return Foundation().IsRestrictedAddress(address);
}

QString TabOrDelimiter(const QString& delimiter)
{
    if (delimiter.isEmpty())
        return QStringLiteral(",");
    if (delimiter.compare(u"T", Qt::CaseInsensitive) == 0 || delimiter.compare(u"TAB", Qt::CaseInsensitive) == 0)
        return QStringLiteral("\t");
    return delimiter;
}

/// A line of delimited text written into room that is kept from one line to the next: the room's size is what it
/// holds, and only the first Used characters are the line.
struct TextLine {
    QString Room;
    qsizetype Used = 0;

    QStringView Text() const { return QStringView(Room).first(Used); }

    /// Appends a cell after the separator, in double quotes with a double quote inside doubled when asked; with
    /// oneLine every line break (CR LF, CR or LF) becomes a vertical bar, as AddressLinesToText joins lines.
    void AppendCell(QStringView separator, QStringView text, bool quote, bool oneLine)
    {
        const qsizetype need = Used + separator.size() + (quote ? text.size() * 2 + 2 : text.size());
        if (Room.size() < need)
            Room.resize(std::max(need, Room.size() * 2));
        QChar* const begin = Room.data();
        QChar* out = std::copy(separator.begin(), separator.end(), begin + Used);
        if (quote)
            *out++ = u'"';
        if (!quote && !oneLine) {
            out = std::copy(text.begin(), text.end(), out);
        } else {
            // Most characters are none of the three that change, which one test tells.
            constexpr quint64 kChanged = quint64{1} << u'\n' | quint64{1} << u'\r' | quint64{1} << u'"';
            for (const QChar* in = text.begin(), *end = text.end(); in != end; ++in) {
                QChar c = *in;
                if (c.unicode() < 64 && (kChanged >> c.unicode() & 1)) {
                    if (c == u'"') {
                        if (quote)
                            *out++ = c;
                    } else if (oneLine) {
                        if (c == u'\r' && in + 1 != end && in[1] == u'\n')
                            ++in;
                        c = u'|';
                    }
                }
                *out++ = c;
            }
        }
        if (quote)
            *out++ = u'"';
        Used = out - begin;
    }
};

/// A value that would otherwise break its line into other cells: it holds the delimiter or a line break that stays,
/// or begins with a double quote.
bool NeedsQuotes(const QString& text, const QString& delimiter, bool lineBreaksStay)
{
    if (text.startsWith(u'"'))
        return true;
    const QChar single = delimiter.size() == 1 ? delimiter[0] : QChar();
    for (const QChar c : text)
        if (c == single || (lineBreaksStay && (c == u'\n' || c == u'\r')))
            return true;
    return delimiter.size() > 1 && text.contains(delimiter);
}

/// The lines of a text on one line, between vertical bars, as AddressLinesToText joins them.
QString OnOneLine(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
        ++i;
    if (i == text.size())
        return text;
    QString line;
    line.reserve(text.size());
    line.append(QStringView(text).left(i));
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        line.append(c == u'\r' || c == u'\n' ? QChar(u'|') : c);
    }
    return line;
}

/// Raises EError when the file cannot be made. A save file is opened in its place and given up, which leaves a file
/// of that name as it was.
void CheckFileCanBeMade(const QString& fileName)
{
    if (const QFileInfo existing(fileName); existing.exists() && !existing.isFile())
        throw EError(QString("%1 is not a file").arg(QDir::toNativeSeparators(fileName)));
    QSaveFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        throw EError(probe.errorString());
    probe.cancelWriting();
}

/// What the list's tables and windows were doing before an export, put back on every way out.
class ExportBracket {
public:
    ExportBracket() : m_hourglass(ShowHourglass())
    {
        DisableDataSources();
        LockAllTables();
    }
    ~ExportBracket()
    {
        try {
            UnlockAllTables();
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "Unlocking the tables: %s", ErrorText(error));
        }
        EnableDataSources();
        HideProgress(Beep);
        SetProcessingCancelled(Cancelled);
    }
    Q_DISABLE_COPY_MOVE(ExportBracket)

    bool Beep = false;
    bool Cancelled = false;

private:
    std::shared_ptr<HourglassHandler> m_hourglass;
};

/// The export routine: one object for one export.
class TdmExportData {
public:
    bool ExportMembers(const MemberListExport& run);

private:
    enum class OutputKind { Printing, Html, Spreadsheet, Text };

    bool ExportWithComponent(const MemberListExport& run, const ExportComponent& component);
    void SetSelectedMembers(const QStringList& ids);
    bool IsRecordIncluded(const ExportedMember& member) const;

    bool OpenOutput();
    void WriteMembers(MemberRowReader& rows);
    void WriteHeading();
    void WriteMember(const ExportedMember& member, const QString& groups);
    /// oneLine: the text's line breaks become vertical bars, except in the spreadsheet.
    void AddCell(ExportField field, const QString& text, bool heading, bool oneLine = false);
    void AddCustomFieldCells(bool heading, const ExportedMember* member);
    void FlushRow();
    /// "UID" and the member's number, valid until the next call.
    const QString& MemberIdText(qint64 id);
    void CloseOutput();
    void DiscardOutput();
    void Failed(const QString& reason, bool opening);
    void Put(QStringView line);
    void WriteBuffer();

    bool Has(ExportField field) const { return HasExportField(m_run.FieldSet, field); }

    MemberListExport m_run;
    OutputKind m_kind = OutputKind::Text;
    bool m_cards = false;
    bool m_severalFields = true;
    bool m_quoteAll = false;
    QString m_delimiter;
    std::vector<qint64> m_selection;
    bool m_selectionInUse = false;
    bool m_cancelled = false;

    ExportCustomFields m_customFields;
    ExportGroupNames m_groupNames;
    MemberValueTexts m_texts;
    QList<const QString*> m_customValues;  ///< The member's value of each custom field, by position.
    const QString m_noText;
    QString m_memberId;  ///< "UID" and the number, its room kept.

    // The row being built: cells for the spreadsheet and printed tables, an HTML row or a line of text for files,
    // lines for cards.
    QStringList m_cells;
    QString m_row;
    TextLine m_line;
    QStringList m_cardLines;
    int m_column = 0;
    bool m_headingRow = false;
    qint64 m_written = 0;

    // Where the rows go.
    std::optional<QSaveFile> m_file;
    QByteArray m_buffer;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    std::unique_ptr<TableFileWriter> m_sheet;
    bool m_sheetOpen = false;  ///< The workbook was opened, with the heading as its captions.
    QPagedPaintDevice* m_device = nullptr;
    std::unique_ptr<PagedOutput> m_paged;
};

void TdmExportData::SetSelectedMembers(const QStringList& ids)
{
    m_selection.clear();
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 value = id.trimmed().toLongLong(&ok);
        if (ok)
            m_selection.push_back(value);
    }
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
    m_selectionInUse = !ids.isEmpty();
}

bool TdmExportData::IsRecordIncluded(const ExportedMember& member) const
{
    if (m_selectionInUse && !std::binary_search(m_selection.begin(), m_selection.end(), member.Id))
        return false;
    return !IsExcluded(member.Email);
}

// The export to delimited text, HTML, the program's own workbook and the printer

bool TdmExportData::ExportMembers(const MemberListExport& run)
{
    if (const std::optional<ExportComponent> component = GetExportComponent(run.FileName))
        return ExportWithComponent(run, *component);

    m_run = run;
    SetProcessingCancelled(false);
    if (run.FileName.isEmpty())
        m_kind = OutputKind::Printing;
    else if (IsHtmlFileName(run.FileName))
        m_kind = OutputKind::Html;
    else if (LowerExtension(run.FileName) == u"xls")
        m_kind = OutputKind::Spreadsheet;
    else
        m_kind = OutputKind::Text;
    m_cards = run.Cards && (m_kind == OutputKind::Printing || m_kind == OutputKind::Html);
    SetSelectedMembers(run.SelectedIds);
    m_severalFields = run.FieldSet == 0 || (run.FieldSet & (run.FieldSet - 1)) != 0;
    if (m_kind == OutputKind::Printing && !run.Printer)
        throw EError("Incompatible backup format");
    m_delimiter = TabOrDelimiter(run.Delimiter);
    m_quoteAll = m_kind == OutputKind::Text && m_delimiter == u"," && m_severalFields;
    if (m_kind == OutputKind::Html)
        m_delimiter.clear();

    AddToDebugLog(kTag, "Start: %s", run.FileName);
    if (!OpenOutput())
        return false;

    bool done = false;
    {
        ExportBracket bracket;
        try {
            Database& database = dmQV().DBQV;
            m_groupNames.Load(database);
            if (Has(ExportField::AllCustomFields))
                m_customFields.Load(database);
            // "Export displayed members" keeps the window's filter; every other export takes the whole table.
            MemberRowReader rows(
                database, dmQV().tblMain,
                {.CursorFilter = run.DisplayedOnly && run.GroupFilter.isEmpty(),
                 .Groups = Has(ExportField::GroupMembership) || !run.GroupFilter.isEmpty(),
                 .CustomValues = Has(ExportField::AllCustomFields) && !m_customFields.Fields().isEmpty()});
            if (rows.Count() == 0) {
                LastErrorText() = run.GroupFilter.isEmpty() ? QStringLiteral("No recipients to export")
                                                            : "No recipients in group: " + run.GroupFilter;
                if (run.ShowErrors)
                    ShowError(kNoMembers);
                DiscardOutput();
            } else {
                WriteMembers(rows);
                CloseOutput();
                done = true;
            }
        } catch (const ExportCancelled&) {
            AddToDebugLog(kTag, "Cancelled");
            bracket.Cancelled = m_cancelled = true;
            DiscardOutput();
        } catch (const std::exception& error) {
            AddToDebugLog(kTag, "Error: %s", ErrorText(error));
            DiscardOutput();
            Failed(ErrorText(error), false);
        }
        bracket.Beep = m_written > 100;
    }
    AddToDebugLog(kTag, "End, result: %s (%d members)", done, m_written);
    return done;
}

void TdmExportData::Failed(const QString& reason, bool opening)
{
    AddToDebugLog(kTag, "Failed: %s", reason);
    if (!m_run.ShowErrors) {
        LastErrorText() = kLastError;
        return;
    }
    if (m_kind == OutputKind::Printing)
        ShowError(kPrintError);
    else
        ShowError(Format(opening ? kOpenError : kFileError, m_run.FileName));
}

bool TdmExportData::OpenOutput()
{
    try {
        switch (m_kind) {
        case OutputKind::Printing: {
            m_device = m_run.Printer->BeginDocument(m_run.Title);
            if (!m_device)
                throw EError("The printer cannot start the document");
            m_paged = m_run.Printer->MakeOutput(
                *m_device, {.Title = m_cards ? QString() : m_run.Title, .Indent = std::max(m_run.Indent, 0)});
            if (!m_paged) {
                m_run.Printer->AbortDocument();
                m_device = nullptr;
                throw EError("The pages cannot be laid out");
            }
            return true;
        }
        case OutputKind::Spreadsheet:
            // The heading row becomes the workbook's captions, and as it waits for the first member that is written,
            // the workbook is opened with it; whether the file can be made is known now.
            m_sheet = MakeTableFileWriter(TableFileFormat::Excel97,
                                          {.Title = QStringLiteral("Export"), .RowsPerFile = m_run.RowsPerFile});
            if (!m_sheet)
                throw EError("Older workbooks cannot be written");
            CheckFileCanBeMade(m_run.FileName);
            return true;
        case OutputKind::Html:
        case OutputKind::Text: {
            m_file.emplace(m_run.FileName);
            m_file->setDirectWriteFallback(true);
            if (!m_file->open(QIODevice::WriteOnly))
                throw EError(m_file->errorString());
            if (m_kind == OutputKind::Text) {
                m_buffer = "\xEF\xBB\xBF";
                return true;
            }
            QStringList head;
            AddHtmlHeader(head, m_run.Title, HtmlStyleFileName());
            if (!m_cards && !m_run.Title.isEmpty())
                head << "<H2>" + m_run.Title.toHtmlEscaped() + "</H2>";
            if (!m_cards)
                head << QStringLiteral(R"(<TABLE Border="1" CellPadding="2" BorderColor="#C0C0C0">)");
            for (const QString& line : std::as_const(head))
                Put(line);
            return true;
        }
        }
    } catch (const std::exception& error) {
        m_file.reset();
        m_sheet.reset();
        Failed(ErrorText(error), true);
    }
    return false;
}

void TdmExportData::WriteMembers(MemberRowReader& rows)
{
    QString caption, message;
    if (!m_run.GroupFilter.isEmpty() || m_selectionInUse) {
        caption = QStringLiteral("Processing Records");
        message = QStringLiteral("Checking record for %s");
    } else if (m_run.Backup) {
        caption = QStringLiteral("Backing Up Records");
        message = QStringLiteral("Backing up record for %s");
    } else if (m_kind == OutputKind::Printing) {
        caption = QStringLiteral("Printing Records");
        message = QStringLiteral("Printing record for %s");
    } else {
        caption = QStringLiteral("Exporting Records");
        message = QStringLiteral("Exporting record for %s");
    }
    const QString wanted = ',' + m_run.GroupFilter.toUpper() + ',';
    const bool groupsNeeded = Has(ExportField::GroupMembership) || !m_run.GroupFilter.isEmpty();
    const qint64 total = rows.Count();
    bool headingWritten = false;
    ExportedMember member;
    for (qint64 number = 1; rows.Next(member); ++number) {
        if (ProgressDue())
            UpdateProgress(
                {.Caption = caption, .Message = Format(message, member.Email), .Position = number, .Total = total});
        if (ProcessingCancelled())
            throw ExportCancelled();
        // Members of the excluded domain are never written, and the heading waits for the first one that is.
        if (IsExcluded(member.Email))
            continue;
        if (!std::exchange(headingWritten, true))
            WriteHeading();
        const QString groups = groupsNeeded ? m_groupNames.GroupsOf(member) : QString();
        if (!m_run.GroupFilter.isEmpty() && !(',' + groups.toUpper() + ',').contains(wanted))
            continue;
        if (!IsRecordIncluded(member))
            continue;
        WriteMember(member, groups);
        FlushRow();
        if (++m_written % kFlushInterval == 0 && m_kind == OutputKind::Text)
            WriteBuffer();
    }
}

void TdmExportData::WriteHeading()
{
    if (m_cards) {
        if (m_run.Title.isEmpty())
            return;
        m_cardLines << "<H2>" + m_run.Title.toHtmlEscaped() + "</H2>" << QStringLiteral("<HR>");
    } else {
        m_headingRow = true;
        for (const ExportColumn& column : kColumns)
            AddCell(column.Field, QString::fromLatin1(column.Title), true);
        AddCustomFieldCells(true, nullptr);
    }
    FlushRow();
    m_headingRow = false;
}

void TdmExportData::WriteMember(const ExportedMember& member, const QString& groups)
{
    if (m_cards) {
        BuildMemberCard(member, m_run.FieldSet, groups, true, m_customFields, m_texts, m_cardLines);
        return;
    }
    AddCell(ExportField::MemberId, MemberIdText(member.Id), false);
    AddCell(ExportField::Email, member.Email, false);
    AddCell(ExportField::GroupMembership, groups, false);
    AddCell(ExportField::FullName, member.FullName, false);
    AddCell(ExportField::Title, member.Title, false);
    AddCell(ExportField::FirstName, member.FirstName, false);
    AddCell(ExportField::LastName, member.LastName, false);
    AddCell(ExportField::Company, member.Company, false);
    AddCell(ExportField::Address, member.Address, false, true);
    AddCell(ExportField::City, member.City, false);
    AddCell(ExportField::State, member.State, false);
    AddCell(ExportField::Zip, member.Zip, false);
    AddCell(ExportField::Country, member.Country, false);
    AddCell(ExportField::Phone, member.Phone, false);
    AddCell(ExportField::MobilePhone, member.Mobile, false);
    AddCell(ExportField::Fax, member.Fax, false);
    AddCell(ExportField::Birthday, m_texts.Birthday(member.Birthday), false);
    AddCell(ExportField::Sex, MemberValueTexts::Sex(member.Sex), false);
    AddCell(ExportField::Language, m_texts.Language(member.Language), false);
    // A member without a join date has none to show, as in the cards and the office formats.
    AddCell(ExportField::InsertionDate,
            member.RecordDate.IsZero() ? QString() : m_texts.InsertionDate(member.RecordDate), false);
    AddCell(ExportField::Notes, member.Notes, false, true);
    AddCustomFieldCells(false, &member);
}

void TdmExportData::AddCell(ExportField field, const QString& text, bool heading, bool oneLine)
{
    if (!Has(field))
        return;
    switch (m_kind) {
    case OutputKind::Spreadsheet: m_cells << text; break;
    case OutputKind::Printing: m_cells << (oneLine ? OnOneLine(text) : text); break;
    case OutputKind::Html: {
        const QString shown = oneLine ? OnOneLine(text) : text;
        if (heading)
            m_row += "<TD><B>" + shown.toHtmlEscaped() + "</B></TD>";
        else if (shown.isEmpty())
            m_row += QStringLiteral("<TD>&nbsp;</TD>");
        else
            m_row += "<TD>" + shown.toHtmlEscaped() + "</TD>";
        break;
    }
    case OutputKind::Text:
        // Quoted throughout, or only where the value would otherwise break the line into other cells.
        m_line.AppendCell(m_column > 0 ? QStringView(m_delimiter) : QStringView(), text,
                          m_quoteAll || NeedsQuotes(text, m_delimiter, !oneLine), oneLine);
        break;
    }
    ++m_column;
}

const QString& TdmExportData::MemberIdText(qint64 id)
{
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), id).ptr;
    m_memberId.resize(3 + (end - digits));
    QChar* out = m_memberId.data();
    *out++ = u'U';
    *out++ = u'I';
    *out++ = u'D';
    for (const char* digit = digits; digit != end; ++digit)
        *out++ = QLatin1Char(*digit);
    return m_memberId;
}

void TdmExportData::AddCustomFieldCells(bool heading, const ExportedMember* member)
{
    if (!Has(ExportField::AllCustomFields))
        return;
    const QList<ExportCustomField>& fields = m_customFields.Fields();
    if (heading) {
        for (const ExportCustomField& field : fields)
            AddCell(ExportField::AllCustomFields, field.Name, true);
        return;
    }
    m_customValues.fill(nullptr, fields.size());
    for (const auto& [fieldId, value] : member->CustomValues)
        if (const int position = m_customFields.PositionOf(fieldId); position >= 0)
            m_customValues[position] = &value;
    for (const QString* value : std::as_const(m_customValues))
        AddCell(ExportField::AllCustomFields, value ? *value : m_noText, false);
}

void TdmExportData::FlushRow()
{
    switch (m_kind) {
    case OutputKind::Printing:
        if (m_cards) {
            if (!m_cardLines.isEmpty())
                m_paged->AddCard(m_cardLines);
        } else if (m_headingRow) {
            m_paged->BeginTable(m_cells);
        } else if (!m_cells.isEmpty()) {
            m_paged->AddRow(m_cells);
        }
        break;
    case OutputKind::Spreadsheet:
        if (m_headingRow) {
            if (!m_sheet->Open(m_run.FileName, m_cells))
                throw EError(m_sheet->Error());
            m_sheetOpen = true;
        } else if (!m_sheet->Write(m_cells)) {
            throw EError(m_sheet->Error());
        }
        break;
    case OutputKind::Html:
        if (m_cards) {
            for (const QString& line : std::as_const(m_cardLines))
                Put(line == u"<HR>" ? line : line + QStringLiteral("<BR>"));
        } else if (!m_row.isEmpty()) {
            Put(QStringLiteral("<TR>"));
            Put(m_row);
            Put(QStringLiteral("</TR>"));
        }
        break;
    case OutputKind::Text:
        if (m_line.Used > 0)
            Put(m_line.Text());
        m_line.Used = 0;
        break;
    }
    m_cells.clear();
    m_row.truncate(0);
    m_cardLines.clear();
    m_column = 0;
}

void TdmExportData::Put(QStringView line)
{
    // Encoded straight into the buffer, whose room stays from one block to the next.
    const qsizetype used = m_buffer.size();
    m_buffer.resize(used + m_encoder.requiredSpace(line.size()) + 2);
    char* end = m_encoder.appendToBuffer(m_buffer.data() + used, line);
    *end++ = '\r';
    *end++ = '\n';
    m_buffer.truncate(end - m_buffer.constData());
    // HTML pages are written out in blocks; delimited text after every few members.
    if (m_kind == OutputKind::Html && m_buffer.size() >= (1 << 16))
        WriteBuffer();
}

void TdmExportData::WriteBuffer()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file->write(m_buffer) != m_buffer.size())
        throw EError(m_file->errorString());
    m_buffer.truncate(0);
}

void TdmExportData::CloseOutput()
{
    switch (m_kind) {
    case OutputKind::Printing: {
        const bool drawn = m_paged->Finish();
        m_paged.reset();
        m_device = nullptr;
        if (!m_run.Printer->EndDocument() || !drawn)
            throw EError("The printer did not take the document");
        return;
    }
    case OutputKind::Spreadsheet: {
        // Without a member that was written the workbook is empty.
        if (!m_sheetOpen) {
            if (!m_sheet->Open(m_run.FileName, {}))
                throw EError(m_sheet->Error());
            m_sheetOpen = true;
        }
        const bool closed = m_sheet->Close();
        const QString error = m_sheet->Error();
        m_sheet.reset();
        if (!closed)
            throw EError(error);
        return;
    }
    case OutputKind::Html:
        if (!m_cards)
            Put(QStringLiteral("</TABLE>"));
        {
            QStringList foot;
            AddHtmlFooter(foot);
            for (const QString& line : std::as_const(foot))
                Put(line);
        }
        [[fallthrough]];
    case OutputKind::Text:
        WriteBuffer();
        if (!m_file->commit())
            throw EError(m_file->errorString());
        m_file.reset();
        return;
    }
}

void TdmExportData::DiscardOutput()
{
    m_buffer.clear();
    if (m_file) {
        m_file->cancelWriting();
        m_file.reset();
    }
    if (m_sheet) {
        // A file that the workbook has not been opened on is left as it was.
        if (std::exchange(m_sheetOpen, false)) {
            m_sheet->Close();
            QFile::remove(m_run.FileName);
        }
        m_sheet.reset();
    }
    if (m_paged) {
        // The printer gives the job up while the pages are still being painted: once the painter ends, what it drew
        // has gone to the printer.
        m_run.Printer->AbortDocument();
        m_paged.reset();
        m_device = nullptr;
    }
}

// The office formats

/// A text's line breaks as the office formats hold them within a cell.
QString CellLines(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

QString ComponentValue(ExportField field, const ExportedMember& member, const QString& groups, bool xml,
                       MemberValueTexts& texts)
{
    switch (field) {
    case ExportField::MemberId: return QString::number(member.Id);
    case ExportField::Email: return member.Email;
    case ExportField::GroupMembership: return groups;
    case ExportField::FullName: return member.FullName;
    case ExportField::Title: return member.Title;
    case ExportField::FirstName: return member.FirstName;
    case ExportField::LastName: return member.LastName;
    case ExportField::Company: return member.Company;
    case ExportField::Address: return CellLines(member.Address);
    case ExportField::City: return member.City;
    case ExportField::State: return member.State;
    case ExportField::Zip: return member.Zip;
    case ExportField::Country: return member.Country;
    case ExportField::Phone: return member.Phone;
    case ExportField::MobilePhone: return member.Mobile;
    case ExportField::Fax: return member.Fax;
    case ExportField::Birthday:
        if (member.Birthday.IsZero())
            return {};
        return member.Birthday.Date().toString(xml ? u"yyyyMMdd" : u"d/M/yyyy");
    case ExportField::Sex: return MemberValueTexts::Sex(member.Sex);
    case ExportField::Language: return texts.Language(member.Language);
    case ExportField::InsertionDate:
        if (member.RecordDate.IsZero())
            return {};
        return xml ? member.RecordDate.Date().toString(u"yyyyMMdd") + u'T' +
                         member.RecordDate.Time().toString(u"HHmmsszzz")
                   : member.RecordDate.Date().toString(u"d/M/yyyy") + u' ' +
                         member.RecordDate.Time().toString(u"H:mm:ss");
    case ExportField::Notes: return CellLines(member.Notes);
    case ExportField::AllCustomFields: return {};
    }
    return {};
}

bool TdmExportData::ExportWithComponent(const MemberListExport& run, const ExportComponent& component)
{
    m_run = run;
    SetProcessingCancelled(false);
    m_cancelled = false;
    SetSelectedMembers(run.SelectedIds);
    AddToDebugLog(kTag, "Start with a writer: %s", run.FileName);

    const auto fail = [&](const QString& reason) {
        AddToDebugLog(kTag, "Error: %s", reason);
        if (run.ShowErrors)
            ShowError(Format(kFileError, run.FileName));
        else
            LastErrorText() = QString(kLastError) + ": " + reason;
    };

    bool done = false;
    ExportBracket bracket;
    std::unique_ptr<TableFileWriter> writer;
    try {
        Database& database = dmQV().DBQV;
        m_groupNames.Load(database);
        if (Has(ExportField::AllCustomFields))
            m_customFields.Load(database);
        MemberRowReader rows(database, dmQV().tblMain,
                             {.CursorFilter = run.DisplayedOnly,
                              .Groups = Has(ExportField::GroupMembership),
                              .CustomValues = Has(ExportField::AllCustomFields) && !m_customFields.Fields().isEmpty()});
        if (rows.Count() == 0) {
            LastErrorText() = QStringLiteral("No recipients to export");
            if (run.ShowErrors)
                ShowError(kNoMembers);
            return false;
        }

        QStringList captions;
        QList<ExportField> fields;
        for (const ExportColumn& column : kColumns)
            if (Has(column.Field)) {
                captions << QString::fromLatin1(column.Title);
                fields << column.Field;
            }
        const QList<ExportCustomField> customFields =
            Has(ExportField::AllCustomFields) ? m_customFields.Fields() : QList<ExportCustomField>();
        for (const ExportCustomField& field : customFields)
            captions << field.Name;

        if (!component.Unavailable.isEmpty())
            throw EError(component.Unavailable);
        if (QFileInfo::exists(run.FileName) && !QFile::remove(run.FileName))
            throw EError("Delete Error");
        const bool xml = component.Format == TableFileFormat::Xml;
        const bool sheet =
            component.Format == TableFileFormat::Excel97 || component.Format == TableFileFormat::Spreadsheet;
        writer = MakeTableFileWriter(*component.Format, {.Title = sheet ? QStringLiteral("Export") : QString(),
                                                         .RowsPerFile = run.RowsPerFile,
                                                         .WithCaptions = !xml});
        if (!writer)
            throw EError("This format cannot be written yet");
        if (!writer->Open(run.FileName, captions))
            throw EError(writer->Error());

        const qint64 total = rows.Count();
        ExportedMember member;
        QStringList cells;
        for (qint64 number = 1; rows.Next(member); ++number) {
            if (ProgressDue())
                UpdateProgress({.Caption = QStringLiteral("Exporting Records"),
                                .Message = QStringLiteral("Exporting member records"),
                                .Position = number,
                                .Total = total});
            if (ProcessingCancelled()) {
                bracket.Cancelled = m_cancelled = true;
                break;
            }
            if (!IsRecordIncluded(member))
                continue;
            const QString groups = Has(ExportField::GroupMembership) ? m_groupNames.GroupsOf(member) : QString();
            cells.clear();
            for (const ExportField field : std::as_const(fields))
                cells << ComponentValue(field, member, groups, xml, m_texts);
            if (!customFields.isEmpty()) {
                const qsizetype first = cells.size();
                cells.resize(first + customFields.size());
                for (const auto& [fieldId, value] : member.CustomValues)
                    if (const int position = m_customFields.PositionOf(fieldId); position >= 0)
                        cells[first + position] = CellLines(value);
            }
            if (!writer->Write(cells))
                throw EError(writer->Error());
            ++m_written;
        }
        const bool closed = writer->Close();
        const QString error = writer->Error();
        writer.reset();
        if (m_cancelled)
            QFile::remove(run.FileName);
        else if (!closed)
            throw EError(error);
        else
            done = true;
    } catch (const std::exception& error) {
        if (writer) {
            writer->Close();
            writer.reset();
            QFile::remove(run.FileName);
        }
        fail(ErrorText(error));
    }
    bracket.Beep = m_written > 100;
    AddToDebugLog(kTag, "End, result: %s (%d members)", done, m_written);
    return done;
}

}  // namespace

std::unique_ptr<PagedOutput> MemberListPrinter::MakeOutput(QPagedPaintDevice& device, const PagedOutputOptions& options)
{
    return MakePagedOutput(device, options);
}

const QStringList& ExportFieldListEntries()
{
    static const QStringList entries = {"Email",
                                        "Group Membership",
                                        "Full Name",
                                        "Title",
                                        "First Name",
                                        "Last Name",
                                        "Company",
                                        "Address",
                                        "City",
                                        "State/Province",
                                        "ZIP/Postcode",
                                        "Country",
                                        "Phone",
                                        "Mobile Phone",
                                        "Fax",
                                        "Birthday",
                                        "Sex",
                                        "Language",
                                        "Insertion Date",
                                        "Notes",
                                        "Member ID",
                                        "All Custom Fields"};
    return entries;
}

bool ExportMemberList(const MemberListExport& run)
{
    TdmExportData exporter;
    return exporter.ExportMembers(run);
}

QString PromptForExportFile(const QString& currentFile)
{
    // No library here writes Access databases, so that format is not offered.
    return PromptForSaveFile(
        {.Title = QStringLiteral("Choose an Export Filename"),
         .Filter = QStringLiteral(
             "Comma Separated Text File (*.csv)|*.csv|Microsoft Excel Spreadsheet (*.xls, *.xlsx)|*.xls;*.xlsx|"
             "Text File (*.txt)|*.txt|HTML File (*.html)|*.html|XML File  (*.xml)|*.xml|Word Document  (*.doc)|*.doc|"
             "Adobe Acrobat Document  (*.pdf)|*.pdf|Rich Text Document  (*.rtf)|*.rtf|"
             "OpenOffice Document  (*.odt)|*.odt"),
         .InitialPath = currentFile,
         .SuggestedName = QFileInfo(currentFile).fileName()},
        currentFile);
}
