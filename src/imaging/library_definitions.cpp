/*
 * Supplies empty routines for the library's start-up and shutdown tables.
 */
#include "imaging/library_definitions.h"

void DefinitionsStaticInit() {}

void DefinitionsStaticFinal() {}
