#pragma once

#include <QString>

/// The text of a rich-text document, for a preview without its formatting: paragraphs and line breaks as line
/// breaks, tabs as tabs, hexadecimal and Unicode escapes as their characters; font and colour tables, style sheets,
/// document information and pictures give nothing. A text that is no rich text comes back as it is.
QString RtfToPlainText(const QString& rtf);
