#include "res/FileErrors.h"

#include "res/StringTable.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// What the program says of an error: a fixed name for programs (nullptr: "other") and a
// text for people, the same whether the file was read or written. None for the errors
// without a text of their own.
struct KnownError
{
    const char* name;
    Ids text;
};

std::optional<KnownError> Known(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return KnownError{"no such file", Ids::kFileNoSuchFile};
    case ENOTDIR: return KnownError{"no such file", Ids::kFileNotFolder};
    case EACCES:
    case EPERM: return KnownError{"permission denied", Ids::kFilePermissionDenied};
    case EISDIR: return KnownError{"is a folder", Ids::kFileIsFolder};
    case ENODEV:
    case ENXIO: return KnownError{"not a regular file", Ids::kFileNotRegular};
    case ELOOP:
    case EMLINK: return KnownError{"too many links", Ids::kFileTooManyLinks};
    case ENAMETOOLONG: return KnownError{"name too long", Ids::kFileNameTooLong};
    // Met only by a write.
    case ENOSPC: return KnownError{nullptr, Ids::kFileNoSpace};
    case EDQUOT: return KnownError{nullptr, Ids::kFileQuota};
    case EROFS: return KnownError{nullptr, Ids::kFileReadOnlyDisk};
    case EIO: return KnownError{nullptr, Ids::kFileIo};
    case EFBIG: return KnownError{nullptr, Ids::kFileTooLarge};
    default: return std::nullopt;
    }
}

} // namespace

QString FileErrorName(int errorNumber)
{
    const std::optional<KnownError> known = Known(errorNumber);
    return QString::fromLatin1(known && known->name != nullptr ? known->name : "other");
}

QString FileErrorText(int errorNumber)
{
    if (const std::optional<KnownError> known = Known(errorNumber))
        return LoadResString(known->text);
    // The symbol, not the system's description: that one follows the C library's locale,
    // which need not be the language the program speaks.
    const char* symbol = ::strerrorname_np(errorNumber);
    return LoadResString(Ids::kFileOtherError)
        .arg(errorNumber)
        .arg(symbol != nullptr ? QString::fromLatin1(symbol) : QStringLiteral("?"));
}
