/*
 * Shows a prompt as a message box owned by the window in Instance<AddInOwner>() and turns the
 * pressed button back into an Answer. An unattended run goes to the base class instead, and no box
 * is made. Two switches translate the message type and the answers into Qt's values for the box.
 */
#include "addin/addin_prompts.h"

#include "platform/program_state.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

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

QMessageBox::StandardButton StandardOf(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::NoToAll: return QMessageBox::NoToAll;
    case Answer::YesToAll: return QMessageBox::YesToAll;
    case Answer::All:
    case Answer::None: break;
    }
    // All and None end here; Show takes NoButton as the sign to make a button from AnswerText.
    return QMessageBox::NoButton;
}

}  // namespace

PromptReply AddInPrompts::Show(const Prompt& prompt)
{
    if (RunIsUnattended())
        return Prompts::Show(prompt);
    QMessageBox box(IconOf(prompt.Type), prompt.Caption.isEmpty() ? QString("Quorvane") : prompt.Caption, prompt.Text,
                    QMessageBox::NoButton, Instance<AddInOwner>().Window);
    box.setTextFormat(Qt::PlainText);
    // Pairs each button with its answer, since a button made from text has no standard value to
    // translate back.
    QList<std::pair<QAbstractButton*, Answer>> buttons;
    for (const Answer answer : prompt.Buttons) {
        const QMessageBox::StandardButton standard = StandardOf(answer);
        QPushButton* button = standard == QMessageBox::NoButton
                                  ? box.addButton(AnswerText(answer), QMessageBox::AcceptRole)
                                  : box.addButton(standard);
        buttons.append({button, answer});
        if (answer == prompt.Default)
            box.setDefaultButton(button);
    }
    box.exec();
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button)
            return {answer, false};
    }
    // Reached when the clicked button is not in the list, for example the OK button that Qt
    // supplies when prompt.Buttons is empty.
    return {CautiousAnswer(prompt.Buttons), false};
}
