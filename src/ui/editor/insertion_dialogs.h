#pragma once
// The link and table dialogs that the editor's insertion commands open. The dialogs' side puts them in place at
// start-up; while one is missing, the commands that need it stay hidden.

#include "ui/editor/html_control.h"

#include <QStringList>

#include <functional>

class QWidget;

struct LinkDialogRequest {
    bool UseSelectedText = false;  ///< the link goes onto the selection: the dialog shows "Selected Text"
    QString Address;               ///< the link at the caret, to edit; empty for a new link
    QString Href;                  ///< the answer: the link's address
    QString Text;                  ///< the answer: the text to show, empty with the selected text
};

struct TableDialogRequest {
    bool NewTable = true;
    bool CellPage = false;      ///< the caret is in a cell (always with a new table): the cell page is shown
    HtmlTableAttributes Table;  ///< the table at the caret, or the defaults; the answer to apply
    QString Caption;
    bool CellAttributesChanged = false;  ///< the answer: the cell page was changed
    QString CellAttributes;              ///< the answer: the cell's attributes as HTML, without its background
    QString CellBackground;              ///< the answer: the cell's background picture
};

struct InsertionDialogs {
    /// "Insert Link"; true on OK with an address.
    std::function<bool(QWidget* owner, LinkDialogRequest& request)> InsertLink;
    /// "Table Properties"; true on OK.
    std::function<bool(QWidget* owner, TableDialogRequest& request)> TableProperties;
};
