#include "compose/personalization.h"

#include "compose/computed_tokens.h"
#include "compose/condition_evaluators.h"
#include "compose/conditional_text.h"
#include "compose/personalization_dates.h"
#include "compose/personalization_defaults.h"
#include "compose/personalization_sources.h"
#include "compose/personalization_tokens.h"
#include "foundation/debug_log.h"
#include "foundation/email_address.h"
#include "foundation/errors.h"
#include "foundation/format.h"
#include "foundation/person_names.h"
#include "foundation/prompts.h"
#include "foundation/settings/database_settings.h"
#include "foundation/text.h"
#include "foundation/text_patterns.h"
#include "members/country_guess.h"
#include "platform/clock.h"
#include "platform/program_state.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Token lists

void SortWithoutRepeats(QStringList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
               list.end());
}

/// The expression of a condition entry: without "%", "CONDITION:" and the blanks and "%" after it.
QString ConditionEntryExpression(const QString& entry)
{
    QString expression = StripConditionPrefix(entry);
    while (!expression.isEmpty() && (expression.back() == u'%' || expression.back().isSpace()))
        expression.chop(1);
    return expression;
}

QString UpperFirst(const QString& text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.mid(1);
}

/// The user part of an address with an upper-case first letter: "ann.lee" gives "Ann.lee".
QString AddressUserName(const QString& address)
{
    return UpperFirst(ExtractUserName(address));
}

QString AddressDomainName(const QString& address)
{
    return UpperFirst(ExtractDomain(ExtractEmailAddress(address), false));
}

bool IsFieldToken(const QString& token, const char16_t* named, const char16_t* field)
{
    return SameText(token, named) || SameText(token, QStringLiteral("%Field:") + QString::fromUtf16(field) + u'%');
}

// Substitution

/// What one entry of the token list puts into the text.
struct Replacement {
    QString Target;
    QString Text;
    /// The recipient's own value: it goes in as it stands and is never read for tokens or tags again.
    bool Literal = true;
};

QString ApplyModifiers(QString value, TokenSuffixes modifiers)
{
    if (modifiers & TokenSuffix::Link) {
        const QString address = modifiers & TokenSuffix::Enc ? UrlEncode(value, true) : value;
        const bool isEmail = value.contains(u'@') && !value.contains(u':') && !value.contains(u'/') &&
                             !value.contains(u"mailto:", Qt::CaseInsensitive);
        value = isEmail ? Format("<A HREF=\"%s%s\">%s</A>", "mailto:", address, value)
                        : Format("<A HREF=\"%s\">%s</A>", address, value);
    } else if (modifiers & TokenSuffix::Enc) {
        value = UrlEncode(value, true);
    }
    if (modifiers & TokenSuffix::TiCase)
        value = ProperCase(value, true);
    else if (modifiers & TokenSuffix::UpCase)
        value = value.toUpper();
    else if (modifiers & TokenSuffix::LoCase)
        value = value.toLower();
    return value;
}

/// What a token of the list stands for, worked out once for all the messages that use it.
struct TokenInfo {
    enum Kind {
        Field,
        FirstName,
        LastName,
        FullName,
        Email,
        Group,
        SenderEmail,
        SenderName,
        Signature,
        DateToken,
        File,
        Random,
        EmailUserName,
        EmailDomainName
    };
    TokenSuffixes Modifiers;
    QString Token;  ///< Without modifiers and offset.
    QString Offset;
    QString Key;  ///< The upper-cased field key.
    Kind Kind = Field;
    DateTokenKind DateKind = DateTokenKind::Date;
};

TokenInfo AnalyseToken(const QString& entry)
{
    TokenInfo info;
    info.Modifiers = TokenSuffixFlags(entry);
    const QString stripped = StripTokenSuffixes(entry);
    info.Offset = GetDateOffset(stripped);
    info.Token = info.Offset.isEmpty() ? stripped : ReplaceAllText(stripped, info.Offset, u"");
    info.Key = TokenToFieldKey(info.Token).toUpper();
    const QString& token = info.Token;
    if (IsFieldToken(token, u"%FirstName%", u"FirstName"))
        info.Kind = TokenInfo::FirstName;
    else if (IsFieldToken(token, u"%LastName%", u"LastName"))
        info.Kind = TokenInfo::LastName;
    else if (IsFieldToken(token, u"%FullName%", u"FullName"))
        info.Kind = TokenInfo::FullName;
    else if (IsFieldToken(token, u"%Email%", u"Email"))
        info.Kind = TokenInfo::Email;
    else if (SameText(token, u"%Group%"))
        info.Kind = TokenInfo::Group;
    else if (SameText(token, u"%SenderEmail%"))
        info.Kind = TokenInfo::SenderEmail;
    else if (SameText(token, u"%SenderName%"))
        info.Kind = TokenInfo::SenderName;
    else if (SameText(token, u"%Signature%"))
        info.Kind = TokenInfo::Signature;
    else if (SameText(token, u"%Email_User_Name%"))
        info.Kind = TokenInfo::EmailUserName;
    else if (SameText(token, u"%Email_Domain_Name%"))
        info.Kind = TokenInfo::EmailDomainName;
    else if (const std::optional<DateTokenKind> kind = GetDateTokenKind(token)) {
        info.Kind = TokenInfo::DateToken;
        info.DateKind = *kind;
    } else if (IsReadFromFileToken(token))
        info.Kind = TokenInfo::File;
    else if (IsRandomToken(token))
        info.Kind = TokenInfo::Random;
    return info;
}

/// The analyses of the tokens in use, kept for the program: a mailing asks for the same few for every recipient.
struct TokenInfoCache {
    QHash<QString, TokenInfo> Tokens;

    const TokenInfo& Get(const QString& entry)
    {
        if (const auto found = Tokens.constFind(entry); found != Tokens.cend())
            return *found;
        if (Tokens.size() > 1000)
            Tokens.clear();
        return *Tokens.insert(entry, AnalyseToken(entry));
    }
};

}  // namespace

struct PersonalizationRun::State {
    QHash<QString, TokenInfo> Tokens;
    QHash<QString, QString> Defaults;  ///< By token, for the tokens that fall back to the default files.
    QHash<QString, QString> PlainFiles;
    QHash<QString, QString> HtmlFiles;
    QSet<QString> DateValueTokens;
    QString DefaultGroup;
};

PersonalizationRun::PersonalizationRun(const QStringList& tokens, const std::optional<QStringList>& defaults)
    : m_random(QRandomGenerator::global()->generate())
{
    auto state = std::make_unique<State>();
    state->DefaultGroup = Instance<TDatabaseSettings>().GetDefaultGroup();
    for (const QString& entry : tokens) {
        if (IsConditionField(entry))
            continue;
        const TokenInfo info = AnalyseToken(entry);
        state->Tokens.insert(entry, info);
        if (info.Token.isEmpty())
            continue;
        if (info.Kind == TokenInfo::File) {
            state->PlainFiles.insert(info.Token, ReadFromFileFieldValue(info.Token, false));
            state->HtmlFiles.insert(info.Token, ReadFromFileFieldValue(info.Token, true));
        } else if (!defaults && (info.Kind == TokenInfo::Field || info.Kind == TokenInfo::FirstName ||
                                 info.Kind == TokenInfo::LastName || info.Kind == TokenInfo::FullName ||
                                 info.Kind == TokenInfo::Email || info.Kind == TokenInfo::Group ||
                                 info.Kind == TokenInfo::EmailUserName || info.Kind == TokenInfo::EmailDomainName)) {
            state->Defaults.insert(info.Token, GetPersonalizationDefault(info.Token));
        }
        if (IsDateValueToken(info.Token))
            state->DateValueTokens.insert(info.Token);
    }
    m_state = std::move(state);
}

PersonalizationRun::~PersonalizationRun() = default;

MessagePersonalization PersonalizationRun::NextMessage()
{
    const qint64 shared = DrawRandomFieldValue(m_random);
    return MessagePersonalization(*this, ::Now(), shared, m_random.generate());
}

namespace {

TokenInfo InfoOf(const Personalization& input, const QString& entry)
{
    if (input.Message) {
        const QHash<QString, TokenInfo>& tokens = input.Message->Run->Taken().Tokens;
        if (const auto found = tokens.constFind(entry); found != tokens.cend())
            return *found;
        // A token that the run was not made for is analysed here; what it would read of the program stays empty.
        return AnalyseToken(entry);
    }
    return Instance<TokenInfoCache>().Get(entry);
}

QString RunDefaultGroup(const PersonalizationRun::State& run)
{
    return run.DefaultGroup;
}

QString RunFileText(const PersonalizationRun::State& run, const QString& token, bool isHtml)
{
    return (isHtml ? run.HtmlFiles : run.PlainFiles).value(token);
}

QString RunDefault(const PersonalizationRun::State& run, const QString& token)
{
    return run.Defaults.value(token);
}

bool RunIsDateValue(const PersonalizationRun::State& run, const QString& token)
{
    return run.DateValueTokens.contains(token);
}

void ReportFailure(const Personalization& input, const std::exception& error)
{
    if (input.Message)
        input.Message->Error = ErrorText(error);
    else
        AddToDebugLog("ReplacePersonalizationFields", "ERROR: %s", ErrorText(error));
}

/// Works out the text of one field token for the recipient.
/// The analysis of a token: the run's when the text is personalized for one, else the program's cache.
TokenInfo InfoOf(const Personalization& input, const QString& entry);

Replacement MakeReplacement(const Personalization& input, const PersonalizationValues& values,
                            const std::optional<PersonalizationValues>& defaults, const QString& entry)
{
    const TokenInfo info = InfoOf(input, entry);
    const PersonalizationRun::State* run = input.Message ? &input.Message->Run->Taken() : nullptr;
    Replacement result{.Target = entry};
    TokenSuffixes modifiers = info.Modifiers;
    if (!input.IsHTML)
        modifiers &= ~TokenSuffixes(TokenSuffix::Link);
    const QString& token = info.Token;
    const QString& offset = info.Offset;
    const DateTime now = input.Message ? input.Message->Now : Now();

    QString value = values.Value(info.Key);
    if (value.isEmpty()) {
        switch (info.Kind) {
        case TokenInfo::FirstName: value = ExtractFirstName(input.Recipient.Name, true); break;
        case TokenInfo::LastName: value = ExtractLastName(input.Recipient.Name); break;
        case TokenInfo::FullName: value = input.Recipient.Name; break;
        case TokenInfo::Email: value = input.Recipient.GetAddress(); break;
        case TokenInfo::Group:
            value = run ? RunDefaultGroup(*run) : Instance<TDatabaseSettings>().GetDefaultGroup();
            break;
        default: break;
        }
    }

    QString alternative;
    bool decode = true;
    bool literal = false;
    switch (info.Kind) {
    case TokenInfo::SenderEmail: alternative = input.Sender.Address; break;
    case TokenInfo::SenderName: alternative = input.Sender.Name; break;
    case TokenInfo::Signature:
        alternative = input.Signature;
        decode = false;  // The signature is no value-list entry: a "|" in it is text.
        break;
    case TokenInfo::DateToken:
        literal = true;
        switch (info.DateKind) {
        case DateTokenKind::Date:
            alternative = FormatPersonalizationDateAt(input.DateFormat, input.CurrentYearText, offset, {}, now);
            break;
        case DateTokenKind::CurrentDay: alternative = FormatPersonalizationDateAt("d", {}, offset, {}, now); break;
        case DateTokenKind::CurrentMonth: alternative = FormatPersonalizationDateAt("mmmm", {}, offset, {}, now); break;
        case DateTokenKind::CurrentYear: alternative = FormatPersonalizationDateAt("yyyy", {}, offset, {}, now); break;
        case DateTokenKind::DateCode: alternative = MakeDateCode(offset, now); break;
        }
        break;
    case TokenInfo::File:
        alternative = run ? RunFileText(*run, token, input.IsHTML) : ReadFromFileFieldValue(token, input.IsHTML);
        decode = false;  // A file is inserted as it is.
        break;
    case TokenInfo::Random:
        alternative = input.Message ? RandomFieldValueFrom(token, input.Message->SharedRandom, input.Message->Random())
                                    : GetRandomFieldValue(token);
        literal = true;
        break;
    default:
        // Only an empty value falls back to the default, and without the task's own list that means reading the
        // defaults files: not for every token of every message.
        if (value.isEmpty())
            alternative = defaults ? defaults->Value(info.Key)
                          : run    ? RunDefault(*run, token)
                                   : GetPersonalizationDefault(token);
        break;
    }

    // A default may name either part of the address.
    if (info.Kind == TokenInfo::EmailUserName || SameText(alternative, u"%Email_User_Name%")) {
        alternative = AddressUserName(input.Recipient.GetAddress());
        literal = decode = true;
    } else if (info.Kind == TokenInfo::EmailDomainName || SameText(alternative, u"%Email_Domain_Name%")) {
        alternative = AddressDomainName(input.Recipient.GetAddress());
        literal = decode = true;
    }

    if (!value.isEmpty() && (run ? RunIsDateValue(*run, token) : IsDateValueToken(token))) {
        const DateTime date = TextToTimeDef(value, DateTime());
        if (date.DayNumber() >= 1)
            value = FormatPersonalizationDateAt(input.DateFormat, input.CurrentYearText, offset, date, now);
    }

    QString text;
    if (value.isEmpty())
        text = decode ? DecodeLineBreaks(alternative, input.IsHTML) : alternative;
    else
        text = DecodeLineBreaks(value, input.IsHTML);
    result.Text = modifiers ? ApplyModifiers(text, modifiers) : text;
    result.Literal = !value.isEmpty() || literal;
    return result;
}

/// While conditional blocks are still to be resolved, a recipient's value stands in the working text as a mark that
/// holds its number: no tag can be read into it, and resolving the blocks can only keep or drop it. The marks are
/// private-use characters; one that the text holds of its own is kept the same way.
constexpr QChar kMarkOpen = QChar(0xE000);
constexpr QChar kMarkClose = QChar(0xE001);

/// A target of the form "%name%", which can only be the text from one "%" to the next.
bool IsSimpleTarget(const QString& target)
{
    return target.size() >= 2 && target.startsWith(u'%') && target.endsWith(u'%') &&
           !QStringView(target).sliced(1, target.size() - 2).contains(u'%');
}

/// Which targets a text may hold, by the same comparison as the substitution's but at any place: a target that it
/// does not hold cannot be replaced in it.
class TargetsInText {
public:
    explicit TargetsInText(const QString& text) : m_text(text)
    {
        for (qsizetype open = text.indexOf(u'%'); open >= 0;) {
            const qsizetype close = text.indexOf(u'%', open + 1);
            if (close < 0)
                break;
            m_spans.push_back(QStringView(text).sliced(open, close - open + 1));
            open = close;
        }
    }

    bool Holds(const QString& target) const
    {
        if (target.isEmpty())
            return false;
        if (!IsSimpleTarget(target))
            return m_text.contains(target, Qt::CaseInsensitive);
        return std::any_of(m_spans.begin(), m_spans.end(), [&target](QStringView span) {
            return span.size() == target.size() && span.compare(target, Qt::CaseInsensitive) == 0;
        });
    }

private:
    const QString& m_text;
    std::vector<QStringView> m_spans;
};

class Substitution {
public:
    Substitution(std::vector<Replacement> replacements, bool markLiterals)
        : m_replacements(std::move(replacements)), m_markLiterals(markLiterals)
    {
        for (qsizetype i = 0; i < qsizetype(m_replacements.size()); ++i)
            (IsSimpleTarget(m_replacements[size_t(i)].Target) ? m_simple : m_complex).push_back(i);
        m_expanded.resize(m_replacements.size());
        m_marks.resize(m_replacements.size());
    }

    /// The text with every target of an entry from firstEntry on replaced, in one pass: what goes in is not read
    /// again, except the program's own texts, in which only the later entries are replaced.
    QString Substitute(const QString& text, qsizetype firstEntry)
    {
        QString out;
        out.reserve(text.size() + text.size() / 4);
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (m_markLiterals && (c == kMarkOpen || c == kMarkClose)) {
                out += NewMark(QString(c));
                ++i;
                continue;
            }
            if (c != u'%' && m_complex.empty()) {
                const qsizetype next = NextSpecial(text, i);
                out += QStringView(text).sliced(i, next - i);
                i = next;
                continue;
            }
            const qsizetype length = MatchAt(text, i, firstEntry);
            if (length > 0) {
                Insert(out, m_matched);
                i += length;
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    /// Puts the recipients' values in place of their marks.
    QString Unmark(const QString& text) const
    {
        if (!m_markLiterals)
            return text;
        QString out;
        out.reserve(text.size() * 2);
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype open = text.indexOf(kMarkOpen, i);
            if (open < 0) {
                out += QStringView(text).sliced(i);
                break;
            }
            out += QStringView(text).sliced(i, open - i);
            const qsizetype close = text.indexOf(kMarkClose, open + 1);
            if (close < 0)
                break;
            out += m_literals.value(QStringView(text).sliced(open + 1, close - open - 1).toInt());
            i = close + 1;
        }
        return out;
    }

private:
    qsizetype NextSpecial(const QString& text, qsizetype from) const
    {
        qsizetype next = text.indexOf(u'%', from);
        if (next < 0)
            next = text.size();
        if (m_markLiterals) {
            for (QChar mark : {kMarkOpen, kMarkClose}) {
                const qsizetype at = QStringView(text).first(next).indexOf(mark, from);
                if (at >= 0)
                    next = at;
            }
        }
        return next;
    }

    qsizetype MatchAt(const QString& text, qsizetype at, qsizetype firstEntry)
    {
        const QStringView rest = QStringView(text).sliced(at);
        if (text[at] == u'%') {
            const qsizetype close = text.indexOf(u'%', at + 1);
            if (close > at) {
                const QStringView candidate = rest.first(close - at + 1);
                for (qsizetype index : m_simple) {
                    const QString& target = m_replacements[size_t(index)].Target;
                    if (index >= firstEntry && target.size() == candidate.size() &&
                        candidate.compare(target, Qt::CaseInsensitive) == 0) {
                        m_matched = index;
                        return candidate.size();
                    }
                }
            }
        }
        for (qsizetype index : m_complex) {
            const QString& target = m_replacements[size_t(index)].Target;
            if (index >= firstEntry && !target.isEmpty() && rest.startsWith(target, Qt::CaseInsensitive)) {
                m_matched = index;
                return target.size();
            }
        }
        return 0;
    }

    void Insert(QString& out, qsizetype index)
    {
        const Replacement& replacement = m_replacements[size_t(index)];
        if (replacement.Literal) {
            if (!m_markLiterals) {
                out += replacement.Text;
                return;
            }
            QString& mark = m_marks[size_t(index)];
            if (mark.isEmpty())
                mark = NewMark(replacement.Text);
            out += mark;
            return;
        }
        std::optional<QString>& expanded = m_expanded[size_t(index)];
        if (!expanded)
            expanded = Substitute(replacement.Text, index + 1);
        out += *expanded;
    }

    QString NewMark(const QString& literal)
    {
        m_literals.append(literal);
        return kMarkOpen + QString::number(m_literals.size() - 1) + kMarkClose;
    }

    std::vector<Replacement> m_replacements;
    bool m_markLiterals;
    std::vector<qsizetype> m_simple;
    std::vector<qsizetype> m_complex;
    std::vector<std::optional<QString>> m_expanded;
    std::vector<QString> m_marks;  ///< The mark of each entry's value, made on first use.
    QStringList m_literals;
    qsizetype m_matched = -1;
};

// Collection

QString FieldNameOfEntry(const QString& entry, bool& isCondition, std::optional<ConditionExpression>& condition,
                         bool interactive, bool& stop)
{
    isCondition = IsConditionField(entry);
    if (!isCondition)
        return entry;
    condition = ParseConditionExpression(ConditionEntryExpression(entry), interactive);
    if (!condition) {
        stop = interactive;
        return {};
    }
    return condition->Field;
}

void PutTokenValue(QStringList& tokens, QStringList& values, const QString& token, const QString& name,
                   const QString& value)
{
    tokens.append(token);
    SetListValue(values, name, EncodeLineBreaks(value));
}

}  // namespace

bool GetPersonalizationFieldsUsedInMessage(const QString& text, QStringList& tokens, bool showErrors, bool tokensOnly,
                                           QStringList* defaults)
{
    tokens.clear();
    GetPersonalizationTokens(text, &tokens, tokensOnly);
    SortWithoutRepeats(tokens);
    bool ok = true;
    if (!tokensOnly)
        ok = ParseMessageConditions(text, tokens, showErrors);
    AddToDebugLog("GetPersonalizationFieldsUsedInMessage", "Fields: %s", tokens.join(u"\r\n"));
    if (defaults)
        GetPersonalizationDefaults(*defaults, tokens);
    return ok;
}

bool GetPersonalizationFieldsForCurrentUser(QStringList& values, const QStringList& tokens,
                                            const RecipientValueCollection& how)
{
    constexpr char kRoutine[] = "GetPersonalizationFieldsForCurrentUser";
    if (how.Clear)
        values.clear();
    PersonalizationSources& sources = Instance<PersonalizationSources>();
    bool result = true;
    for (const QString& entry : tokens) {
        bool isCondition = false;
        bool stop = false;
        std::optional<ConditionExpression> condition;
        const QString field = FieldNameOfEntry(entry, isCondition, condition, how.Interactive, stop);
        if (stop) {
            result = false;
            break;
        }
        if (isCondition && !condition)
            continue;
        const QString token = RemoveDateOffset(StripTokenSuffixes(field));
        const QString key = TokenToFieldKey(token);
        AddToDebugLog(kRoutine, "Field: %s", token);
        if (key.isEmpty() || IsComputedToken(token))
            continue;

        QString value;
        try {
            if (SameText(key, u"GROUP")) {
                if (!how.FromFile)
                    value = how.GroupName == QLatin1String(kMembersOwnGroups) ? sources.GetCurrentMemberGroupName()
                                                                              : how.GroupName;
            } else if (how.FromFile) {
                if (const std::optional<QString> column = sources.GetRecipientsFileValue(key)) {
                    value = *column;
                } else if (how.Interactive &&
                           !Confirm(Format("The field %s does not appear to be specified in your source file. Are "
                                           "you sure you want to continue?",
                                           field))) {
                    result = false;
                    break;
                }
            } else {
                const MemberFieldRead read = sources.GetCurrentMemberFieldValue(key, isCondition, how.Interactive);
                if (!read.Ok) {
                    result = false;
                    break;
                }
                value = read.Value;
            }
            AddToDebugLog(kRoutine, "Value: %s", value);
        } catch (const std::exception& error) {
            AddToDebugLog(kRoutine, "Error: %s", ErrorText(error));
            if (how.Interactive)
                ShowError(Format("Data could not be retrieved for the field specified by the value, %s:\n\n%s", field,
                                 ErrorText(error)));
            value.clear();
        }

        if (isCondition) {
            const bool holds = EvaluateComparison(value, condition->Evaluator, condition->Value, false);
            SetListValue(values, ConditionKey(ConditionEntryExpression(entry)).toUpper(), BoolToText(holds));
        } else if (!value.isEmpty()) {
            SetListValue(values, key.toUpper(), EncodeLineBreaks(value));
        }
    }
    AddToDebugLog(kRoutine, "DestStrings: %s", values.join(u"\r\n"));
    return result;
}

bool GetPersonalizationFieldsForCurrentMember(QStringList& values, const QStringList& tokens, const QString& groupName,
                                              bool clear, bool interactive)
{
    return GetPersonalizationFieldsForCurrentUser(
        values, tokens, {.FromFile = false, .Clear = clear, .Interactive = interactive, .GroupName = groupName});
}

bool GetPersonalizationFieldsFromRecipientsFile(QStringList& values, const QStringList& tokens, bool clear,
                                                bool interactive)
{
    return GetPersonalizationFieldsForCurrentUser(values, tokens,
                                                  {.FromFile = true, .Clear = clear, .Interactive = interactive});
}

void GetPersonalizationFieldsForAddress(QStringList& values, const QString& address, const QString& displayName,
                                        const QStringList& tokens, bool fillUnknown)
{
    values.clear();
    values.append("EMAIL=" + address);
    if (!displayName.isEmpty())
        values.append("FULLNAME=" + displayName);
    if (const QString first = ExtractFirstName(displayName, true); !first.isEmpty())
        values.append("FIRSTNAME=" + first);
    if (const QString last = ExtractLastName(displayName); !last.isEmpty())
        values.append("LASTNAME=" + last);
    if (!fillUnknown)
        return;
    for (const QString& token : tokens) {
        if (IsConditionField(token) || IsComputedToken(token))
            continue;
        const QString key = TokenToFieldKey(RemoveDateOffset(StripTokenSuffixes(token))).toUpper();
        if (!key.isEmpty() && PersonalizationValues(values).Value(key).isEmpty())
            values.append(key + u'=' + key);
    }
}

QString ReplacePersonalizationFields(const Personalization& input)
{
    const PersonalizationValues values(input.Values);
    std::optional<PersonalizationValues> defaults;
    if (input.Defaults)
        defaults.emplace(*input.Defaults);

    // A message is personalized with every value that the recipient has, and its text holds only a few of them:
    // an entry whose target the text does not hold is worked out only if a text that goes in could hold it.
    const TargetsInText inText(input.Text);
    std::vector<Replacement> replacements;
    std::vector<std::pair<size_t, const QString*>> notInText;
    QStringList trueList;
    QStringList falseList;
    bool hasConditions = false;
    bool failed = false;
    try {
        for (const QString& entry : input.Tokens) {
            if (IsConditionField(entry)) {
                hasConditions = true;
                const QString expression = ConditionEntryExpression(entry);
                if (expression.isEmpty())
                    continue;
                QStringList& list =
                    TextToBoolDef(LookupPersonalizationValue(expression, values, true), false) ? trueList : falseList;
                list.append(expression);
                if (const QString plain = UnescapeHtmlComparison(expression); plain != expression)
                    list.append(plain);
                continue;
            }
            if (InfoOf(input, entry).Token.isEmpty())
                continue;
            if (!inText.Holds(entry)) {
                // Stands in its place, and matches nothing.
                notInText.emplace_back(replacements.size(), &entry);
                replacements.emplace_back();
                continue;
            }
            replacements.push_back(MakeReplacement(input, values, defaults, entry));
        }
    } catch (const std::exception& error) {
        // The text keeps the replacements worked out so far.
        ReportFailure(input, error);
        failed = true;
    }
    const auto goesInWithAnother = [&] {
        for (const Replacement& replacement : replacements) {
            if (replacement.Literal || replacement.Text.isEmpty())
                continue;
            const TargetsInText inserted(replacement.Text);
            for (const auto& [place, entry] : notInText)
                if (inserted.Holds(*entry))
                    return true;
        }
        return false;
    };
    if (!notInText.empty() && goesInWithAnother()) {
        for (const auto& [place, entry] : notInText) {
            try {
                replacements[place] = MakeReplacement(input, values, defaults, *entry);
            } catch (const std::exception& error) {
                ReportFailure(input, error);
                failed = true;
                replacements.resize(place);
                break;
            }
        }
    }

    const bool resolveBlocks = hasConditions && !failed;
    Substitution substitution(std::move(replacements), resolveBlocks);
    QString result = substitution.Substitute(input.Text, 0);
    if (resolveBlocks)
        ApplyConditionalText(result, trueList, falseList, true);
    return substitution.Unmark(result);
}

QString PersonalizeMessageForAddress(const AddressPersonalization& input)
{
    // Every token and condition tag begins with "%": a text without one, such as most subjects, stays as it is.
    if (!input.Text.contains(u'%'))
        return input.Text;
    TQVNAddress record = input.AddressRecord;
    const QString displayName = ProperCaseName(input.Recipient.Name);
    if (record.FirstName.isEmpty())
        record.FirstName = ExtractFirstName(displayName, true);
    if (record.LastName.isEmpty())
        record.LastName = ExtractLastName(displayName);
    const QString fullName = displayName.isEmpty() ? MakeFullName(record.FirstName, record.LastName) : displayName;
    QString language = input.Language;
    if (Instance<TDatabaseSettings>().GuessCountry && record.Country.isEmpty()) {
        CountryGuess guess{.GuessTheCountry = true,
                           .Country = record.Country,
                           .GuessTheLanguage = language.isEmpty(),
                           .Language = language};
        GuessCountry(input.Recipient.GetAddress(), guess);
        record.Country = guess.Country;
        language = guess.Language;
    }

    QStringList tokens;
    QStringList values;
    PutTokenValue(tokens, values, "%FullName%", "FullName", fullName);
    PutTokenValue(tokens, values, "%Email%", "Email", input.Recipient.GetAddress());
    if (!record.FirstName.isEmpty())
        PutTokenValue(tokens, values, "%FirstName%", "FirstName", record.FirstName);
    if (!record.LastName.isEmpty())
        PutTokenValue(tokens, values, "%LastName%", "LastName", record.LastName);
    if (!record.Country.isEmpty())
        PutTokenValue(tokens, values, MakeFieldToken("Country"), "Country", record.Country);
    if (!record.IsEmpty()) {
        PutTokenValue(tokens, values, "%Company%", "Company", record.Company);
        const std::pair<const char*, QString> fields[] = {
            {"Address", record.Address}, {"City", record.City}, {"State", record.State},   {"ZIP", record.ZIP},
            {"Phone", record.Phone},     {"Fax", record.Fax},   {"Mobile", record.Mobile}, {"Title", record.Title}};
        for (const auto& [name, value] : fields)
            PutTokenValue(tokens, values, MakeFieldToken(name), name, value);
        if (!record.GetBirthdayText().isEmpty())
            PutTokenValue(tokens, values, MakeFieldToken("Birthday"), "Birthday", record.GetBirthdayText());
        if (!record.GetSexText().isEmpty())
            PutTokenValue(tokens, values, MakeFieldToken("Sex"), "Sex", record.GetSexText());
    }
    PutTokenValue(tokens, values, MakeFieldToken("Language"), "Language", language);
    PutTokenValue(tokens, values, "%Result%", "Result", input.ResultText);
    PutTokenValue(tokens, values, "%ResultInEnglish%", "ResultInEnglish", input.ResultInEnglish);
    const bool allGroups = SameText(input.GroupName, u"ALL") || SameText(input.GroupName, u"ALL GROUPS");
    PutTokenValue(tokens, values, "%Group%", "Group", allGroups ? QStringLiteral("All Groups") : input.GroupName);
    PutTokenValue(tokens, values, "%Date%", "Date",
                  DefaultDateTimeText(input.Date >= DateTime::FromDays(1) ? input.Date : Now()));
    // The sender and the signature come in as such, not as the recipient's values.
    tokens.append({"%SenderEmail%", "%SenderName%", "%Signature%"});
    tokens.append("CONDITION:SUCCESS=TRUE");
    SetListValue(values, "SUCCESS~TRUE", BoolToText(input.Success));
    for (const QString& extra : input.ExtraValues) {
        const SplitText pair = SplitAtText(extra, u"=");
        if (pair.Before.isEmpty())
            continue;
        PutTokenValue(tokens, values, MakeFieldToken(pair.Before), pair.Before, pair.After);
    }

    if (input.LookUpMember) {
        QStringList used;
        GetPersonalizationFieldsUsedInMessage(input.Text, used, false, false);
        QStringList missing;
        for (const QString& token : used) {
            const bool listed = std::any_of(tokens.begin(), tokens.end(), [&](const QString& known) {
                return known.compare(token, Qt::CaseInsensitive) == 0;
            });
            if (!listed || IsNameToken(token))
                missing.append(token);
        }
        if (!missing.isEmpty() &&
            Instance<PersonalizationSources>().LocateMemberByAddress(input.Recipient.GetAddress())) {
            QStringList memberValues;
            GetPersonalizationFieldsForCurrentMember(memberValues, missing, {}, true, false);
            for (const QString& entry : memberValues) {
                const SplitText pair = SplitAtText(entry, u"=");
                if (!pair.After.isEmpty())
                    SetListValue(values, pair.Before, pair.After);
            }
        }
        for (const QString& token : missing)
            if (!tokens.contains(token, Qt::CaseInsensitive))
                tokens.append(token);
    }

    return ReplacePersonalizationFields({.Text = input.Text,
                                         .IsHTML = input.IsHTML,
                                         .Recipient = MakeSmtpAddress(input.Recipient.GetAddress(), fullName),
                                         .CurrentYearText = input.CurrentYearText,
                                         .DateFormat = input.DateFormat,
                                         .Signature = input.Signature,
                                         .Sender = input.Sender,
                                         .Values = values,
                                         .Tokens = tokens});
}
