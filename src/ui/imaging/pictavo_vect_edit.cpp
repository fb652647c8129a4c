/*
 * PlaceTextEditor has an empty body, so calling it changes nothing.
 */
#include "ui/imaging/pictavo_vect.h"

void TPictavoVect::PlaceTextEditor() {}
