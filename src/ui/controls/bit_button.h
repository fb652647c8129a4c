#pragma once

#include "ui/controls/icons.h"

#include <QIcon>
#include <QPushButton>

#include <functional>
#include <optional>

class QShortcut;

// The push button of every dialog: a caption and a picture, standard kinds with their captions and results.

/// The standard kinds. The values are those that forms store.
enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };

/// The dynamic property that gives a widget, and the widgets inside it, a help context number.
inline constexpr const char* kHelpContextProperty = "helpContext";

class TVtBitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit TVtBitBtn(QWidget* parent = nullptr);
    explicit TVtBitBtn(TBitBtnKind kind, QWidget* parent = nullptr);

    /// A kind other than bkCustom reads as bkCustom from the moment its caption or picture was changed.
    TBitBtnKind Kind() const;
    void SetKind(TBitBtnKind kind);
    /// What a dialog gives when the button closes it; 0 leaves the dialog open.
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result) { m_modalResult = result; }
    /// Escape clicks a Cancel button.
    bool Cancel() const { return m_cancel != nullptr; }
    void SetCancel(bool cancel);

    /// The set the button's picture comes from; a kind takes its own picture from the buttons' set.
    void SetImages(std::optional<ImageList> images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    /// A strip of pictures side by side: normal, disabled, and up to two more.
    void SetGlyph(const QPixmap& strip);
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count) { m_numGlyphs = std::clamp(count, 1, 4); }

    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    /// Kept for forms that set them; the style lays out the picture and the caption.
    int Margin() const { return m_margin; }
    void SetMargin(int margin);
    int Spacing = 4;
    TButtonStyle Style = TButtonStyle::bsAutoDetect;

    /// The caption of a kind, as the button shows it.
    static QString KindCaption(TBitBtnKind kind);
    static int KindModalResult(TBitBtnKind kind);

private:
    void Clicked();
    void RebuildPicture();
    void SetPictureByHand(const QIcon& icon);

    mutable TBitBtnKind m_kind = TBitBtnKind::bkCustom;
    std::optional<ImageList> m_images;
    int m_imageIndex = -1;
    int m_numGlyphs = 2;
    int m_margin = -1;
    int m_modalResult = 0;
    TButtonLayout m_layout = TButtonLayout::blGlyphLeft;
    QShortcut* m_cancel = nullptr;
    bool m_pictureByHand = false;
    bool m_changingKind = false;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

/// A box, a frame or one line in one colour: the separator of dialogs.
class TVtBevel : public QWidget {
public:
    explicit TVtBevel(TBevelShape shape = TBevelShape::bsBox, QWidget* parent = nullptr);

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);
    /// Invalid draws in the palette's shadow colour.
    QColor Color;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape;
};
