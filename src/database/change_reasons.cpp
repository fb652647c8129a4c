/*
 * Builds the short tags that membership and history texts carry, and turns them back into
 * sentences, pictures and row numbers. Two constant tables drive it: one maps a reason's code to
 * its sentence, the other a tag's opening to its picture. The functions work on the strings they
 * are given and keep no state between calls. What they cannot match comes back as plain text or as
 * -1.
 */
#include "database/change_reasons.h"

#include "foundation/format.h"
#include "foundation/text.h"

#include <array>

namespace {

struct ChangeReasonText {
    int Code;
    const char* Sentence;
};

// The codes are those of ChangeReason. The array's size must equal the number of rows: a spare
// entry would hold code 0 and a null sentence, and the tag "~0" would find it.
constexpr std::array<ChangeReasonText, 20> kChangeReasons = {{
    {100, "Adjustment of group membership by Administrator"},
    {101, "Change enacted by web form posted by %s"},
    {102, "Reprocessing of removed address by Administrator"},
    {103, "Reprocessing of erroneous entry by Administrator"},
    {104, "Confirmed by Double Opt-In on %s"},
    {105, "Change enacted by e-mail sent by %s"},
    {106, "Auto-responder processed for address, %s"},
    {107, "Importing of members from the file, %s"},
    {108, "Manual addition of addresses by Administrator"},
    {109, "Automatic processing of messages"},
    {110, "Importing addresses into Unsubscribers list"},
    {111, "Removal of Blocked addresses"},
    {112, "Processing of Remote Admin Command sent by %s"},
    {113, "Insertion of Example Member"},
    {114, "Insertion of Outlook Contact during synchronization"},
    {115, "Insertion of member who sent to group, %s"},
    {116, "Processing of addresses by Admin"},
    {117, "Assigning orphaned member to default group"},
    {118, "Remote adjustment of group membership by Administrator"},
    {119, "Importing a list of vacationers"},
}};

struct DetailTag {
    const char* Tag;
    int ImageIndex;
};

// In the order in which they are looked for.
constexpr std::array<DetailTag, 4> kDetailTags = {{{"[MSG:", 73}, {"[SMS:", 9}, {"[USR:", 22}, {"[LET:", 171}}};

}  // namespace

QString EncodeChangeReason(int code, const QString& text)
{
    QString tag = u'~' + QString::number(code);
    if (!text.isEmpty())
        tag += u'~' + text;
    return tag;
}

QString DescribeChangeReason(const QString& tag)
{
    if (!tag.startsWith(u'~'))
        return tag;
    const QString body = tag.mid(1);
    // Only the first "~" separates, so the text may hold others: "~107~a~b.csv" gives code 107 and
    // the text "a~b.csv".
    const qsizetype separator = body.indexOf(u'~');
    const QString codeText = separator < 0 ? body : body.left(separator);
    const QString text = separator < 0 ? QString() : body.mid(separator + 1);
    bool ok = false;
    const int code = codeText.toInt(&ok);
    for (const ChangeReasonText& reason : kChangeReasons)
        if (ok && reason.Code == code)
            return Format(reason.Sentence, text);
    return body;
}

QString DescribeChangeReasons(const QString& text)
{
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return DescribeChangeReason(text);
    QString result = DescribeChangeReason(text.left(bar));
    const QString second = DescribeChangeReason(text.mid(bar + 1));
    // The line break is added only along with a second sentence, so "~108|" yields a single line.
    if (!second.isEmpty())
        result += QStringLiteral("\r\n") + second;
    return result;
}

int ParseHistoryDetailTag(QString& text, int& imageIndex)
{
    imageIndex = -1;
    for (const DetailTag& tag : kDetailTags) {
        const QLatin1String name(tag.Tag);
        const qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive);
        // An opening with nothing behind it does not count as a tag and stays in the text.
        if (at < 0 || at + name.size() >= text.size())
            continue;
        // Must be copied before the text is cut below. "News [MSG:12]" gives "12]" here and then
        // "12"; the text becomes "News", and the result is 12 with picture 73.
        QString number = text.mid(at + name.size());
        while (number.endsWith(u']'))
            number.chop(1);
        imageIndex = tag.ImageIndex;
        text = TrimCharsRight(text.left(at), u" ");
        bool ok = false;
        const int id = number.trimmed().toInt(&ok);
        // By now the tag is cut off and the picture set, even when the number is unreadable. A
        // result of -1 therefore does not prove that there was no tag; imageIndex does.
        return ok ? id : -1;
    }
    return -1;
}

int GetHistoryDetailImageIndex(const QString& text)
{
    QString copy = text;
    int imageIndex = -1;
    ParseHistoryDetailTag(copy, imageIndex);
    return imageIndex;
}

// Picks by position, so reordering kDetailTags would change the tags given out. A member's message
// gets "[USR:" whatever its task type. The result is the opening alone, without number or "]".
QString HistoryDetailTagOf(bool senderIsAdmin, int taskType)
{
    if (!senderIsAdmin)
        return kDetailTags[2].Tag;
    if (taskType == 2)
        return kDetailTags[1].Tag;
    if (taskType == 3)
        return kDetailTags[3].Tag;
    return kDetailTags[0].Tag;
}
