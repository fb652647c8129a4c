#include "exchange/recipients_file.h"

#include "exchange/import_session.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/hourglass.h"
#include "foundation/ini_file.h"
#include "foundation/ini_values.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings_folder.h"
#include "foundation/text.h"
#include "members/request_checks.h"
#include "sending/sms_address.h"

#include <QFileInfo>

namespace {

constexpr char kFirstNameKey[] = "FirstName";
constexpr char kLastNameKey[] = "LastName";
constexpr char kFullNameKey[] = "FullName";

int IndexOfText(const QStringList& list, const QString& text)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (SameText(list[i], text))
            return static_cast<int>(i);
    return -1;
}

}  // namespace

TRecipientsFile::TRecipientsFile()
{
    ClearContent();
}

void TRecipientsFile::ClearContent()
{
    m_engine.ResetContent();
    m_labels.clear();
    m_items.clear();
    m_fieldIndex.clear();
    Columns = {};
    m_loaded = false;
    m_fileDate = {};
}

const char* TRecipientsFile::AddressKey() const
{
    return m_type == RecipientType::Sms ? "Phone" : "Email";
}

bool TRecipientsFile::Load(const RecipientsFileLoad& load)
{
    const auto hourglass = ShowHourglass();
    ClearContent();
    m_loadError.clear();
    m_fileName = load.FileName;
    try {
        if (!m_engine.LoadContentFromFile({.FileName = load.FileName,
                                           .TableName = load.TableName,
                                           .HeaderRow = load.HeaderRow,
                                           .ShowMessages = load.ShowMessages,
                                           .Force = false},
                                          m_loadError)) {
            ClearContent();
            return false;
        }
        m_labels = m_engine.GetFieldLabels();
        m_engine.First();
        QStringList firstValues = m_engine.RecordValues();
        while (firstValues.size() < m_labels.size())
            firstValues.append(QString());
        for (qsizetype i = 0; i < m_labels.size(); ++i) {
            const QString example = TrimAll(firstValues[i]);
            m_items.append(example.isEmpty() ? m_labels[i] : Format("%s  (e.g. %s)", m_labels[i], example));
        }

        ReadFieldMapping();
        GuessColumns(firstValues);
        const int filterField = IndexOfText(m_labels, m_filterField);
        m_filterField = filterField >= 0 ? m_labels[filterField] : m_labels.value(0);

        m_loaded = true;
        m_fileDate = m_engine.DataSourceMode() ? DateTime() : FileDateSafe(load.FileName);
        return true;
    } catch (...) {
        ClearContent();
        throw;
    }
}

void TRecipientsFile::ReadFieldMapping()
{
    const IniFile mapping(MappingFileName());
    auto remembered = [&](const QString& key, int& column, bool* checked) {
        const QString label = mapping.ReadString(kSendMappingSection, key + "_Column");
        const int index = label.isEmpty() ? -1 : IndexOfText(m_labels, label);
        if (index < 0)
            return;
        column = index;
        if (checked)
            *checked = IniReadBool(mapping, kSendMappingSection, key + "_Checked", true);
    };
    if (m_type != RecipientType::Letter)
        remembered(AddressKey(), Columns.Address, nullptr);
    remembered(kFirstNameKey, Columns.FirstName, &Columns.FirstNameChecked);
    remembered(kLastNameKey, Columns.LastName, &Columns.LastNameChecked);
    remembered(kFullNameKey, Columns.FullName, &Columns.FullNameChecked);
}

void TRecipientsFile::GuessColumns(const QStringList& firstValues)
{
    RecipientColumns& c = Columns;
    auto take = [](int& column, bool* checked, int index) {
        if (column >= 0)
            return;
        column = index;
        if (checked)
            *checked = true;
    };
    for (int i = 0; i < FieldCount(); ++i) {
        if (c.Address >= 0 && c.FirstName >= 0 && c.LastName >= 0 && c.FullName >= 0)
            break;
        if (i == c.Address)
            continue;
        const QString label = m_labels[i].toUpper();
        if (c.Address < 0) {
            const bool isAddress =
                m_type == RecipientType::Email ? label.contains(u"MAIL") || firstValues[i].contains(u'@')
                : m_type == RecipientType::Sms ? label.contains(u"PHONE") || label.contains(u"MOBILE")
                                               : false;
            if (isAddress) {
                c.Address = i;
                continue;
            }
        }
        // The first kind of name that the label names takes the field, if that kind is still open.
        if (label.contains(u"FIRST"))
            take(c.FirstName, &c.FirstNameChecked, i);
        else if (label.contains(u"LAST") || label.contains(u"SURNAME"))
            take(c.LastName, &c.LastNameChecked, i);
        else if (label.contains(u"NAME"))
            take(c.FullName, &c.FullNameChecked, i);
    }

    // What is still open falls back to a column by position, with its box unticked.
    const int count = FieldCount();
    if (c.Address < 0 && m_type != RecipientType::Letter && count > 0)
        c.Address = 0;
    if (count >= 2) {
        take(c.FullName, nullptr, 1);
        take(c.FirstName, nullptr, 1);
        take(c.LastName, nullptr, count >= 3 ? 2 : 1);
    }
}

void TRecipientsFile::SaveFieldMapping() const
{
    try {
        IniFile mapping(MappingFileName());
        auto label = [this](int index) {
            if (index < 0 || index >= FieldCount())
                throw EError("No column is selected");
            return m_labels[index];
        };
        auto write = [&](const QString& key, int column, bool checked) {
            mapping.WriteString(kSendMappingSection, key + "_Column", label(column));
            IniWriteBool(mapping, kSendMappingSection, key + "_Checked", checked);
        };
        if (m_type != RecipientType::Letter)
            write(AddressKey(), Columns.Address, true);
        write(kFirstNameKey, Columns.FirstName, Columns.FirstNameChecked);
        write(kLastNameKey, Columns.LastName, Columns.LastNameChecked);
        write(kFullNameKey, Columns.FullName, Columns.FullNameChecked);
        EnsureFolder(GetSettingsFolder());
        if (!mapping.UpdateFile())
            throw EError("Cannot write " + mapping.FileName());
    } catch (const std::exception& error) {
        AddToDebugLog("SaveFieldMapping", "Error: %s", ErrorText(error));
    }
}

bool TRecipientsFile::ApplyFilter(bool enabled, const QString& field, const QString& evaluator, const QString& value)
{
    if (!m_loaded)
        return true;
    if (value.isEmpty()) {
        // An empty value keeps the filter that was typed last, but the filter never outlives its box.
        if (!enabled)
            m_engine.SetImportFilter(false, field, evaluator, value);
        return true;
    }
    return m_engine.SetImportFilter(enabled, field, evaluator, value);
}

QString TRecipientsFile::CountText() const
{
    return "Recipient Count: " + FormatThousands(GetRecipientCount());
}

// The cursor

qint64 TRecipientsFile::GetRecipientCount() const
{
    return m_engine.IsOpen() ? m_engine.GetRowCount() : 0;
}

void TRecipientsFile::FirstRecipient()
{
    if (m_loaded)
        m_engine.First();
}

void TRecipientsFile::NextRecipient()
{
    if (m_loaded)
        m_engine.Next();
}

void TRecipientsFile::PriorRecipient()
{
    if (m_loaded)
        m_engine.Prior();
}

void TRecipientsFile::LastRecipient()
{
    if (m_loaded)
        m_engine.Last();
}

bool TRecipientsFile::HasCurrentRecipient() const
{
    return m_engine.IsOpen() && !m_engine.Eof();
}

// The current row

QString TRecipientsFile::Cell(int index) const
{
    if (index < 0 || index >= FieldCount() || !HasCurrentRecipient())
        return {};
    return m_engine.GetCellText(index);
}

TSmtpAddress TRecipientsFile::GetCurrentEmailAddress() const
{
    const QString text = TrimAll(Cell(Columns.Address));
    if (HasBracketedAddress(text))
        return TextToSmtpAddress(text);
    return MakeSmtpAddress(text, GetCurrentFullName(false));
}

QString TRecipientsFile::GetCurrentMobilePhone() const
{
    const QString text = TrimAll(Cell(Columns.Address));
    return text.contains(u'<') ? ExtractEmailAddress(text) : text;
}

QString TRecipientsFile::GetCurrentFullName(bool addressFallback) const
{
    if (Columns.FullNameChecked && Columns.FullName >= 0)
        return TrimAll(Cell(Columns.FullName));
    if (addressFallback) {
        const QString address = TrimAll(Cell(Columns.Address));
        if (HasBracketedAddress(address))
            if (const QString name = ExtractDisplayName(address); !name.isEmpty())
                return name;
    }
    const QString first = Columns.FirstNameChecked && Columns.FirstName >= 0 ? TrimAll(Cell(Columns.FirstName)) : "";
    if (first.isEmpty())
        return {};
    const QString last = Columns.LastNameChecked && Columns.LastName >= 0 ? TrimAll(Cell(Columns.LastName)) : "";
    return last.isEmpty() ? first : first + u' ' + last;
}

QString TRecipientsFile::GetCurrentFirstName() const
{
    if (Columns.FirstNameChecked && Columns.FirstName >= 0)
        return TrimAll(Cell(Columns.FirstName));
    return ExtractFirstName(GetCurrentFullName(), true);
}

QString TRecipientsFile::GetCurrentLastName() const
{
    if (Columns.LastNameChecked && Columns.LastName >= 0)
        return TrimAll(Cell(Columns.LastName));
    return ExtractLastName(GetCurrentFullName());
}

int TRecipientsFile::FieldIndex(const QString& name) const
{
    const QString key = name.toUpper();
    if (const auto found = m_fieldIndex.constFind(key); found != m_fieldIndex.cend())
        return *found;
    int index = m_engine.FindFieldIndex(name);
    if (index < 0 && name.contains(u' '))
        index = m_engine.FindFieldIndex(QString(name).replace(u' ', u'_'));
    m_fieldIndex.insert(key, index);
    return index;
}

std::optional<QString> TRecipientsFile::FindFieldValue(const QString& fieldName) const
{
    if (!m_engine.IsOpen())
        return QString();
    if (SameText(fieldName, u"INDEX") || SameText(fieldName, u"USERID") || SameText(fieldName, u"MemberID"))
        return QString::number(m_engine.RecNo());
    if (SameText(fieldName, u"Email"))
        return GetCurrentEmailAddress().GetAddress();
    if (SameText(fieldName, u"Mobile"))
        return GetCurrentMobilePhone();
    if (SameText(fieldName, u"FullName"))
        return GetCurrentFullName();
    if (SameText(fieldName, u"FirstName"))
        return GetCurrentFirstName();
    if (SameText(fieldName, u"LastName"))
        return GetCurrentLastName();
    const int index = FieldIndex(fieldName);
    if (index < 0)
        return std::nullopt;
    return Cell(index);
}

QString TRecipientsFile::GetFieldValue(const QString& fieldName, bool raiseIfUnknown) const
{
    if (std::optional<QString> value = FindFieldValue(fieldName))
        return *value;
    if (raiseIfUnknown)
        throw EError("Unknown Field");
    return {};
}

qint64 TRecipientsFile::FindRecipient(const QString& text, qint64 fromPosition)
{
    if (text.isEmpty() || !m_loaded || !m_engine.IsOpen())
        return -1;
    const auto hourglass = ShowHourglass();
    const qint64 start = m_engine.RecNo();
    auto matches = [&] { return GetCurrentEmailAddress().GetDisplayText().contains(text, Qt::CaseInsensitive); };
    qint64 position = fromPosition + 1;
    for (m_engine.Next(); !m_engine.Eof(); m_engine.Next(), ++position)
        if (matches())
            return position;
    position = 0;
    for (m_engine.First(); !m_engine.Eof() && position <= fromPosition; m_engine.Next(), ++position)
        if (matches())
            return position;
    m_engine.SetRecNo(start);
    return -1;
}

bool TRecipientsFile::ValidateRecipients(bool showInfo) const
{
    bool valid = true;
    switch (m_type) {
    case RecipientType::Email: valid = ValidEmailAddress(GetCurrentEmailAddress(), false); break;
    case RecipientType::Sms: valid = IsValidPhoneNumber(GetCurrentMobilePhone()); break;
    case RecipientType::Letter: valid = m_loaded; break;
    }
    if (valid)
        return true;

    QString reason;
    if (TrimAll(m_fileName).isEmpty())
        reason = "You have not specified a file to retrieve addresses from.";
    else if (!m_loadError.isEmpty())
        reason = m_loadError;
    else if (!m_loaded)
        reason = "The file you have specified does not appear to be valid.";
    else if (m_type == RecipientType::Sms)
        reason = "The column you have specified as the cell phone number column does not appear to contain valid "
                 "phone numbers.";
    else
        reason = "The column you have specified as the email column does not appear to contain valid email "
                 "addresses.";
    if (showInfo) {
        ShowInformation(reason);
        return false;
    }
    return Confirm(reason + "  Are you sure you want to continue?");
}

FileChange TRecipientsFile::ReloadIfChanged()
{
    if (!m_loaded || m_engine.DataSourceMode() || m_fileDate.IsZero())
        return FileChange::Unchanged;
    const DateTime changed = FileDateSafe(m_fileName);
    if (changed <= m_fileDate)
        return FileChange::Unchanged;
    if (Confirm(
            Format("Your source file, %s, has changed. Do you want to reload it?", QFileInfo(m_fileName).fileName())))
        return FileChange::Reload;
    m_fileDate = changed;
    return FileChange::Declined;
}
