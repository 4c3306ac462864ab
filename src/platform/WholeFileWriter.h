#pragma once
// The one way this program writes a file (an exported label, the profile): whole or not at
// all. The bytes go into a new temporary file beside the target, every write and the close
// are checked, the file is synced, and only then is it renamed over the target, so a full
// disk, an I/O error, a kill or a crash of the system at any moment leaves either the old
// file or the new one, never a part of either, and no error goes unreported. The folder is
// synced after the rename as well, so that once a write has returned done, a crash of the
// system does not bring the old file back. (The two syncs are most of the time a small
// file's write takes on a disk; on a file system in memory they cost nothing.)
//
// One rule for the targets that are not plain files: a symbolic link is written through,
// so the file it names gets the new contents and the link stays a link; a target that is
// read-only (no write permission bit, or not writable for this user) is refused, and so is
// a link of another user's in a shared folder (see WriteDestination).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

// The writer's own steps, by which a message in the interface's language says which one
// failed; Other for a failure the contents' producer gives.
enum class FileWriteStep {
    Other,
    Reach,         // the file cannot be reached
    LinkChain,     // its links do not end in a file
    Folder,        // it is a folder
    NotRegular,    // it is not a regular file
    ReadOnly,      // the file is read-only
    ForeignLink,   // a link of another user's in a shared folder
    MakeFolder,    // its folder cannot be made
    MakeTemporary, // no file can be made in its folder
    Owner,         // its owner cannot be kept
    Permissions,   // its permissions cannot be set
    Write,         // the write failed
    PutInPlace,    // the new file cannot be put in place
};

struct FileWriteResult
{
    int error = 0;    // the system's error number of the step that failed; 0 on success
    std::string step; // that step, as a message on standard error says it ("the write failed", ...)
    FileWriteStep kind = FileWriteStep::Other;

    bool Ok() const { return error == 0; }
    // The step and the system's text for the error ("the write failed: No space left on
    // device"), for a message that names the file itself.
    std::string Reason() const;
};

// The file a write of `target` changes: the target itself or, when it is a symbolic link,
// the file at the end of its chain of links. A link in a sticky folder that everybody may
// write (the shared temporary folder), owned by neither this user, the folder's owner nor
// the superuser, is not followed: `refused` is set, and that link is returned.
std::filesystem::path WriteDestination(const std::filesystem::path& target, bool* refused = nullptr);

// The temporary files of this program beside `destination` start with this name; one left
// behind by a kill (at the rename, say) is removed by the next write of the same file once
// it is older than kStaleTemporarySeconds, so a write running alongside keeps its own.
std::string TemporaryNamePrefix(const std::filesystem::path& destination);
inline constexpr int kStaleTemporarySeconds = 60;

// Replaces the contents of `target` (created when absent, with the mode a new file gets;
// an existing file keeps its mode, and its owner and group as far as this user may give
// them) by `bytes`.
FileWriteResult WriteWholeFile(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Takes the next piece of the new contents; false when it could not be written (the
// writer then reports why, and the producer should stop).
using WriteChunk = std::function<bool(std::span<const std::uint8_t> bytes)>;

// The same, with contents too large to hold at once: `produce` hands them to the chunk
// writer it is given, piece by piece in order, and returns {} when they are whole or its
// own failure ({error, step}). The target is replaced only when every piece was written
// and `produce` succeeded.
FileWriteResult WriteWholeFile(const std::filesystem::path& target,
                               const std::function<FileWriteResult(const WriteChunk& write)>& produce);
