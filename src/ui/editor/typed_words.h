#pragma once

#include <QString>

#include <utility>

class QKeyEvent;

// What auto-correct in a plain text or rich text control looks at as the user types: the key that ends a word, and
// the word it ended.

/// The start and length of the word that ends just before the position in the line.
std::pair<int, int> WordBefore(const QString& line, int end);
/// A blank, a punctuation mark or a line end typed without Ctrl, Alt or Meta.
bool EndsAWord(const QKeyEvent& key);
