#pragma once
// Sizes of full-size images, and the check made before such a buffer is allocated.
// Linux hands out more address space than it can back: a huge allocation "succeeds" and
// the process is killed later when the pages are touched. So the decoders compare what
// they need with the memory the machine can still give before they ask for it.

#include "image/PhotoThumbnail.h"
#include "platform/CheckedArithmetic.h"
#include "platform/WinResult.h"

#include <cstdint>
#include <optional>

// What the decode of one photo may hold at a time, however much memory the machine has:
// every file, whatever its header claims, is decoded or refused within this, so that a
// few crafted bytes never cost gigabytes. Camera photos need a fraction of it (rows and
// bands, not whole images); a photo whose buffers would not fit gets the memory message.
inline constexpr std::uint64_t kPhotoDecodeBudget = 256u << 20;

// Bytes the process may still take for decoding: the budget above, the memory the system
// reports as available, the address-space limit, and the cap set below, whichever is least.
std::uint64_t DecodeMemoryBudget();
bool FitsInMemory(std::uint64_t bytes);

// The libraries (libjpeg, libtiff) allocate their large buffers themselves. Before they
// are asked to, the decoders check what those buffers will take against the budget; the
// libraries' own limit is then the budget plus this room for their small structures, so
// that a library that refuses for memory means a buffer nobody planned for.
inline constexpr std::uint64_t kLibraryMemoryRoom = 32u << 20;
std::uint64_t LibraryMemoryLimit();

// A library's refusal to allocate beyond its limit, counted for the fuzzers, which treat
// one as a finding: every large buffer should have been checked before the library asked.
void NoteLibraryMemoryRefusal();
std::uint64_t LibraryMemoryRefusals();

// A cap on top of the machine's memory, for processes that must stay small (the fuzzers);
// 0 removes it.
void SetDecodeMemoryLimit(std::uint64_t bytes);

// Sizes `pixels` to width × height × 4 bytes (zeroed or not) after the memory check:
// S_OK, or E_OUTOFMEMORY when the size overflows, does not fit or cannot be allocated.
HRESULT AllocateDecodedPixels(DecodedPixels& pixels, std::uint32_t width, std::uint32_t height, bool zeroed);

// The same check and allocation for any other buffer a decoder must hold in full.
HRESULT AllocateGuarded(PixelBytes& bytes, std::uint64_t size, bool zeroed);
