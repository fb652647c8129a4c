/*
 * Turns a member's row into HTML lines for a contact card and wraps the current member's card in a
 * complete page. BuildMemberCard picks the fields the set asks for, gets dates and codes as text
 * from MemberValueTexts, escapes values with HtmlText and passes the lines through CardLines,
 * which drops empty and repeated ones. GetCurrentMemberCardHtml puts the page header and footer
 * around that result. MemberValueTexts carries its caches from call to call, so one object should
 * serve a whole run of cards; a cached text keeps the format it was made with.
 */
#include "exchange/member_card.h"

#include "database/data_module.h"
#include "foundation/languages.h"
#include "foundation/person_names.h"
#include "foundation/text.h"
#include "members/member_groups.h"
#include "platform/folders.h"

#include <QFile>
#include <QLocale>

// Value texts

MemberValueTexts::MemberValueTexts()
    // A time format without milliseconds gives one text for every moment of a second.
    : m_bySecond(DateTimeText(DateTextKind::Time, 0, {}, DateTime::FromMSecs(123), true) ==
                 DateTimeText(DateTextKind::Time, 0, {}, DateTime(), true))
{
}

QString MemberValueTexts::DateText(DateTime moment)
{
    // The key is the day alone, so every moment of one day shares an entry; this holds because the
    // text has no time part.
    const int day = moment.DayNumber();
    if (const auto found = m_dates.constFind(day); found != m_dates.constEnd())
        return *found;
    // At the limit the whole cache is dropped and refilled on demand, which bounds memory without
    // tracking which dates were used last.
    if (m_dates.size() >= kCacheSize)
        m_dates.clear();
    return *m_dates.insert(day, DateTimeText(DateTextKind::ShortDate, 0, {}, moment, false));
}

QString MemberValueTexts::Birthday(DateTime birthday)
{
    if (birthday.IsZero())
        return {};
    return DateText(birthday);
}

const QString& MemberValueTexts::InsertionDate(DateTime moment)
{
    // A time format that shows milliseconds gives different texts within one second, so the cache
    // by second would return a wrong one; the whole text is then formatted on each call.
    if (!m_bySecond) {
        m_moment = DateTimeText(DateTextKind::ShortDateTime, 0, u" ", moment, true);
        return m_moment;
    }
    // Seconds since the start of the day: 01:02:03.450 is 3723450 ms, which gives key 3723. A day
    // has so few distinct seconds that this cache needs no limit of its own.
    const qint64 msecs = moment.MSecs() - moment.StartOfDay().MSecs();
    const int second = static_cast<int>(msecs / 1000);
    auto time = m_times.constFind(second);
    if (time == m_times.constEnd())
        time = m_times.insert(second, DateTimeText(DateTextKind::Time, 0, {}, moment, true));
    // Put together in the room of the one before.
    const QString date = DateText(moment);
    // Truncating instead of assigning a new string lets the buffer be reused. The caller holds a
    // reference to this same member, so the next call overwrites the text it sees.
    m_moment.truncate(0);
    m_moment.append(date).append(u' ').append(*time);
    return m_moment;
}

QString MemberValueTexts::Sex(const QString& code)
{
    if (code.compare(u"M", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Male");
    if (code.compare(u"F", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Female");
    return {};
}

QString MemberValueTexts::Language(const QString& code)
{
    if (code.isEmpty())
        return {};
    const auto found = m_languages.constFind(code);
    if (found != m_languages.constEnd())
        return *found;
    const QString name = LanguageCodeToName(code);
    // Whatever name comes back is kept, even an empty one, so a code is looked up only once.
    m_languages.insert(code, name);
    return name;
}

// Pages

QString HtmlText(const QString& text)
{
    // Escaping comes before the line breaks are replaced; the other way round, the inserted tags
    // would be escaped too.
    QString html = text.toHtmlEscaped();
    if (html.contains(u'\n') || html.contains(u'\r'))
        html.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', "<BR>");
    return html;
}

QString HtmlStyleFileName()
{
    return SharedDataFolder() + QStringLiteral("HtmlCss.txt");
}

void AddHtmlHeader(QStringList& list, const QString& title, const QString& styleFile)
{
    list << QStringLiteral("<HTML>") << QStringLiteral("<HEAD>")
         << QStringLiteral("<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">")
         << "<TITLE>" + title.toHtmlEscaped() + "</TITLE>";
    QFile file(styleFile);
    // The style lines go in unescaped, as markup. If the file cannot be opened, the page is simply
    // built without them.
    if (!styleFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        list << text.split(u'\n').replaceInStrings(QStringLiteral("\r"), QString());
        // Removes the empty lines left by the file's final line breaks; the title line above is
        // never empty, so the loop stops there at the latest.
        while (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
    }
    list << QStringLiteral("</HEAD>") << QStringLiteral("<BODY>");
}

void AddHtmlFooter(QStringList& list)
{
    list << QStringLiteral("</BODY></HTML>");
}

// The card

namespace {

class CardLines {
public:
    explicit CardLines(QStringList& lines) : m_lines(lines) {}

    /// Adds the line unless it is empty or the one added just before.
    void Add(const QString& line)
    {
        // The count keeps the comparison within this card: a line that the caller's list already
        // held, such as the end of the card before, does not suppress the first line here. City
        // and country both "Monaco", with nothing between them, give one line.
        if (line.isEmpty() || (!m_lines.isEmpty() && m_lines.last() == line && m_added > 0))
            return;
        m_lines << line;
        ++m_added;
    }
    /// "Label: value", nothing for an empty value.
    void Labelled(const char* label, const QString& value)
    {
        if (!value.trimmed().isEmpty())
            Add(QString::fromLatin1(label) + QStringLiteral(": ") + HtmlText(value));
    }

private:
    QStringList& m_lines;
    int m_added = 0;
};

QStringList TextLines(const QString& text)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines;
    for (const QString& line : plain.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

}  // namespace

void BuildMemberCard(const ExportedMember& member, ExportFieldSet fields, const QString& groups, bool addRule,
                     const ExportCustomFields& customFields, MemberValueTexts& texts, QStringList& lines)
{
    const auto has = [fields](ExportField field) { return HasExportField(fields, field); };
    CardLines card(lines);

    // Who: the full name, else the name made of its parts, with the title before it; else the address.
    QString name;
    if (has(ExportField::FullName))
        name = member.FullName.trimmed();
    // The FirstName field stands for both parts of the name, and this also applies when the full
    // name was asked for but is blank.
    if (name.isEmpty() && has(ExportField::FirstName))
        name = MakeFullName(member.FirstName.trimmed(), member.LastName.trimmed());
    if (has(ExportField::Title) && !name.isEmpty())
        name = JoinNonEmpty(member.Title.trimmed(), name, u" ");
    // A title alone does not count as a name, so the address takes its place, even when the Email
    // field is not in the set.
    if (name.isEmpty())
        name = member.Email.trimmed();
    if (!name.isEmpty())
        card.Add("<B>" + HtmlText(name) + "</B>");

    // Where to write.
    if (has(ExportField::Company))
        card.Add(HtmlText(member.Company.trimmed()));
    if (has(ExportField::Address))
        for (const QString& line : TextLines(member.Address))
            card.Add(HtmlText(line));
    if (has(ExportField::City))
        card.Add(HtmlText(member.City.trimmed()));
    {
        // A field outside the set counts as empty, so state and zip share a line yet can be chosen
        // separately.
        const QString state = has(ExportField::State) ? member.State.trimmed() : QString();
        const QString zip = has(ExportField::Zip) ? member.Zip.trimmed() : QString();
        card.Add(HtmlText(JoinNonEmpty(state, zip, u" ")));
    }
    if (has(ExportField::Country))
        card.Add(HtmlText(member.Country.trimmed()));

    // How to reach the member.
    if (has(ExportField::Email))
        card.Labelled("Email", member.Email);
    if (has(ExportField::Phone))
        card.Labelled("Phone", member.Phone);
    if (has(ExportField::MobilePhone))
        card.Labelled("Mobile", member.Mobile);
    if (has(ExportField::Fax))
        card.Labelled("Fax", member.Fax);

    // The person.
    if (has(ExportField::Birthday))
        card.Labelled("Birthday", texts.Birthday(member.Birthday));
    if (has(ExportField::Sex))
        card.Labelled("Gender", MemberValueTexts::Sex(member.Sex));
    if (has(ExportField::Language))
        card.Labelled("Language", texts.Language(member.Language));
    if (has(ExportField::Notes)) {
        const QStringList notes = TextLines(member.Notes);
        // Only the first line carries the label; the others follow as lines of their own.
        for (qsizetype i = 0; i < notes.size(); ++i)
            card.Add(i == 0 ? "Notes: " + HtmlText(notes[i]) : HtmlText(notes[i]));
    }

    // The membership.
    if (has(ExportField::MemberId))
        card.Labelled("Member ID", "UID" + QString::number(member.Id));
    if (has(ExportField::GroupMembership))
        card.Labelled("Membership", groups);
    // The zero date is tested here because InsertionDate, unlike Birthday, would format it.
    if (has(ExportField::InsertionDate) && !member.RecordDate.IsZero())
        card.Labelled("Date", texts.InsertionDate(member.RecordDate));

    if (has(ExportField::AllCustomFields))
        for (const auto& [fieldId, value] : member.CustomValues) {
            const int position = customFields.PositionOf(fieldId);
            // A negative position means the field is not among the loaded ones, so its value is
            // left out.
            if (position >= 0 && !value.trimmed().isEmpty())
                card.Add(HtmlText(customFields.Fields()[position].Name) + ": " + HtmlText(value));
        }

    // Written straight to the list, so the rule appears even after a card without lines.
    if (addRule)
        lines << QStringLiteral("<HR>");
}

// The member-overwrite question's card

QString GetCurrentMemberCardHtml()
{
    const ExportedMember member = CurrentMemberRow();
    ExportCustomFields customFields;
    customFields.Load(dmQV().DBQV);
    MemberValueTexts texts;
    QStringList card;
    // The field set 0 selects every field. The card gets a list of its own so that only its lines,
    // not the header's or footer's, receive a "<BR>" below.
    BuildMemberCard(member, 0, GetCurrentMemberGroupName(), false, customFields, texts, card);
    QStringList page;
    AddHtmlHeader(page, QStringLiteral("Contact Card"), HtmlStyleFileName());
    for (const QString& line : std::as_const(card))
        page << line + QStringLiteral("<BR>");
    AddHtmlFooter(page);
    return page.join(u'\n') + u'\n';
}
