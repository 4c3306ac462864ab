#pragma once
// Result codes and small arithmetic helpers with the values and rounding that the
// program's file formats and layouts were designed around.

#include <cstdint>
#include <string>

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u); // stopped on request
// Refusals of a photo that would cost more than any real one, codes of our own (the
// customer bit set): wider than any label can hold, more pixels than any camera takes.
inline constexpr HRESULT E_PHOTO_TOO_WIDE = static_cast<HRESULT>(0xA0040201u);
inline constexpr HRESULT E_PHOTO_TOO_LARGE = static_cast<HRESULT>(0xA0040202u);

inline constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

// A system error number as a failure code: facility 7, the error in the low 16 bits;
// 0 and values that already carry the failure bit pass through unchanged.
inline constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error)
{
    if (static_cast<HRESULT>(error) <= 0)
        return static_cast<HRESULT>(error);
    return static_cast<HRESULT>((error & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

// Error numbers the loaders report through HRESULT_FROM_WIN32.
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_INVALID_DATA = 13;
inline constexpr std::uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;

// The error number the system would report for a POSIX errno value, for the failures the
// loaders pass on as HRESULT_FROM_WIN32; errno values without a counterpart give
// ERROR_INVALID_DATA.
std::uint32_t Win32ErrorFromErrno(int errorNumber);

// A short name for a result code, for reports that scripts read ("ok", "outOfMemory",
// "fileNotFound", ...); a code without a name is given as eight hexadecimal digits.
std::string HResultName(HRESULT hr);

// number × numerator ÷ denominator computed in 64 bits and rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator);
