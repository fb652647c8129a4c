#include "imaging/vector_drawing.h"

#include "imaging/bitmap.h"

// The merge into a picture is the drawing of objects' own; until it is built here, nothing is drawn.
void DrawObjectsToBitmap(TPVVectorObjects&, TPVBitmap&, int, int, const TPVVDrawOptions&) {}
