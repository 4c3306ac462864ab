#include "platform/WinResult.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const std::int64_t magnitude = std::llabs(product);
    const std::int64_t divisor = std::llabs(static_cast<std::int64_t>(denominator));
    std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0))
        quotient = -quotient;
    if (quotient > std::numeric_limits<std::int32_t>::max() || quotient < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<std::int32_t>(quotient);
}

std::uint32_t Win32ErrorFromErrno(int errorNumber)
{
    switch (errorNumber) {
    case 0: return 0;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_INVALID_DATA;
    }
}

std::string HResultName(HRESULT hr)
{
    struct Named
    {
        HRESULT code;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {S_OK, "ok"},
        {E_FAIL, "fail"},
        {E_OUTOFMEMORY, "outOfMemory"},
        {E_ABORT, "stopped"},
        {E_PHOTO_TOO_WIDE, "photoTooWide"},
        {E_PHOTO_TOO_LARGE, "photoTooLarge"},
        {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "fileNotFound"},
        {HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), "pathNotFound"},
        {HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), "accessDenied"},
        {HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY), "notEnoughMemory"},
        {HRESULT_FROM_WIN32(ERROR_INVALID_DATA), "invalidData"},
        {HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), "invalidParameter"},
    };
    for (const Named& named : kNames)
        if (named.code == hr)
            return named.name;
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(hr));
    return hex;
}
