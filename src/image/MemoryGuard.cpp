#include "image/MemoryGuard.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>
#include <string>

namespace {

std::atomic<std::uint64_t> memoryLimit{0};
std::atomic<std::uint64_t> libraryRefusals{0};

// MemAvailable counts the page cache the kernel can drop, which free memory alone does not.
std::optional<std::uint64_t> MemAvailableBytes()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:")
            return CheckedProduct(kib, 1024);
    }
    return std::nullopt;
}

std::uint64_t AvailableSystemMemory()
{
    if (const auto bytes = MemAvailableBytes())
        return *bytes;
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return CheckedProduct(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(pageSize))
            .value_or(std::numeric_limits<std::uint64_t>::max());
    return std::numeric_limits<std::uint64_t>::max();
}

} // namespace

std::uint64_t DecodeMemoryBudget()
{
    std::uint64_t budget = std::min(kPhotoDecodeBudget, AvailableSystemMemory());
    rlimit addressSpace{};
    if (getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY)
        budget = std::min<std::uint64_t>(budget, addressSpace.rlim_cur);
    const std::uint64_t cap = memoryLimit.load(std::memory_order_relaxed);
    if (cap != 0)
        budget = std::min(budget, cap);
    return budget;
}

bool FitsInMemory(std::uint64_t bytes)
{
    return bytes <= DecodeMemoryBudget() && bytes <= std::numeric_limits<std::size_t>::max();
}

std::uint64_t LibraryMemoryLimit()
{
    return DecodeMemoryBudget() + kLibraryMemoryRoom;
}

void NoteLibraryMemoryRefusal()
{
    libraryRefusals.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t LibraryMemoryRefusals()
{
    return libraryRefusals.load(std::memory_order_relaxed);
}

void SetDecodeMemoryLimit(std::uint64_t bytes)
{
    memoryLimit.store(bytes, std::memory_order_relaxed);
}

HRESULT AllocateGuarded(PixelBytes& bytes, std::uint64_t size, bool zeroed)
{
    bytes.Clear();
    if (!FitsInMemory(size))
        return E_OUTOFMEMORY;
    const auto n = static_cast<std::size_t>(size);
    const bool ok = zeroed ? bytes.AllocateZeroed(n) : bytes.AllocateUninitialized(n);
    return ok ? S_OK : E_OUTOFMEMORY;
}

HRESULT AllocateDecodedPixels(DecodedPixels& pixels, std::uint32_t width, std::uint32_t height, bool zeroed)
{
    pixels.width = width;
    pixels.height = height;
    const auto size = CheckedProduct(width, height, 4);
    if (!size) {
        pixels.pixels.Clear();
        return E_OUTOFMEMORY;
    }
    return AllocateGuarded(pixels.pixels, *size, zeroed);
}
