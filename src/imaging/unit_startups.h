#pragma once

// The start-up and shutdown routines of the library's units that the library's start-up and shutdown run in their
// fixed order, where the unit holds no more than these.
//
// Decisions:
// - The code trees and preset pictures of the picture files are read by nothing in this program, there is no
//   JPEG 2000 codec registry to clear, and no image-processing plug-in is ever loaded, so their routines have nothing
//   to do; they keep their places in the sequence for the units that may bring them.
// - The processing unit's start-up fills its registry of 3 x 3 filters and registers its clipboard format; its tables
//   are made where they are used.
// - The vector objects' start-up registers their clipboard format (which nothing fills) and makes their empty registry
//   of extended object classes; their list of object kinds comes with the vector objects.

// The drawing canvas
/// No smooth drawing is started and it has no users.
void CanvasStaticInit();
/// Nothing is left to free.
void CanvasStaticFinal();

// The views
/// Makes the settings' pixel-grid pen: solid, width 1, inverting what it crosses.
void ResetXorPen();
/// Frees the pixel-grid pen.
void FreeXorPen();
/// Registers "PICTAVO VECT" into the settings' VectorClipboardFormat and makes the settings' empty
/// ExtendedObjectClasses.
void PictavoVectInit();
/// Frees ExtendedObjectClasses with every class registered in it.
void PictavoVectDone();
/// Registers "PICTAVO TEXTMEMO" into the settings' TextMemoClipboardFormat: the type under which the text control
/// carries its memo blocks (characters and their format records) on the clipboard.
void RegisterTextMemoFormat();

// Processing
/// Fills the filter registry with its nine built-in filters, then registers "PICTAVO RAW FORMAT" into the settings'
/// RawClipboardFormat.
void PictavoProcStaticInit();
/// Empties the filter registry.
void PictavoProcStaticDone();

// Picture files and plug-ins
void CodeTreesStaticInit();
void CodeTreesStaticFinal();
void PresetImagesStaticInit();
void PresetImagesStaticFinal();
void Jpeg2000StaticFinal();
void UnloadVisionPlugin();
void UnloadSecondVisionPlugin();
void UnloadMiscPlugins();
