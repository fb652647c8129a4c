#pragma once

#include "foundation/prompts.h"

#include <QPointer>
#include <QWidget>

// The add-in's messages, as message boxes of its own in the host's windows.

/// The window that owns the add-in's windows: the host's main window once the add-in is loaded, the window in front
/// while a command runs, none after unloading. Instance<AddInOwner>().
struct AddInOwner {
    QPointer<QWidget> Window;
};

/// Message boxes over the owner window. On a screen that nobody sees they are only logged, as the main program does.
class AddInPrompts : public Prompts {
public:
    PromptReply Show(const Prompt& prompt) override;
};
