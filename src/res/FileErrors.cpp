#include "res/FileErrors.h"

#include "res/StringTable.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

// The fixed name of an error for programs; nullptr for the others ("other").
const char* ErrorName(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: return "no such file";
    case EACCES:
    case EPERM: return "permission denied";
    case EISDIR: return "is a folder";
    case ENODEV:
    case ENXIO: return "not a regular file";
    case ELOOP:
    case EMLINK: return "too many links";
    case ENAMETOOLONG: return "name too long";
    default: return nullptr;
    }
}

// The text of an error for people, the same whether the file was read or written; none for
// the errors without one.
std::optional<Ids> ErrorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOENT: return Ids::kFileNoSuchFile;
    case ENOTDIR: return Ids::kFileNotFolder;
    case EACCES:
    case EPERM: return Ids::kFilePermissionDenied;
    case EISDIR: return Ids::kFileIsFolder;
    case ENODEV:
    case ENXIO: return Ids::kFileNotRegular;
    case ELOOP:
    case EMLINK: return Ids::kFileTooManyLinks;
    case ENAMETOOLONG: return Ids::kFileNameTooLong;
    case ENOSPC: return Ids::kFileNoSpace;
    case EDQUOT: return Ids::kFileQuota;
    case EROFS: return Ids::kFileReadOnlyDisk;
    case EIO: return Ids::kFileIo;
    case EFBIG: return Ids::kFileTooLarge;
    default: return std::nullopt;
    }
}

} // namespace

QString FileErrorName(int errorNumber)
{
    const char* name = ErrorName(errorNumber);
    return QString::fromLatin1(name != nullptr ? name : "other");
}

QString FileErrorText(int errorNumber)
{
    if (const std::optional<Ids> text = ErrorText(errorNumber))
        return LoadResString(*text);
    // The symbol, not the system's description: that one follows the C library's locale,
    // which need not be the language the program speaks.
    const char* symbol = ::strerrorname_np(errorNumber);
    return LoadResString(Ids::kFileOtherError)
        .arg(errorNumber)
        .arg(symbol != nullptr ? QString::fromLatin1(symbol) : QStringLiteral("?"));
}
