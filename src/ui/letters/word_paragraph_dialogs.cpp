/*
 * Lets the user change the format of the selected paragraphs through four modal dialogs. Each
 * entry function fills its dialog from the paragraph that holds the text cursor and, after OK,
 * writes the values back inside one edit block. Three of them share the helper that loops over the
 * selection; lists take their own path because paragraphs join and leave QTextList objects. The
 * dialogs show lengths in the user's unit or in points and convert them to what the block format
 * stores on the way in and out.
 */
#include "compose/letter_document.h"
#include "ui/controls/color_combo_box.h"
#include "ui/letters/word_dialog_parts.h"
#include "ui/letters/word_processor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>

// The paragraph's dialogs: its layout, its list, its tab stops and its borders. Each reads the first selected
// paragraph and writes what it shows to every selected paragraph.

namespace {

/// Runs the change on every selected paragraph as one undo step.
template <class Change>
void ForSelectedParagraphs(WordProcessor& editor, Change change)
{
    // An edit block belongs to the document and not to one cursor, so the changes made below
    // through other cursors fall into it too.
    QTextCursor cursor = editor.textCursor();
    cursor.beginEditBlock();
    for (const QTextBlock& block : SelectedBlocks(cursor)) {
        QTextCursor paragraph(block);
        // setBlockFormat replaces the whole format. Starting from the paragraph's own one keeps
        // the properties that the change does not touch, for example the borders when tab stops
        // are set.
        QTextBlockFormat format = block.blockFormat();
        change(format);
        paragraph.setBlockFormat(format);
    }
    cursor.endEditBlock();
}

// Paragraph

enum class Spacing { Single, OneAndAHalf, Double, Multiple, AtLeast, Exactly };

// Show reads one format and Apply writes all the values into another, so selected paragraphs that
// differed in alignment, indents or spacing come out alike.
class ParagraphDialog : public QDialog {
public:
    ParagraphDialog(LengthUnit unit, QWidget* owner)
        : QDialog(owner), cmbAlignment(new QComboBox(this)), edtIndentLeft(new LengthEdit(unit, this, "edtIndentLeft")),
          edtIndentRight(new LengthEdit(unit, this, "edtIndentRight")),
          edtIndentFirst(new LengthEdit(unit, this, "edtIndentFirst", -22)),
          edtSpaceBefore(PointEdit(this, "edtSpaceBefore", 1584)),
          edtSpaceAfter(PointEdit(this, "edtSpaceAfter", 1584)), cmbLineSpacing(new QComboBox(this)),
          edtLineSpacingAt(new QDoubleSpinBox(this))
    {
        setObjectName("dlgParagraph");
        setWindowTitle("Paragraph");
        cmbAlignment->setObjectName("cmbAlignment");
        // The rows serve as indexes: Show sets 0 to 3, and Apply looks the alignment up in an
        // array of the same order.
        cmbAlignment->addItems({"Left", "Centered", "Right", "Justified"});
        edtIndentFirst->setToolTip("A negative value gives a hanging indent");
        cmbLineSpacing->setObjectName("cmbLineSpacing");
        // Same order as Spacing, since the row is cast to the enum and back.
        cmbLineSpacing->addItems({"Single", "1.5 lines", "Double", "Multiple", "At least", "Exactly"});
        edtLineSpacingAt->setObjectName("edtLineSpacingAt");
        edtLineSpacingAt->setAlignment(Qt::AlignRight);
        edtLineSpacingAt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, [this] { SpacingKindChanged(); });

        auto* layout = new QVBoxLayout(this);
        QFormLayout* general = AddFormGroup(*layout, "General", this, "grpGeneral");
        general->addRow(BuddyLabel("&Alignment:", cmbAlignment), cmbAlignment);
        QFormLayout* indents = AddFormGroup(*layout, "Indentation", this, "grpIndentation");
        indents->addRow(BuddyLabel("&Left:", edtIndentLeft), edtIndentLeft);
        indents->addRow(BuddyLabel("&Right:", edtIndentRight), edtIndentRight);
        indents->addRow(BuddyLabel("&First line:", edtIndentFirst), edtIndentFirst);
        QFormLayout* spacing = AddFormGroup(*layout, "Spacing", this, "grpSpacing");
        spacing->addRow(BuddyLabel("&Before:", edtSpaceBefore), edtSpaceBefore);
        spacing->addRow(BuddyLabel("Af&ter:", edtSpaceAfter), edtSpaceAfter);
        auto* lineRow = new QHBoxLayout;
        lineRow->addWidget(cmbLineSpacing, 1);
        auto* at = BuddyLabel("&At:", edtLineSpacingAt);
        lineRow->addWidget(at);
        lineRow->addWidget(edtLineSpacingAt, 1);
        spacing->addRow(BuddyLabel("Line &spacing:", cmbLineSpacing), lineRow);
        FinishDialog(*this, *layout, 48, 22);
        cmbAlignment->setFocus();
    }

    void Show(const QTextBlockFormat& format)
    {
        // The vertical bits are masked off. A format with none of the tested bits counts as left.
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        cmbAlignment->setCurrentIndex(alignment & Qt::AlignHCenter   ? 1
                                      : alignment & Qt::AlignRight   ? 2
                                      : alignment & Qt::AlignJustify ? 3
                                                                     : 0);
        edtIndentLeft->SetPixels(format.leftMargin());
        edtIndentRight->SetPixels(format.rightMargin());
        edtIndentFirst->SetPixels(format.textIndent());
        edtSpaceBefore->setValue(PointsOf(format.topMargin()));
        edtSpaceAfter->setValue(PointsOf(format.bottomMargin()));
        const qreal height = format.lineHeight();
        Spacing kind = Spacing::Single;
        // Line height types other than these three show as Single. A proportional height is a
        // percentage: 150 becomes 1.5 lines, while 115 has no row of its own and shows as Multiple
        // with 1.15.
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            kind = qFuzzyCompare(height, 100)   ? Spacing::Single
                   : qFuzzyCompare(height, 150) ? Spacing::OneAndAHalf
                   : qFuzzyCompare(height, 200) ? Spacing::Double
                                                : Spacing::Multiple;
            break;
        case QTextBlockFormat::MinimumHeight: kind = Spacing::AtLeast; break;
        case QTextBlockFormat::FixedHeight: kind = Spacing::Exactly; break;
        default: break;
        }
        cmbLineSpacing->setCurrentIndex(int(kind));
        // Called directly because setCurrentIndex sends nothing when the row stays the same, as
        // for Single in a new dialog. It has to come before setValue, which cuts a number to the
        // range in force: 14 pt would become 5 under the range for multiples.
        SpacingKindChanged();
        if (kind == Spacing::Multiple)
            edtLineSpacingAt->setValue(height / 100);
        else if (kind == Spacing::AtLeast || kind == Spacing::Exactly)
            edtLineSpacingAt->setValue(PointsOf(height));
    }

    void Apply(QTextBlockFormat& format) const
    {
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        format.setAlignment(alignments[cmbAlignment->currentIndex()]);
        format.setLeftMargin(edtIndentLeft->Pixels());
        format.setRightMargin(edtIndentRight->Pixels());
        format.setTextIndent(edtIndentFirst->Pixels());
        format.setTopMargin(PixelsOf(edtSpaceBefore->value()));
        format.setBottomMargin(PixelsOf(edtSpaceAfter->value()));
        // Each case sets the height together with its type, as the number is a percentage for one
        // type and pixels for another. A multiple of 1.25 is stored as 125; one of 1.5 is stored
        // as 150 and shows as 1.5 lines next time.
        switch (Spacing(cmbLineSpacing->currentIndex())) {
        case Spacing::Single: format.setLineHeight(100, QTextBlockFormat::ProportionalHeight); break;
        case Spacing::OneAndAHalf: format.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case Spacing::Double: format.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
        case Spacing::Multiple:
            format.setLineHeight(edtLineSpacingAt->value() * 100, QTextBlockFormat::ProportionalHeight);
            break;
        case Spacing::AtLeast:
            format.setLineHeight(PixelsOf(edtLineSpacingAt->value()), QTextBlockFormat::MinimumHeight);
            break;
        case Spacing::Exactly:
            format.setLineHeight(PixelsOf(edtLineSpacingAt->value()), QTextBlockFormat::FixedHeight);
            break;
        }
    }

    QComboBox* cmbAlignment;
    LengthEdit* edtIndentLeft;
    LengthEdit* edtIndentRight;
    LengthEdit* edtIndentFirst;
    QDoubleSpinBox* edtSpaceBefore;
    QDoubleSpinBox* edtSpaceAfter;
    QComboBox* cmbLineSpacing;
    QDoubleSpinBox* edtLineSpacingAt;

private:
    // Adapts the number box to the kind. Single, 1.5 lines and Double fix the height themselves
    // and switch it off; a multiple takes 0.5 to 5, the other two take 1 to 1584 points. When
    // points are chosen, a number under 6 is replaced by 12, so that a 2 left over from a multiple
    // does not become a line height of 2 pt.
    void SpacingKindChanged()
    {
        const Spacing kind = Spacing(cmbLineSpacing->currentIndex());
        const bool multiple = kind == Spacing::Multiple;
        const bool points = kind == Spacing::AtLeast || kind == Spacing::Exactly;
        edtLineSpacingAt->setEnabled(multiple || points);
        edtLineSpacingAt->setDecimals(multiple ? 2 : 1);
        edtLineSpacingAt->setRange(multiple ? 0.5 : 1, multiple ? 5 : 1584);
        edtLineSpacingAt->setSingleStep(multiple ? 0.25 : 1);
        edtLineSpacingAt->setSuffix(points ? " pt" : "");
        if (multiple && edtLineSpacingAt->value() > 5)
            edtLineSpacingAt->setValue(3);
        else if (points && edtLineSpacingAt->value() < 6)
            edtLineSpacingAt->setValue(12);
    }
};

// Bullets and numbering

struct ListKind {
    const char* Caption;
    QTextListFormat::Style Style;  ///< 0 for none.
};
// The row in the dialog is the index here. None has to stay first: Show starts from row 0 and
// searches from 1.
const ListKind kListKinds[] = {
    {"None", QTextListFormat::Style(0)},
    {"\u2022  Bullets", QTextListFormat::ListDisc},
    {"\u25CB  Circles", QTextListFormat::ListCircle},
    {"\u25A0  Squares", QTextListFormat::ListSquare},
    {"1.  2.  3.", QTextListFormat::ListDecimal},
    {"a.  b.  c.", QTextListFormat::ListLowerAlpha},
    {"A.  B.  C.", QTextListFormat::ListUpperAlpha},
    {"i.  ii.  iii.", QTextListFormat::ListLowerRoman},
    {"I.  II.  III.", QTextListFormat::ListUpperRoman},
};

// Offers a kind and a level but does not touch the text; the caller builds the list format from
// Style and edtLevel.
class BulletsDialog : public QDialog {
public:
    explicit BulletsDialog(QWidget* owner)
        : QDialog(owner), lstKinds(new QListWidget(this)), edtLevel(new QSpinBox(this))
    {
        setObjectName("dlgBullets");
        setWindowTitle("Bullets and Numbering");
        lstKinds->setObjectName("lstKinds");
        for (const ListKind& kind : kListKinds)
            lstKinds->addItem(QString::fromUtf8(kind.Caption));
        QFont larger = lstKinds->font();
        larger.setPointSizeF(larger.pointSizeF() * 1.2);
        lstKinds->setFont(larger);
        edtLevel->setObjectName("edtLevel");
        edtLevel->setRange(1, 9);
        connect(lstKinds, &QListWidget::currentRowChanged, this, [this] { KindChanged(); });
        connect(lstKinds, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

        auto* layout = new QVBoxLayout(this);
        auto* kinds = BuddyLabel("&Kind:", lstKinds);
        layout->addWidget(kinds);
        layout->addWidget(lstKinds, 1);
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(BuddyLabel("&Level:", edtLevel), edtLevel);
        layout->addLayout(form);
        FinishDialog(*this, *layout, 36, 22, false);
        lstKinds->setFocus();
    }

    void Show(const QTextList* list)
    {
        // No list, or a list style that is not in the table, leaves the row at None.
        int row = 0;
        if (list)
            for (int i = 1; i < int(std::size(kListKinds)); ++i)
                if (kListKinds[i].Style == list->format().style())
                    row = i;
        lstKinds->setCurrentRow(row);
        edtLevel->setValue(list ? qMax(1, list->format().indent()) : 1);
        // Sets the level field's state even when the row was already right and currentRowChanged
        // stayed silent.
        KindChanged();
    }

    // currentRow is -1 when there is no current row, which counts as None.
    QTextListFormat::Style Style() const { return kListKinds[qMax(0, lstKinds->currentRow())].Style; }

    QListWidget* lstKinds;
    QSpinBox* edtLevel;

private:
    void KindChanged() { edtLevel->setEnabled(Style() != 0); }
};

// Tabs

struct TabKind {
    const char* Caption;
    const char* Name;
    QTextOption::TabType Type;
};
// The index doubles as the button's id in the group, and both SetTab and the row handler use that
// id to get back to the kind.
const TabKind kTabKinds[] = {{"&Left", "rbTabLeft", QTextOption::LeftTab},
                             {"&Center", "rbTabCenter", QTextOption::CenterTab},
                             {"&Right", "rbTabRight", QTextOption::RightTab},
                             {"&Decimal", "rbTabDecimal", QTextOption::DelimiterTab}};

QString TabKindName(QTextOption::TabType type)
{
    // The captions carry an & for the shortcut letter, which is taken out for the list text:
    // &Decimal gives Decimal.
    for (const TabKind& kind : kTabKinds)
        if (kind.Type == type)
            return QString::fromLatin1(kind.Caption).remove(u'&');
    return "Left";
}

// Works on m_tabs, its own copy of the stops, and lstTabs mirrors it row by row. Each change goes
// to m_tabs first and then through Refresh, which rebuilds the rows.
class TabsDialog : public QDialog {
public:
    TabsDialog(LengthUnit unit, QWidget* owner)
        : QDialog(owner), edtPosition(new LengthEdit(unit, this, "edtTabPosition")), lstTabs(new QListWidget(this)),
          kinds(new QButtonGroup(this))
    {
        setObjectName("dlgTabs");
        setWindowTitle("Tabs");
        lstTabs->setObjectName("lstTabs");
        auto* set = new QPushButton("&Set", this);
        set->setObjectName("btnSetTab");
        auto* clear = new QPushButton("C&lear", this);
        clear->setObjectName("btnClearTab");
        auto* clearAll = new QPushButton("Clear &All", this);
        clearAll->setObjectName("btnClearAllTabs");
        // Push buttons in a dialog are auto-default unless told otherwise, so Enter in the
        // position field could press one of these.
        for (QPushButton* button : {set, clear, clearAll})
            button->setAutoDefault(false);
        connect(set, &QPushButton::clicked, this, [this] { SetTab(); });
        connect(clear, &QPushButton::clicked, this, [this] {
            // The row is an index into m_tabs, because Refresh builds the rows from it in order.
            // Without a current row nothing is removed.
            if (const int row = lstTabs->currentRow(); row >= 0)
                m_tabs.removeAt(row);
            Refresh();
        });
        connect(clearAll, &QPushButton::clicked, this, [this] {
            m_tabs.clear();
            Refresh();
        });
        connect(lstTabs, &QListWidget::currentRowChanged, this, [this](int row) {
            // Clearing the list in Refresh can send row -1, which has no stop to show.
            if (row < 0 || row >= m_tabs.size())
                return;
            edtPosition->SetPixels(m_tabs[row].position);
            // In an exclusive group the checked button ignores setChecked(false). It goes off when
            // the matching button is checked, so the order of the loop does not matter.
            for (QAbstractButton* button : kinds->buttons())
                button->setChecked(kTabKinds[kinds->id(button)].Type == m_tabs[row].type);
        });

        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(BuddyLabel("Tab stop &position:", edtPosition));
        left->addWidget(edtPosition);
        left->addWidget(lstTabs, 1);
        top->addLayout(left, 1);
        auto* right = new QVBoxLayout;
        auto* kindBox = new QVBoxLayout;
        for (int i = 0; i < int(std::size(kTabKinds)); ++i) {
            auto* button = new QRadioButton(kTabKinds[i].Caption, this);
            button->setObjectName(kTabKinds[i].Name);
            kinds->addButton(button, i);
            kindBox->addWidget(button);
        }
        // Gives the group a checked button from the start, since SetTab takes the kind from it.
        kinds->button(0)->setChecked(true);
        right->addWidget(new QLabel("Alignment:", this));
        right->addLayout(kindBox);
        right->addSpacing(8);
        right->addWidget(set);
        right->addWidget(clear);
        right->addWidget(clearAll);
        right->addStretch(1);
        top->addLayout(right);
        layout->addLayout(top, 1);
        FinishDialog(*this, *layout, 44, 18, false);
        setTabOrder(edtPosition, lstTabs);
        edtPosition->setFocus();
    }

    void Show(const QList<QTextOption::Tab>& tabs)
    {
        m_tabs = tabs;
        Refresh();
    }
    QList<QTextOption::Tab> Tabs() const { return m_tabs; }

    LengthEdit* edtPosition;
    QListWidget* lstTabs;

private:
    void SetTab()
    {
        // The comparison below allows half a pixel, because a position that has passed through the
        // field's unit need not come back exactly. With a stop at 96 px, setting 96.3 replaces it,
        // while 97 adds a second one.
        const qreal position = edtPosition->Pixels();
        const QTextOption::TabType type = kTabKinds[qMax(0, kinds->checkedId())].Type;
        // A stop at the same place takes the new kind.
        m_tabs.removeIf([&](const QTextOption::Tab& tab) { return qAbs(tab.position - position) < 0.5; });
        // A delimiter tab needs the character to align on; the other kinds get a null QChar.
        m_tabs.append(QTextOption::Tab(position, type, type == QTextOption::DelimiterTab ? QChar('.') : QChar()));
        Refresh();
    }

    void Refresh()
    {
        // Sorted before the rows are built, so that a row number picks the same stop in m_tabs
        // whatever order the stops were set in.
        std::sort(m_tabs.begin(), m_tabs.end(),
                  [](const QTextOption::Tab& a, const QTextOption::Tab& b) { return a.position < b.position; });
        lstTabs->clear();
        // Serves only to convert pixels to the user's unit and is not shown. The unit is read back
        // from the suffix of the position field, since the dialog does not keep it.
        LengthEdit shown(edtPosition->suffix() == " in" ? LengthUnit::Inches : LengthUnit::Centimetres, nullptr, "");
        for (const QTextOption::Tab& tab : m_tabs) {
            shown.SetPixels(tab.position);
            // A row reads, for example, 1.50 in  Right.
            lstTabs->addItem(
                QString("%1%2  %3").arg(shown.value(), 0, 'f', 2).arg(shown.suffix(), TabKindName(tab.type)));
        }
    }

    QButtonGroup* kinds;
    QList<QTextOption::Tab> m_tabs;
};

// Paragraph borders

struct BorderSideBox {
    const char* Caption;
    const char* Name;
    int Side;
};
// The check boxes are created in this order, so an index means the same side here and in m_sides.
const BorderSideBox kSideBoxes[] = {{"&Top", "chkBorderTop", BorderTop},
                                    {"&Bottom", "chkBorderBottom", BorderBottom},
                                    {"&Left", "chkBorderLeft", BorderLeft},
                                    {"&Right", "chkBorderRight", BorderRight}};

/// A page with a paragraph, bordered as the dialog says.
class BorderPreview : public QWidget {
public:
    explicit BorderPreview(QWidget* parent) : QWidget(parent)
    {
        setObjectName("pnlBorderPreview");
        setMinimumSize(120, 90);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Whoever sets these has to call update() as well, as BordersDialog does in its Refresh.
    int Sides = 0;
    qreal WidthPoints = 1;
    QColor Color = Qt::black;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline falls just past the right and bottom edges of its rectangle, so the
        // rectangle is made one smaller to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect text = rect().adjusted(24, 20, -24, -20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xC8, 0xC8, 0xC8));
        // Grey bars stand for lines of text, 4 pixels high in steps of 9. At the least height of
        // 90 the text area runs from 20 to 69 and holds four of them, at 26, 35, 44 and 53.
        for (int y = text.top() + 6; y + 4 < text.bottom() - 4; y += 9)
            painter.drawRect(QRect(text.left() + 6, y, text.width() - 12, 4));
        // A point is drawn as 1.5 pixels: 3 pt gives 4.5, while 0.25 pt would give 0.375 and is
        // raised to 1. The borders come after the bars, so a thick line lies on top.
        painter.setPen(QPen(Color, qMax<qreal>(1, WidthPoints * 1.5)));
        if (Sides & BorderTop)
            painter.drawLine(text.topLeft(), text.topRight());
        if (Sides & BorderBottom)
            painter.drawLine(text.bottomLeft(), text.bottomRight());
        if (Sides & BorderLeft)
            painter.drawLine(text.topLeft(), text.bottomLeft());
        if (Sides & BorderRight)
            painter.drawLine(text.topRight(), text.bottomRight());
    }
};

// The fields show points while the block format holds twips; Show and Apply convert between them.
// Changes to the sides, the width and the color reach the preview through Refresh.
class BordersDialog : public QDialog {
public:
    explicit BordersDialog(QWidget* owner)
        : QDialog(owner), edtWidth(PointEdit(this, "edtBorderWidth", 12, 0.25)),
          edtSpacing(PointEdit(this, "edtBorderSpacing", 31)), cmbColor(new TColorComboBox(this)),
          preview(new BorderPreview(this))
    {
        setObjectName("dlgParagraphBorders");
        setWindowTitle("Paragraph Borders");
        // A width of 0 is ruled out here; having no border is expressed by leaving all sides
        // unchecked.
        edtWidth->setMinimum(0.25);
        cmbColor->setObjectName("cmbBorderColor");
        auto* none = new QPushButton("&None", this);
        none->setObjectName("btnBorderNone");
        auto* box = new QPushButton("Bo&x", this);
        box->setObjectName("btnBorderBox");
        for (QPushButton* button : {none, box})
            button->setAutoDefault(false);
        connect(none, &QPushButton::clicked, this, [this] { SetSides(0); });
        connect(box, &QPushButton::clicked, this,
                [this] { SetSides(BorderLeft | BorderTop | BorderRight | BorderBottom); });

        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* presets = new QVBoxLayout;
        presets->addWidget(new QLabel("Presets:", this));
        presets->addWidget(none);
        presets->addWidget(box);
        presets->addSpacing(8);
        presets->addWidget(new QLabel("Sides:", this));
        for (const BorderSideBox& side : kSideBoxes) {
            auto* check = new QCheckBox(side.Caption, this);
            check->setObjectName(side.Name);
            connect(check, &QCheckBox::toggled, this, [this] { Refresh(); });
            m_sides.append(check);
            presets->addWidget(check);
        }
        presets->addStretch(1);
        top->addLayout(presets);
        top->addWidget(preview, 1);
        layout->addLayout(top, 1);
        auto* form = new QFormLayout;
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        form->addRow(BuddyLabel("&Width:", edtWidth), edtWidth);
        form->addRow(BuddyLabel("&Color:", cmbColor), cmbColor);
        form->addRow(BuddyLabel("&Distance from text:", edtSpacing), edtSpacing);
        layout->addLayout(form);
        connect(edtWidth, &QDoubleSpinBox::valueChanged, this, [this] { Refresh(); });
        connect(cmbColor, &TColorComboBox::Changed, this, [this] { Refresh(); });
        FinishDialog(*this, *layout, 46, 20, false);
        none->setFocus();
    }

    void Show(const QTextBlockFormat& format)
    {
        // A missing property reads as 0, so a paragraph without borders comes up with no side
        // checked and a distance of 0.
        SetSides(format.intProperty(LetterFormat::BorderSides));
        // For a missing width that 0 would not do as a start, so it becomes 20 twips, which shows
        // as 1 pt.
        const int width =
            format.hasProperty(LetterFormat::BorderWidth) ? format.intProperty(LetterFormat::BorderWidth) : 20;
        edtWidth->setValue(width / kTwipsPerPoint);
        const QColor color = format.colorProperty(LetterFormat::BorderColor);
        cmbColor->SetColorValue(color.isValid() ? color : QColor(Qt::black));
        edtSpacing->setValue(format.intProperty(LetterFormat::BorderSpacing) / kTwipsPerPoint);
        Refresh();
    }

    void Apply(QTextBlockFormat& format) const
    {
        const int sides = Sides();
        // Without sides the other three values mean nothing, so all four properties are cleared
        // and the paragraph keeps no trace of a former border.
        if (sides == 0) {
            for (const int property : {LetterFormat::BorderSides, LetterFormat::BorderWidth, LetterFormat::BorderColor,
                                       LetterFormat::BorderSpacing})
                format.clearProperty(property);
            return;
        }
        format.setProperty(LetterFormat::BorderSides, sides);
        // Stored as whole twips: 0.75 pt becomes 15.
        format.setProperty(LetterFormat::BorderWidth, qRound(edtWidth->value() * kTwipsPerPoint));
        format.setProperty(LetterFormat::BorderColor, cmbColor->ColorValue());
        format.setProperty(LetterFormat::BorderSpacing, qRound(edtSpacing->value() * kTwipsPerPoint));
    }

    QDoubleSpinBox* edtWidth;
    QDoubleSpinBox* edtSpacing;
    TColorComboBox* cmbColor;

private:
    // Joins the bits of the checked boxes. The result is 0 when none is checked, which Apply takes
    // as no border.
    int Sides() const
    {
        int sides = 0;
        for (int i = 0; i < m_sides.size(); ++i)
            if (m_sides[i]->isChecked())
                sides |= kSideBoxes[i].Side;
        return sides;
    }
    void SetSides(int sides)
    {
        // Each box that changes calls Refresh through toggled. The call after the loop covers the
        // case where none did.
        for (int i = 0; i < m_sides.size(); ++i)
            m_sides[i]->setChecked(sides & kSideBoxes[i].Side);
        Refresh();
    }
    void Refresh()
    {
        preview->Sides = Sides();
        preview->WidthPoints = edtWidth->value();
        preview->Color = cmbColor->ColorValue();
        preview->update();
    }

    BorderPreview* preview;
    QList<QCheckBox*> m_sides;
};

}  // namespace

// Returns true after OK even if no value was changed, and false after Cancel, with the document
// untouched.
bool ShowParagraphDialog(WordProcessor& editor, QWidget* owner)
{
    ParagraphDialog dialog(UnitOf(editor), DialogParent(owner, editor));
    dialog.Show(editor.textCursor().blockFormat());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ForSelectedParagraphs(editor, [&](QTextBlockFormat& format) { dialog.Apply(format); });
    return true;
}

bool ShowBulletsDialog(WordProcessor& editor, QWidget* owner)
{
    BulletsDialog dialog(DialogParent(owner, editor));
    QTextCursor cursor = editor.textCursor();
    dialog.Show(cursor.currentList());
    if (dialog.exec() != QDialog::Accepted)
        return false;

    cursor.beginEditBlock();
    const QList<QTextBlock> blocks = SelectedBlocks(cursor);
    if (dialog.Style() == 0) {
        // Paragraphs outside a list are passed over and keep their indent.
        for (const QTextBlock& block : blocks)
            if (QTextList* list = block.textList()) {
                list->remove(block);
                QTextCursor paragraph(block);
                // Read after the removal, because remove takes the link to the list out of the
                // paragraph's format and adds the list's indent to it. A format read earlier would
                // put the link back, and without setIndent(0) the text would stay indented.
                QTextBlockFormat format = block.blockFormat();
                format.setIndent(0);
                paragraph.setBlockFormat(format);
            }
    } else {
        QTextListFormat format;
        format.setStyle(dialog.Style());
        format.setIndent(dialog.edtLevel->value());
        if (QTextList* list = cursor.currentList()) {
            // The list that the caret is in changes for all its paragraphs; other selected ones join it.
            list->setFormat(format);
            for (const QTextBlock& block : blocks)
                if (block.textList() != list) {
                    // A paragraph belongs to one list at a time, so it leaves its former list
                    // before it joins this one.
                    if (QTextList* other = block.textList())
                        other->remove(block);
                    list->add(block);
                }
        } else {
            // With a selection, createList takes in all its paragraphs and not just the one with
            // the caret.
            cursor.createList(format);
        }
    }
    cursor.endEditBlock();
    return true;
}

bool ShowTabsDialog(WordProcessor& editor, QWidget* owner)
{
    TabsDialog dialog(UnitOf(editor), DialogParent(owner, editor));
    dialog.Show(editor.textCursor().blockFormat().tabPositions());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog's stops replace those of the paragraph as a whole, so an empty list removes them.
    ForSelectedParagraphs(editor, [&](QTextBlockFormat& format) { format.setTabPositions(dialog.Tabs()); });
    return true;
}

bool ShowParagraphBordersDialog(WordProcessor& editor, QWidget* owner)
{
    BordersDialog dialog(DialogParent(owner, editor));
    dialog.Show(editor.textCursor().blockFormat());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ForSelectedParagraphs(editor, [&](QTextBlockFormat& format) { dialog.Apply(format); });
    // Runs once, after all the paragraphs have their new border properties, and not for each of
    // them.
    editor.Reformat();
    return true;
}
