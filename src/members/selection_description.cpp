#include "members/selection_description.h"

#include "foundation/format.h"
#include "foundation/text.h"

namespace {

constexpr int kGroupsMode = 4;
constexpr int kSearchMode = 5;
constexpr int kCustomFilterMode = 6;
/// Above this many groups the description counts them instead of naming them.
constexpr int kMostNamedGroups = 10;
/// A search summary at least this long is left out of the description.
constexpr int kLongestSearchSummary = 60;

struct Texts {
    QString Short;
    QString Long;
};

class Describer {
public:
    Describer(const DisplayedMembers& selection, SelectionDescriptionKind kind, SelectionDescriptionCase textCase)
        : m_selection(selection), m_withNames(kind == SelectionDescriptionKind::LongWithNames), m_case(textCase)
    {
    }

    Texts Describe() const
    {
        switch (m_selection.DisplayMode) {
        case kGroupsMode: return m_selection.HideGroupMembers ? HiddenGroups() : ShownGroups();
        case kSearchMode: return Search();
        case kCustomFilterMode: return {Fixed("Custom Filter Selection"), Fixed("Members from the Custom Filter")};
        default: return {Fixed("All Groups"), Fixed("All Mailing List Members")};
        }
    }

private:
    const DisplayedMembers& m_selection;
    bool m_withNames;
    SelectionDescriptionCase m_case;

    /// The description's own words in the asked case; what is filled into them keeps its own.
    QString Fixed(const QString& text) const
    {
        switch (m_case) {
        case SelectionDescriptionCase::Capitalised: {
            QString lower = text.toLower();
            if (!lower.isEmpty())
                lower[0] = lower[0].toUpper();
            return lower;
        }
        case SelectionDescriptionCase::LowerCase: return text.toLower();
        case SelectionDescriptionCase::AsIs: break;
        }
        return text;
    }

    int Count() const { return static_cast<int>(m_selection.CheckedGroupNames.size()); }
    QString Names() const { return m_selection.CheckedGroupNames.join(QStringLiteral(", ")); }
    QString Counted() const { return FormatThousands(Count()); }
    bool Counts() const { return Count() > kMostNamedGroups; }

    Texts ShownGroups() const
    {
        if (Count() == 1)
            return {Names(),
                    Format(Fixed(m_withNames ? "Members of the Group, \"%s\"" : "Members of \"%s\""), Names())};
        return {Counts() ? Format(Fixed("%s Groups"), Counted()) : Names(),
                Counts() || !m_withNames ? Format(Fixed("Members of %s Selected Groups"), Counted())
                                         : Format(Fixed("Members of the Groups: %s"), Names())};
    }

    Texts HiddenGroups() const
    {
        if (Count() == 1) {
            const QString shortText = Format(Fixed("All Groups Except \"%s\""), Names());
            return {shortText, m_withNames ? Format(Fixed("All Groups Except Members of \"%s\""), Names()) : shortText};
        }
        return {Counts() ? Format(Fixed("All Mailing List Except %s Groups"), Counted())
                         : Format(Fixed("All Mailing List Except \"%s\""), Names()),
                Counts() || !m_withNames ? Format(Fixed("All Groups Except Members of %s Selected Groups"), Counted())
                                         : Format(Fixed("All Groups Except Members of \"%s\""), Names())};
    }

    Texts Search() const
    {
        Texts texts{Fixed("Searched Member Selection"), Fixed("Members from the Current Search")};
        const QString summary = m_selection.SearchSummary.join(' ').trimmed();
        // Without any summary there is nothing to put in the brackets.
        if (m_withNames && !summary.isEmpty() && summary.size() < kLongestSearchSummary)
            texts.Long = Format("%s (%s)", texts.Long, summary);
        return texts;
    }
};

}  // namespace

QString GetSelectionDescription(const DisplayedMembers& selection, SelectionDescriptionKind kind,
                                SelectionDescriptionCase textCase)
{
    const Texts texts = Describer(selection, kind, textCase).Describe();
    return kind == SelectionDescriptionKind::Short ? texts.Short : texts.Long;
}
