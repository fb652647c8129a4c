#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Blocks of a message that are kept or dropped for each recipient:
//
//     %CONDITION:City=Paris%text for Paris%CONDITION:ELSEIF:City=Rome%for Rome%CONDITION:ELSE%others%CONDITION:END%
//
// Blocks nest, at most kMaxConditionDepth deep (an ELSEIF counts as a block inside the one before it): the reading
// descends once for each level, and a text nested deeper is refused as a whole with one error, before it can exhaust
// the stack. The tags are matched in capitals only. Positions count from 0; error lines show them from 1, as the
// user counts.

inline constexpr char kConditionOpener[] = "%CONDITION:";
inline constexpr char kConditionElseIf[] = "%CONDITION:ELSEIF:";
inline constexpr char kConditionElse[] = "%CONDITION:ELSE%";
inline constexpr char kConditionEnd[] = "%CONDITION:END%";
/// Far deeper than anybody nests the blocks of a message.
inline constexpr int kMaxConditionDepth = 100;

/// One block of a text.
struct TCondition {
    enum State : quint8 { Unknown = 0, False = 1, True = 2 };

    QString Expression;
    /// From after the opener to the ELSEIF, ELSE or END tag; nested blocks are replaced inside it when resolving.
    QString ThenText;
    /// After the ELSE tag (or the ELSEIF tag) up to the END tag; empty without an ELSE branch.
    QString ElseText;
    qsizetype Start = 0;   ///< Of the opener, in the source text.
    qsizetype Length = 0;  ///< From the opener through the END tag.
    TCondition* Parent = nullptr;
    bool InThenPart = true;
    bool IsElseIf = false;  ///< Stands for the whole ELSE text of its parent.
    qsizetype OffsetInParent = 0;
    int Depth = 0;
    quint8 State = Unknown;
};

class TConditionList {
public:
    /// Finds the blocks of the text. Errors are collected as lines; a block with an error is left out and the rest
    /// of the text is still read.
    void Parse(const QString& text);
    bool Parsed() const { return m_parsed; }

    int Count() const { return int(m_conditions.size()); }
    /// In the order in which their parsing ended: inner blocks before the block around them.
    const TCondition& GetCondition(int index) const { return *m_conditions[size_t(index)]; }
    const QStringList& Errors() const { return m_errors; }

    /// The state of the first block with exactly this expression; Unknown when there is none.
    quint8 GetState(const QString& expression) const;
    void SetState(const QString& expression, quint8 state);
    /// The blocks of the true list become true, then those of the false list false, so that false wins; then the
    /// text is resolved.
    void SetStates(const QStringList& trueList, const QStringList& falseList, bool removeUnknown);
    /// Replaces every block by its chosen branch, inner blocks first. An unknown block is removed with
    /// removeUnknown, else left as written. The blocks are used up.
    void Resolve(bool removeUnknown);
    /// The text after resolving.
    const QString& Text() const { return m_text; }

private:
    struct BlockPlace {
        TCondition* Parent = nullptr;
        int Depth = 0;
        qsizetype Offset = 0;
        bool InThenPart = true;
        bool IsElseIf = false;
    };
    /// Parses the block whose opener stands at start; answers the position where the scan goes on.
    qsizetype ParseBlock(qsizetype start, const BlockPlace& place);
    qsizetype ParseChildren(qsizetype from, qsizetype partStart, TCondition* parent, int depth, bool inThenPart,
                            bool stopAtBranches);
    void AddError(qsizetype position, const QString& tag, const QString& after = {});

    QString m_text;
    QStringList m_errors;
    std::vector<std::unique_ptr<TCondition>> m_conditions;
    bool m_parsed = false;
    bool m_tooDeep = false;  ///< The text nests deeper than kMaxConditionDepth: its reading was given up.
};

struct ConditionalTextResult {
    bool Ok = false;
    QString Text;  ///< The resolved text, or the error lines one a line.
};
/// Parses and, without errors, resolves the text.
ConditionalTextResult ProcessConditionalText(const QString& text, const QStringList& trueList,
                                             const QStringList& falseList, bool removeUnknown);
/// The same, replacing the text only when it had no errors.
bool ApplyConditionalText(QString& text, const QStringList& trueList, const QStringList& falseList, bool removeUnknown);

/// Appends "CONDITION:" and the expression of every block of the text to the entries, in list order. False when the
/// text has errors; they are then shown with showErrors, and handed back in errors when one is given.
bool ParseMessageConditions(const QString& text, QStringList& entries, bool showErrors, QStringList* errors = nullptr);
