#pragma once

#include <QByteArray>
#include <QtGlobal>

// The allocators of large pixel blocks and what they need to know of the machine.
//
// Every block comes zero-filled from calloc, aligned for any scalar type (16-bit and wider rows included), and goes
// back with std::free whichever routine gave it, so no block carries a note of its origin. Large blocks cost nothing
// extra for their zeros: the C library maps them as fresh pages. A size is taken whole in 64 bits; one that is
// negative or beyond what the address space can hold gives none, never a shorter block.

/// A zero-filled block of size bytes, or none.
void* AllocGlobal(qint64 size);
/// Frees a block of AllocGlobal and sets it to none.
void FreeGlobal(void*& block);
/// A zero-filled block for a whole image, or none; a size of 0 gives a block of its own.
void* AllocLarge(qint64 size);
/// Frees a block of AllocLarge and sets it to none.
void FreeLarge(void*& block);
/// A block of the ordinary heap, not cleared, or none; never throws. Freed with std::free.
void TryGetMem(void*& block, qint64 size);

/// The machine's total physical memory, or the part now available, in bytes; 0 when the system cannot tell.
qint64 GetPhysicalMemorySize(bool available = false);
/// The size of the first file whose name matches, without regard to case ("*" and "?" as wildcards, "*.*" for every
/// name); 0 for a folder and when nothing matches.
qint64 FileSizeByName(const QByteArray& name);
