#pragma once

class QWidget;
class TextStyleSheet;
class WordProcessor;

// The word processor's dialogs, which the letter editor's ribbon opens. Each shows its dialog modally over the owner
// (the editor's window when there is none), works on the word processor's selection, caret or letter, and gives true
// when the user applied a change. What a dialog changes in the text is one undo step. Lengths show in the unit of
// the editor's rulers (WordProcessor::UseInches).

/// "Paragraph": alignment, indents, spacing and line spacing of the selected paragraphs.
bool ShowParagraphDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Bullets and Numbering": the list kind and level of the selected paragraphs; "None" takes them out of their list.
bool ShowBulletsDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Tabs": the tab stops of the selected paragraphs.
bool ShowTabsDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Paragraph Borders": the bordered sides, width, colour and distance to the text of the selected paragraphs.
bool ShowParagraphBordersDialog(WordProcessor& editor, QWidget* owner = nullptr);

/// "Page Setup": paper, orientation, margins, header and footer distances and paper colour of the letter.
bool ShowPageDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Headers and Footers": the letter's header and footer, each in a small editor of its own, applied on OK.
bool ShowHeaderFooterDialog(WordProcessor& editor, QWidget* owner = nullptr);

/// "Insert Table": rows, columns and border of a new table at the caret.
bool ShowInsertTableDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Table Properties" of the table at the caret; false, and nothing shown, when the caret is in none.
bool ShowTablePropertiesDialog(WordProcessor& editor, QWidget* owner = nullptr);

/// "Symbol": a grid of a font's characters; the chosen one is inserted at the caret in that font.
bool ShowSymbolDialog(WordProcessor& editor, QWidget* owner = nullptr);
/// "Insert Picture": a picture file, shown before it is inserted at the caret, embedded or linked to its file.
bool ShowInsertPictureDialog(WordProcessor& editor, QWidget* owner = nullptr);

/// "Find" or "Replace": searches from the caret; at the end "Text not found.  Search from start?" asks whether to go
/// on from the top.
enum class FindMode { Find, Replace };
bool ShowFindDialog(WordProcessor& editor, FindMode mode, QWidget* owner = nullptr);

/// "Styles": edits the style sheet (new, change, delete, the default style) and applies the chosen style to the
/// selected paragraphs. True when the sheet or the text changed.
bool ShowStylesDialog(WordProcessor& editor, TextStyleSheet& sheet, QWidget* owner = nullptr);
