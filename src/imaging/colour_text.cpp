/*
 * Joins the channels as plain decimals without padding, so black gives "0,0,0".
 */
#include "imaging/colour_text.h"

QByteArray RGBToText(const TPVRGB& colour)
{
    return QByteArray::number(colour.r) + ',' + QByteArray::number(colour.g) + ',' + QByteArray::number(colour.b);
}
