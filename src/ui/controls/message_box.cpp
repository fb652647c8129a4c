#include "ui/controls/message_box.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {

struct ButtonKind {
    Answer Result;
    const char* Caption;
    const char* Name;
    QMessageBox::StandardButton Standard;  ///< Its place in the row follows the desktop's order for this kind.
};

// clang-format off
constexpr ButtonKind kButtons[] = {
    {Answer::Yes,      "&Yes",        "btnYes",      QMessageBox::Yes},
    {Answer::No,       "&No",         "btnNo",       QMessageBox::No},
    {Answer::Ok,       "OK",          "btnOK",       QMessageBox::Ok},
    {Answer::Cancel,   "Cancel",      "btnCancel",   QMessageBox::Cancel},
    {Answer::Abort,    "&Abort",      "btnAbort",    QMessageBox::Abort},
    {Answer::Retry,    "&Retry",      "btnRetry",    QMessageBox::Retry},
    {Answer::Ignore,   "&Ignore",     "btnIgnore",   QMessageBox::Ignore},
    {Answer::All,      "&All",        "btnAll",      QMessageBox::NoButton},
    {Answer::NoToAll,  "N&o to All",  "btnNoToAll",  QMessageBox::NoToAll},
    {Answer::YesToAll, "Yes to &All", "btnYesToAll", QMessageBox::YesToAll},
};
// clang-format on

const ButtonKind* KindOf(Answer answer)
{
    for (const ButtonKind& kind : kButtons)
        if (kind.Result == answer)
            return &kind;
    return nullptr;
}

QMessageBox::Icon IconOf(MessageType type)
{
    switch (type) {
    case MessageType::Warning: return QMessageBox::Warning;
    case MessageType::Error: return QMessageBox::Critical;
    case MessageType::Information: return QMessageBox::Information;
    case MessageType::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString MessageBox::ButtonCaption(Answer answer)
{
    const ButtonKind* kind = KindOf(answer);
    return kind ? QString(kind->Caption) : QString("&Help");
}

QString MessageBox::TypeCaption(MessageType type)
{
    switch (type) {
    case MessageType::Warning: return "Warning";
    case MessageType::Error: return "Error";
    case MessageType::Information: return "Information";
    case MessageType::Confirmation: return "Confirm";
    }
    return {};
}

MessageBox::MessageBox(const Prompt& prompt, QWidget* parent) : QMessageBox(parent)
{
    setObjectName("dlgMessage");
    setWindowTitle(prompt.Caption.isEmpty() ? TypeCaption(prompt.Type) : prompt.Caption);
    setIcon(IconOf(prompt.Type));
    setTextFormat(Qt::PlainText);
    setText(prompt.Text);

    for (const Answer answer : prompt.Buttons)
        if (KindOf(answer) && !m_answers.contains(answer))
            AddButton(answer);
    if (m_answers.isEmpty())
        AddButton(Answer::Ok);

    const Answer preferred = m_answers.contains(prompt.Default) ? prompt.Default : m_answers.first();
    const Answer cautious = CautiousAnswer(m_answers);
    for (auto [button, answer] : m_buttons.asKeyValueRange()) {
        if (answer == preferred)
            setDefaultButton(qobject_cast<QPushButton*>(button));
        if (answer == cautious)
            setEscapeButton(button);
    }

    if (!prompt.CheckCaption.isEmpty()) {
        m_check = new QCheckBox(prompt.CheckCaption, this);
        m_check->setObjectName("chkDontShowAgain");
        setCheckBox(m_check);
    }
    MakeButtonsAlike();
}

void MessageBox::AddButton(Answer answer)
{
    const ButtonKind& kind = *KindOf(answer);
    // "All" has no standard kind; it stands among the buttons that say yes.
    QPushButton* button = kind.Standard == QMessageBox::NoButton ? addButton(kind.Caption, QMessageBox::YesRole)
                                                                 : addButton(kind.Standard);
    button->setText(kind.Caption);
    button->setObjectName(kind.Name);
    m_answers.append(answer);
    m_buttons.insert(button, answer);
}

void MessageBox::MakeButtonsAlike()
{
    // One width for all, wide enough for the longest caption, and the row in the middle.
    int width = 0;
    for (QAbstractButton* button : m_buttons.keys()) {
        const QString caption = QString(button->text()).remove('&');
        width = std::max({width, button->sizeHint().width(), button->fontMetrics().horizontalAdvance(caption) + 16});
    }
    for (QAbstractButton* button : m_buttons.keys())
        button->setMinimumWidth(width);
    if (auto* row = findChild<QDialogButtonBox*>())
        row->setCenterButtons(true);
}

PromptReply MessageBox::Run()
{
    exec();
    const auto found = m_buttons.constFind(clickedButton());
    return {.Button = found != m_buttons.cend() ? *found : CautiousAnswer(m_answers),
            .Checked = m_check && m_check->isChecked()};
}
