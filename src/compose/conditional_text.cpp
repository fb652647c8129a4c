/*
 * Reads the %CONDITION:...% blocks of a text into a tree and replaces each block by the branch
 * that applies. Parse finds the blocks, with ParseBlock and ParseChildren calling each other for
 * nested ones; SetStates then marks expressions true or false, and Resolve folds the branches
 * together from the innermost block outwards into the text. Blocks refer to their parent by raw
 * pointer and to places in the unresolved text by offset, so parsing must come first, and
 * resolving uses the blocks up. The free functions at the end run these steps for callers.
 */
#include "compose/conditional_text.h"

#include "foundation/format.h"
#include "foundation/prompts.h"

#include <algorithm>

namespace {

// The lengths of the four tags from the header, without terminator; each must change together with
// its tag. "%CONDITION:" has 11 characters, and "ELSEIF:" adds 7 to make 18.
constexpr qsizetype kOpenerLength = 11;
constexpr qsizetype kElseIfLength = 18;
constexpr qsizetype kElseLength = 16;
constexpr qsizetype kEndLength = 15;

qsizetype Find(const QString& text, const char* tag, qsizetype from)
{
    return text.indexOf(QLatin1String(tag), from, Qt::CaseSensitive);
}

QString Tag(const char* tag)
{
    return QString::fromLatin1(tag);
}

}  // namespace

// An empty after means a tag that stands alone; otherwise the tag is missing behind the one named
// by after.
void TConditionList::AddError(qsizetype position, const QString& tag, const QString& after)
{
    if (after.isEmpty())
        m_errors.append(Format("pos %d: \"%s\" outside of any condition", position + 1, tag));
    else
        m_errors.append(Format("pos %d: no \"%s\" after \"%s\"", position + 1, tag, after));
}

void TConditionList::Parse(const QString& text)
{
    m_text = text;
    m_errors.clear();
    m_conditions.clear();
    m_parsed = false;
    m_tooDeep = false;
    qsizetype position = 0;
    while (position < m_text.size()) {
        const qsizetype tag = Find(m_text, kConditionOpener, position);
        if (tag < 0)
            break;
        const QStringView rest = QStringView(m_text).sliced(tag);
        // ELSE and END begin with the opener's characters too, so the search for openers also
        // stops at them. At the top level no block is open for them to belong to.
        if (rest.startsWith(QLatin1String(kConditionElse)) || rest.startsWith(QLatin1String(kConditionEnd))) {
            AddError(tag, rest.startsWith(QLatin1String(kConditionElse)) ? Tag(kConditionElse) : Tag(kConditionEnd));
            position = tag + 1;
            continue;
        }
        // The maximum makes the loop advance by at least one character whatever ParseBlock
        // returns, so it must end.
        position = std::max(ParseBlock(tag, {}), tag + 1);
    }
    // When the depth limit is hit, ParseBlock returns without erasing the inner blocks already
    // stored, whose Parent then points to a destroyed block. Clearing the list keeps those
    // pointers from being followed.
    if (m_tooDeep)
        m_conditions.clear();
    m_parsed = true;
}

// Parses the blocks nested in one branch and returns where the scan stopped, which is where the
// caller looks for its own ELSE or END. partStart is the branch's first character, so each child's
// offset counts within ThenText or ElseText and not within the whole text.
qsizetype TConditionList::ParseChildren(qsizetype from, qsizetype partStart, TCondition* parent, int depth,
                                        bool inThenPart, bool stopAtBranches)
{
    qsizetype scan = from;
    while (scan < m_text.size()) {
        const qsizetype next = Find(m_text, kConditionOpener, scan);
        const qsizetype end = Find(m_text, kConditionEnd, scan);
        // An END is itself found as an opener, so next equals end when the enclosing block's END
        // comes next. A child is parsed only if its opener stands before that END.
        if (next < 0 || end < 0 || next >= end)
            break;
        if (stopAtBranches) {
            // The next tag may be this block's own branch.
            const qsizetype elseTag = Find(m_text, kConditionElse, scan);
            const qsizetype elseIf = Find(m_text, kConditionElseIf, scan);
            if ((elseTag >= 0 && elseTag <= next) || (elseIf >= 0 && elseIf <= next))
                break;
        }
        scan = std::max(
            ParseBlock(next, {.Parent = parent, .Depth = depth, .Offset = next - partStart, .InThenPart = inThenPart}),
            next + 1);
    }
    return scan;
}

qsizetype TConditionList::ParseBlock(qsizetype start, const BlockPlace& place)
{
    if (m_tooDeep)
        return m_text.size();
    // Depth counts from 0, so 100 levels (0 to 99) are accepted. Returning the text's size ends
    // the loops of all callers, and m_tooDeep makes each level above give up as well.
    if (place.Depth >= kMaxConditionDepth) {
        m_errors.append(Format("pos %d: conditions nested more than %d deep", start + 1, kMaxConditionDepth));
        m_tooDeep = true;
        return m_text.size();
    }
    const qsizetype prefix = place.IsElseIf ? kElseIfLength : kOpenerLength;
    const QString opener = place.IsElseIf ? Tag(kConditionElseIf) : Tag(kConditionOpener);
    const qsizetype close = m_text.indexOf(u'%', start + prefix);
    if (close < 0) {
        AddError(start, QStringLiteral("%"), opener);
        return start + prefix;
    }

    auto block = std::make_unique<TCondition>();
    // The children need their parent's address before the block is stored. The block lives on the
    // heap, so the address stays valid when ownership moves into the vector and when the vector
    // grows.
    TCondition* self = block.get();
    const size_t firstChild = m_conditions.size();
    const qsizetype thenStart = close + 1;
    qsizetype scan = ParseChildren(thenStart, thenStart, self, place.Depth + 1, true, true);
    if (m_tooDeep)
        return m_text.size();

    // Searched from behind the nested blocks, so the tags found here belong to this block and not
    // to one inside it.
    const qsizetype end = Find(m_text, kConditionEnd, scan);
    const qsizetype elseTag = Find(m_text, kConditionElse, scan);
    const qsizetype elseIf = Find(m_text, kConditionElseIf, scan);
    qsizetype chainEnd = -1;
    if (end >= 0 && elseIf >= 0 && elseIf < end && (elseTag < 0 || elseIf < elseTag)) {
        // The rest of the chain is a block of its own that ends before this END.
        scan = ParseBlock(elseIf, {.Parent = self, .Depth = place.Depth + 1, .InThenPart = false, .IsElseIf = true});
        if (m_tooDeep)
            return m_text.size();
        // The ELSEIF block returned the position of END itself, not the one behind it, so this
        // search finds the same END and the whole chain closes with a single tag.
        chainEnd = Find(m_text, kConditionEnd, scan);
        self->ThenText = m_text.mid(thenStart, elseIf - thenStart);
        if (chainEnd >= 0)
            self->ElseText = m_text.mid(elseIf + kElseIfLength, chainEnd - elseIf - kElseIfLength);
    } else if (end >= 0 && elseTag >= 0 && elseTag < end) {
        const qsizetype elseStart = elseTag + kElseLength;
        scan = ParseChildren(elseStart, elseStart, self, place.Depth + 1, false, false);
        if (m_tooDeep)
            return m_text.size();
        chainEnd = Find(m_text, kConditionEnd, scan);
        self->ThenText = m_text.mid(thenStart, elseTag - thenStart);
        if (chainEnd >= 0)
            self->ElseText = m_text.mid(elseStart, chainEnd - elseStart);
    } else {
        chainEnd = end;
        if (end >= 0)
            self->ThenText = m_text.mid(thenStart, end - thenStart);
    }
    if (chainEnd < 0) {
        AddError(scan, Tag(kConditionEnd), opener);
        // The inner blocks go with the block that holds them.
        m_conditions.erase(m_conditions.begin() + qsizetype(firstChild), m_conditions.end());
        return scan;
    }

    // In "%CONDITION:A=1%x%CONDITION:ELSE%y%CONDITION:END%" close is 14, so the expression is the
    // 3 characters from 11. ELSE starts at 16 and END at 33, which makes Length 33 + 15 = 48.
    self->Expression = m_text.mid(start + prefix, close - start - prefix);
    self->Start = start;
    self->Length = chainEnd + kEndLength - start;
    self->Parent = place.Parent;
    self->InThenPart = place.InThenPart;
    self->IsElseIf = place.IsElseIf;
    self->OffsetInParent = place.Offset;
    self->Depth = place.Depth;
    // Stored only after its children, which gives the inner-before-outer order, while blocks side
    // by side keep their order in the text. Resolve depends on the latter.
    m_conditions.push_back(std::move(block));
    // The END of a chain belongs to the block that opened it.
    return place.IsElseIf ? chainEnd : chainEnd + kEndLength;
}

quint8 TConditionList::GetState(const QString& expression) const
{
    for (const auto& condition : m_conditions)
        if (condition->Expression == expression)
            return condition->State;
    return TCondition::Unknown;
}

// Sets each block with this expression, so repeated conditions agree and GetState may stop at the
// first match.
void TConditionList::SetState(const QString& expression, quint8 state)
{
    for (const auto& condition : m_conditions)
        if (condition->Expression == expression)
            condition->State = state;
}

void TConditionList::SetStates(const QStringList& trueList, const QStringList& falseList, bool removeUnknown)
{
    for (const QString& expression : trueList)
        SetState(expression, TCondition::True);
    for (const QString& expression : falseList)
        SetState(expression, TCondition::False);
    Resolve(removeUnknown);
}

void TConditionList::Resolve(bool removeUnknown)
{
    int deepest = 0;
    for (const auto& condition : m_conditions)
        deepest = std::max(deepest, condition->Depth);
    // Deepest level first, so that a branch already contains its resolved inner blocks when it is
    // copied into the level above.
    for (int depth = deepest; depth >= 0; --depth) {
        // Backwards, because offsets refer to the unresolved text: replacing a later block leaves
        // the positions of earlier ones valid, whereas going forwards would shift every block
        // behind the first replacement of another length.
        for (auto it = m_conditions.rbegin(); it != m_conditions.rend(); ++it) {
            TCondition& block = **it;
            if (block.Depth != depth)
                continue;
            const quint8 state = GetState(block.Expression);
            // A top-level block skipped here stays in m_text with its nested blocks as written,
            // since their replacements went only into the block's own copies of its branches.
            if (state == TCondition::Unknown && !removeUnknown)
                continue;
            const QString replacement = state == TCondition::True    ? block.ThenText
                                        : state == TCondition::False ? block.ElseText
                                                                     : QString();
            // With "City=Paris" false and "City=Rome" true, the ELSEIF block at depth 1 first sets
            // its parent's ElseText to "for Rome"; the parent at depth 0 then puts that text in
            // place of the whole chain.
            if (!block.Parent)
                m_text.replace(block.Start, block.Length, replacement);
            else if (block.IsElseIf)
                block.Parent->ElseText = replacement;
            else if (block.InThenPart)
                block.Parent->ThenText.replace(block.OffsetInParent, block.Length, replacement);
            else
                block.Parent->ElseText.replace(block.OffsetInParent, block.Length, replacement);
        }
    }
    // The stored positions no longer fit the changed text, so another round needs a new Parse.
    m_conditions.clear();
}

ConditionalTextResult ProcessConditionalText(const QString& text, const QStringList& trueList,
                                             const QStringList& falseList, bool removeUnknown)
{
    TConditionList list;
    list.Parse(text);
    // A single error stops the whole resolution. Text then holds the error lines instead of the
    // message, so callers must look at Ok before using it.
    if (!list.Errors().isEmpty())
        return {.Ok = false, .Text = list.Errors().join(u'\n')};
    list.SetStates(trueList, falseList, removeUnknown);
    return {.Ok = true, .Text = list.Text()};
}

bool ApplyConditionalText(QString& text, const QStringList& trueList, const QStringList& falseList, bool removeUnknown)
{
    ConditionalTextResult result = ProcessConditionalText(text, trueList, falseList, removeUnknown);
    if (result.Ok)
        text = std::move(result.Text);
    return result.Ok;
}

bool ParseMessageConditions(const QString& text, QStringList& entries, bool showErrors, QStringList* errors)
{
    TConditionList list;
    list.Parse(text);
    // Entries are added to what the list already holds, repeated expressions included, and also
    // when the text has errors: the blocks that could be read are still reported.
    for (int i = 0; i < list.Count(); ++i)
        entries.append("CONDITION:" + list.GetCondition(i).Expression);
    // Assigned on success too, so an old list of errors is emptied.
    if (errors)
        *errors = list.Errors();
    if (list.Errors().isEmpty())
        return true;
    if (showErrors)
        ShowInformation("The following errors exist in your conditional fields specification:\n\n" +
                        list.Errors().join(u'\n'));
    return false;
}
