#pragma once

#include <QStringList>

class QWidget;

/// The signature, header and footer editor: edits HTML and plain lines in place; true on OK. HTML that the user did
/// not edit comes back exactly as it was given.
bool PromptToEditSignature(QWidget* owner, const QString& caption, const QString& heading, QStringList& htmlLines,
                           QStringList& plainLines);
