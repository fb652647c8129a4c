#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fields that the editors offer for personalizing a text, by the kinds of fields that suit it, and the texts that
// the field picker and the condition builder hand back for insertion.

/// Which kinds of fields suit a text; the host passes them to the field menu, the picker and the condition builder.
namespace PersonalizationFieldFlag {
inline constexpr quint8 Common = 1;
inline constexpr quint8 Member = 2;  ///< Address, custom, sending and other fields of the members.
inline constexpr quint8 Group = 4;
inline constexpr quint8 Acknowledgement = 8;  ///< The processing summaries and the processing success.
inline constexpr quint8 Available = 16;       ///< The tokens of the caller's list.
inline constexpr quint8 ImportColumns = 32;   ///< The caller's list holds the columns of a recipients file.
}  // namespace PersonalizationFieldFlag

/// The picker's categories in their order.
inline constexpr char kAvailableFieldsCategory[] = "Available Fields";
inline constexpr char kImportColumnsCategory[] = "Columns in Import File";

/// One field that the picker lists.
struct PersonalizationFieldItem {
    QString Caption;
    QString Token;
    /// The picture beside the caption: 9999 for none, -1 for the field's own picture in the field lists.
    int ImageIndex = 9999;
    bool IsCustomField = false;
};

/// The names of the caller's list without its condition entries.
QStringList WithoutConditionEntries(const QStringList& fields);

/// The picker's categories for the flags, in order. Custom fields are offered only when some exist.
QStringList PersonalizationFieldCategories(quint8 flags, const QStringList& fields);

/// The fields of a category, each token once; sorted by caption for all personalization fields.
QList<PersonalizationFieldItem> PersonalizationFieldCandidates(quint8 flags, const QStringList& fields,
                                                               const QString& category);

/// What the picker shows beside the selected field.
enum class PersonalizationFieldPanel { None, Date, File };
PersonalizationFieldPanel PanelForField(const QString& token, bool isCustomField);

/// The token with a date offset such as "%Date-2w%": the sign, the number and the period's first letter. A number of
/// 0 leaves the token as it is.
QString AddDateOffset(const QString& token, bool minus, int number, const QString& period);

/// The token of a "Read From File" field for a file, "???" standing for a file not given yet.
QString ReadFromFileFieldToken(const QString& file);

/// The text that the picker inserts: within the enclosing "%" every blank becomes "_" and every "%" a "^", so that
/// the token stays one word. The path of a file token keeps its blanks, since the file would not be found otherwise.
QString PersonalizationFieldAnswer(const QString& selectedField);

/// The fields that the condition builder offers. With a list of columns or available tokens, their field keys with
/// the name fields at the top; else the member fields of the flags' kinds. Only fields that a condition can test.
QStringList ConditionalTextFields(quint8 flags, const QStringList& fields);

/// One block of conditional text as the builder writes it.
struct ConditionalTextBlock {
    QString Field;  ///< The field's name as the expression takes it; blanks become "_".
    QString Evaluator;
    QString Value;  ///< Ignored for the evaluators that take none.
    QString Text;
    QString ElseText;
};
/// "%CONDITION:" + expression + "%" + text, an ELSE branch when it has text, and "%CONDITION:END%".
QString BuildConditionalText(const ConditionalTextBlock& block);
