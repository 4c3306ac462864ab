/*
 * Hands out temporary folders for spooling and explains failures caused by a full disk. Making a
 * folder first sweeps out abandoned ones, judged by name, owner and age on disk alone, so no
 * record is kept between runs.
 */
#include "draw/SpoolFolder.h"

#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

void RemoveStaleSpoolFolders(const QString& folder, std::time_t now)
{
    const QByteArray base = QFile::encodeName(folder);
    DIR* listing = ::opendir(base.constData());
    // An unreadable folder only skips the sweep; MakeSpoolFolder still goes on to create its own.
    if (listing == nullptr)
        return;
    const std::size_t prefixLength = std::strlen(kSpoolFolderPrefix);
    while (const dirent* entry = ::readdir(listing)) {
        // QTemporaryDir's six characters follow the prefix.
        if (std::strlen(entry->d_name) != prefixLength + 6 ||
            std::strncmp(entry->d_name, kSpoolFolderPrefix, prefixLength) != 0)
            continue;
        const QByteArray path = base + '/' + entry->d_name;
        struct stat info
        {
        };
        // A folder itself, not a link to one, and ours.
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // A folder's time moves when entries are added or removed, not when a file inside grows.
        // An age of exactly 86400 seconds is already stale.
        if (now - info.st_mtime < kStaleSpoolSeconds)
            continue;
        // The removal follows no link inside.
        std::error_code ec;
        // The error code overload reports failure without throwing, so one stubborn folder does
        // not stop the loop.
        std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ec);
    }
    ::closedir(listing);
}

std::unique_ptr<QTemporaryDir> MakeSpoolFolder()
{
    const QString temporary = QDir::tempPath();
    RemoveStaleSpoolFolders(temporary, std::time(nullptr));
    return std::make_unique<QTemporaryDir>(temporary + u'/' + QLatin1String(kSpoolFolderPrefix) +
                                           QStringLiteral("XXXXXX"));
}

QString SpoolRoomProblem(const QString& folder)
{
    struct statvfs disk
    {
    };
    // When the disk cannot be queried, no claim is made about it.
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return {};
    // Widened before multiplying to avoid overflow; 16 free blocks of 4096 bytes just suffice.
    if (static_cast<long long>(disk.f_bavail) * static_cast<long long>(disk.f_frsize) >= kSpoolRoomBytes)
        return {};
    return LoadResString(Ids::kPrintSpoolDiskFull).arg(folder);
}
