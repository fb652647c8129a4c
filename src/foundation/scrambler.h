#pragma once

#include <QString>

// The reversible scrambler of stored passwords and access keys, whose keys end in "X". It keeps a secret from a
// casual look at a settings file; it is no encryption.

/// Upper-case hexadecimal, two digits for each byte of the text's UTF-8 form.
QString ScrambleText(const QString& text);
/// Empty for a text of odd length.
QString UnscrambleText(const QString& hexText);
/// A row of asterisks as long as the text, or half as long (rounded up) with half.
QString MaskText(const QString& text, bool half = false);
