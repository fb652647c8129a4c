#pragma once

class QWidget;

/// Lets the administrator type a list of e-mail commands, one a line, and runs them as a command script, with the
/// script's completion message.
void ShowCommandListProcessor(QWidget* owner);
