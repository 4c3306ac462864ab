#pragma once
// The private folders a print job or a PDF export draws into before its file is whole. A
// kill on the way leaves one behind, so every new one first removes those that a job of
// this user's left more than a day ago (no job runs that long); nothing of anybody else's
// and nothing but folders of this naming is touched.

#include <QString>

#include <ctime>
#include <memory>

class QTemporaryDir;

// The spool folders' names in the temporary folder: this, then six characters.
inline constexpr char kSpoolFolderPrefix[] = "quillet-spool-";
// How old a spool folder is before it counts as left behind.
inline constexpr std::time_t kStaleSpoolSeconds = 24 * 60 * 60;

// Removes this user's spool folders in `folder` not changed for kStaleSpoolSeconds before `now`.
void RemoveStaleSpoolFolders(const QString& folder, std::time_t now);

// A new spool folder in the temporary folder (check isValid()), once the stale ones are gone.
std::unique_ptr<QTemporaryDir> MakeSpoolFolder();

// Less room than this on a spool folder's disk is a full disk: no label fits.
inline constexpr long long kSpoolRoomBytes = 64 * 1024;

// What to say of a job drawn into `folder` that failed when the folder's disk is full ("the
// disk of the spool folder … is full"); empty when it is not, or the folder is gone.
QString SpoolRoomProblem(const QString& folder);
