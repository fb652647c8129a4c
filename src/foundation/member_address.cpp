#include "foundation/member_address.h"

#include "foundation/format.h"
#include "foundation/text.h"

namespace {

constexpr char16_t kTab = u'\t';
constexpr int kLeastFieldCount = 10;

/// In double quotes, with inner quotes doubled: a value that ends in a quote would otherwise run into the next field.
QString QuotedField(const QString& value)
{
    return QuoteText(QString(value).replace(u'"', QStringLiteral("\"\"")), true);
}

QString ValueLine(const QString& label, const QString& value)
{
    return Format("%s: %s", label, value) + "\r\n";
}

QString IndentedLine(const QString& value)
{
    return "     " + value + "\r\n";
}

}  // namespace

void TQVNAddress::Clear()
{
    *this = TQVNAddress();
}

bool TQVNAddress::IsEmpty() const
{
    for (const QString* text :
         {&FirstName, &LastName, &Company, &City, &State, &ZIP, &Country, &Phone, &Fax, &Mobile, &Title, &Sex})
        if (!text->isEmpty())
            return false;
    return TrimAll(Address).isEmpty() && GetBirthdayText().isEmpty();
}

QString TQVNAddress::GetTabText() const
{
    const QStringList fields = {
        FirstName, LastName, Company, AddressLinesToText(Address), City, State, ZIP, Country, Phone,
        Fax,       Mobile,   Title,   GetBirthdayText(),           Sex};
    QStringList quoted;
    for (const QString& field : fields)
        quoted.append(QuotedField(field));
    return quoted.join(kTab);
}

void TQVNAddress::SetTabText(QStringView text)
{
    Clear();
    const QStringList fields = SplitToList(text, kTab, {.KeepEmpty = true, .HonourQuotes = true});
    if (fields.size() < kLeastFieldCount)
        return;
    FirstName = fields[0];
    LastName = fields[1];
    Company = fields[2];
    Address = AddressTextToLines(fields[3], false);
    City = fields[4];
    State = fields[5];
    ZIP = fields[6];
    Country = fields[7];
    Phone = fields[8];
    Fax = fields[9];
    if (fields.size() > 10)
        Mobile = fields[10];
    if (fields.size() > 11)
        Title = fields[11];
    if (fields.size() > 12)
        SetBirthdayText(fields[12]);
    if (fields.size() > 13)
        SetSexText(fields[13]);
}

QString TQVNAddress::GetSummaryText(bool includeName) const
{
    QString text;
    if (includeName && (!FirstName.isEmpty() || !LastName.isEmpty())) {
        if (!Title.isEmpty())
            text += ValueLine("Title", Title);
        text += ValueLine("FirstName", FirstName) + ValueLine("LastName", LastName) + "\r\n";
    }
    if (!Address.isEmpty() || !City.isEmpty() || !ZIP.isEmpty()) {
        QStringList postal = {Company};
        postal += QString(Address).replace("\r\n", "\n").split(u'\n');
        postal += {City, State, ZIP, Country};
        for (const QString& line : postal)
            if (!line.isEmpty())
                text += IndentedLine(line);
        text += "\r\n";
    } else if (!Company.isEmpty()) {
        text += ValueLine("Company", Company) + "\r\n";
    }
    for (const auto& [label, value] : {std::pair{"Phone", &Phone}, {"Mobile", &Mobile}, {"Fax", &Fax}})
        if (!value->isEmpty())
            text += ValueLine(label, *value);
    return TrimCharsBoth(text, u"\r\n");
}

QString TQVNAddress::GetBirthdayText() const
{
    if (Birthday.IsZero())
        return {};
    return DateTimeText(DateTextKind::ShortDate, 0, {}, Birthday, false);
}

void TQVNAddress::SetBirthdayText(QStringView text)
{
    Birthday = TextToTimeDef(text, DateTime());
}

QString TQVNAddress::GetSexText() const
{
    if (SameText(Sex, u"M"))
        return "Male";
    if (SameText(Sex, u"F"))
        return "Female";
    return {};
}

void TQVNAddress::SetSexText(QStringView text)
{
    Sex = TextToSex(text);
}

TQVNAddress MakeQVNAddress(TQVNAddress values)
{
    values.Sex = TextToSex(values.Sex);
    return values;
}

QString TextToSex(QStringView text)
{
    if (text.isEmpty())
        return {};
    const QChar first = text.front().toUpper();
    return first == u'F' || first == u'M' ? QString(first) : QString();
}

QString AddressLinesToText(QStringView address)
{
    // Lines typed into a text box end in a bare LF; any break would split the one-line form.
    return address.toString().replace("\r\n", "|").replace(u'\n', u'|').replace(u'\r', u'|');
}

QString AddressTextToLines(QStringView text, bool html)
{
    return text.toString().replace(u'|', html ? QStringLiteral("<BR>") : QStringLiteral("\r\n"));
}

QString SkdFileName(const QString& fileName)
{
    const qsizetype nameStart = fileName.lastIndexOf(u'/') + 1;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return (dot >= nameStart ? fileName.left(dot) : fileName) + ".skd";
}
