#include "exchange/contact_card.h"

#include "database/data_module.h"
#include "database/tables.h"
#include "members/member_fields.h"
#include "platform/folders.h"

#include <QFile>

namespace {

struct CardLine {
    const char* Label;  ///< Empty for a line without a label.
    const char* Field;
};

// The order of a paper card: who, how to write, how to call, and what the list knows of the member.
constexpr CardLine kLines[] = {
    {"", "Title"},
    {"", "Company"},
    {"E-mail", "Email"},
    {"Address", "Address"},
    {"Phone", "Phone"},
    {"Mobile", "Mobile"},
    {"Fax", "Fax"},
    {"Gender", "Sex"},
    {"Language", "Language"},
    {"Birthday", "Birthday"},
    {"Groups", "GroupMembership"},
    {"Joined", "RecordDate"},
    {"Last modified", "ModifyDate"},
    {"Notes", "Comments"},
};

QString FieldText(const char* field)
{
    QString value;
    GetCurrentMemberFieldValue(QString::fromLatin1(field), true, value, false);
    return value.trimmed();
}

/// The street, then city, state and ZIP on one line, then the country: as the address is written on a letter.
QString AddressText()
{
    QStringList lines;
    const QString street = FieldText("Address");
    if (!street.isEmpty())
        lines << street;
    QStringList place;
    for (const char* field : {"City", "State", "ZIP"})
        if (const QString part = FieldText(field); !part.isEmpty())
            place << part;
    if (!place.isEmpty())
        lines << place.join(u' ');
    if (const QString country = FieldText("Country"); !country.isEmpty())
        lines << country;
    return lines.join(u'\n');
}

/// The text as HTML, its line breaks (also the "|" of a composed address) kept as breaks.
QString Escaped(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'|', u'\n');
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

}  // namespace

QString ContactCardStyleSheet()
{
    QFile file(SharedDataFolder() + QStringLiteral("HtmlCss.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString BuildContactCardHtml()
{
    const Table& members = dmQV().tblMain;
    QString name = members.Get(Member::FullName).trimmed();
    if (name.isEmpty())
        name = members.Get(Member::Email).trimmed();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Contact Card</title>"
                                  "<style>\n") +
                   ContactCardStyleSheet() +
                   QStringLiteral("</style></head><body>\n<table class=\"card\" width=\"100%\" cellspacing=\"0\">\n");
    html += QStringLiteral("<tr><td class=\"name\" colspan=\"2\">%1</td></tr>\n").arg(Escaped(name));
    for (const CardLine& line : kLines) {
        const QString value = qstrcmp(line.Field, "Address") == 0 ? AddressText() : FieldText(line.Field);
        if (value.isEmpty())
            continue;
        const QString label = QString::fromLatin1(line.Label);
        if (label.isEmpty())
            html += QStringLiteral("<tr><td class=\"detail\" colspan=\"2\">%1</td></tr>\n").arg(Escaped(value));
        else
            html += QStringLiteral("<tr><td class=\"label\" width=\"28%\">%1:</td><td class=\"value\">%2</td></tr>\n")
                        .arg(label.toHtmlEscaped(), Escaped(value));
    }
    return html + QStringLiteral("</table>\n</body></html>\n");
}
