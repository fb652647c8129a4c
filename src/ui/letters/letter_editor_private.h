/*
 * Holds the editor's widgets and menus in one structure, so that the source files that implement
 * the dialog can share them without exposing them in its public header.
 */
#pragma once

#include "ui/letters/letter_editor.h"

#include <QString>

class LabelSheetPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTimer;
class Ribbon;
class RibbonPage;
class TColorPickerButton;
class TExFontComboBox;
class WordProcessor;

// The controls of the letter editor, which its source files share.
struct TdlgLetterEditor::Ui {
    // Each pointer is null until the dialog is built; BuildPictureActions() and BuildTextActions()
    // create the picture and personalization menus, which the dialog then owns as their parent.
    Ribbon* ribbon = nullptr;
    RibbonPage* tabTable = nullptr;
    QPushButton* btnAddTo = nullptr;
    QLineEdit* edtTo = nullptr;
    WordProcessor* wpEditor = nullptr;
    LabelSheetPanel* panel = nullptr;
    QSplitter* splitter = nullptr;
    QStatusBar* status = nullptr;
    QLabel* pnlCount = nullptr;
    QLabel* pnlCaret = nullptr;
    TExFontComboBox* cmbFontName = nullptr;
    QComboBox* cmbFontSize = nullptr;
    TColorPickerButton* btnFontColor = nullptr;
    QMenu* popPersonalize = nullptr;
    QMenu* popZoom = nullptr;
    QMenu* popUnits = nullptr;
    QMenu* popPicture = nullptr;
    QMenu* popAlignImage = nullptr;
    QMenu* mnuRecent = nullptr;
    QTimer* tmrSpelling = nullptr;
    /// The page count the status bar was last made for.
    int lastPageCount = -1;
};
