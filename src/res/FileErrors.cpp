#include "res/FileErrors.h"

#include "res/StringTable.h"

#include <cerrno>
#include <cstring>

namespace {

struct FileError
{
    const char* name;
    Ids text;
};

// The named errors; nullptr for the others.
const FileError* NamedError(int errorNumber)
{
    static constexpr FileError kNoSuchFile{"no such file", Ids::kFileNoSuchFile};
    static constexpr FileError kPermissionDenied{"permission denied", Ids::kFilePermissionDenied};
    static constexpr FileError kIsFolder{"is a folder", Ids::kFileIsFolder};
    static constexpr FileError kNotRegular{"not a regular file", Ids::kFileNotRegular};
    static constexpr FileError kTooManyLinks{"too many links", Ids::kFileTooManyLinks};
    static constexpr FileError kNameTooLong{"name too long", Ids::kFileNameTooLong};
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR: return &kNoSuchFile;
    case EACCES:
    case EPERM: return &kPermissionDenied;
    case EISDIR: return &kIsFolder;
    case ENODEV:
    case ENXIO: return &kNotRegular;
    case ELOOP:
    case EMLINK: return &kTooManyLinks;
    case ENAMETOOLONG: return &kNameTooLong;
    default: return nullptr;
    }
}

} // namespace

QString FileErrorName(int errorNumber)
{
    const FileError* named = NamedError(errorNumber);
    return QString::fromLatin1(named != nullptr ? named->name : "other");
}

QString FileErrorText(int errorNumber)
{
    if (const FileError* named = NamedError(errorNumber))
        return LoadResString(named->text);
    // The symbol, not the system's description: that one follows the C library's locale,
    // which need not be the language the program speaks.
    const char* symbol = ::strerrorname_np(errorNumber);
    return LoadResString(Ids::kFileOtherError)
        .arg(errorNumber)
        .arg(symbol != nullptr ? QString::fromLatin1(symbol) : QStringLiteral("?"));
}
