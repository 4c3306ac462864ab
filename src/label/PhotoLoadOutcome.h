#pragma once
// What one photo load hands to the label: the result codes, the shooting data and the
// thumbnail, built aside by the loader, and how a label treats each result.

#include "image/PhotoThumbnail.h"
#include "platform/WinResult.h"
#include "res/StringTable.h"
#include "shootinginfo/ShootingInfo.h"

#include <optional>

// The outcome codes of a load, beside the metadata reader's own codes.
namespace LoadResult {
inline constexpr int kOutOfMemory = -30;   // the image did not fit; the shooting data was read
inline constexpr int kPhotoTooWide = -31;  // refused: its label would be longer than any tape
inline constexpr int kPhotoTooLarge = -32; // refused: more pixels, or scans, than any camera's
// Not a load's: the photo loaded, but its label with its texts would be longer than 1 m.
inline constexpr int kLabelTooLong = -33;
} // namespace LoadResult

struct PhotoLoadOutcome
{
    int loadResult = -1;                // the code the completion handler acts on
    int metadataResult = -1;            // what the metadata reader returned
    std::optional<HRESULT> imageResult; // none when the image was not tried
    bool shootingInfoFilled = false;    // false: the previous photo's fields stay
    ShootingInfo shootingInfo;
    // The thumbnail after the load: the new photo's, empty after an out-of-memory failure,
    // or the one passed in when the image step was not tried or failed otherwise.
    PhotoThumbnail thumbnail;
};

// How a label treats a load result: shown, shown without its photo after the
// out-of-memory message, or refused (the label stays as it was).
enum class LoadVerdict { Refresh, OutOfMemoryThenRefresh, Unusable };
LoadVerdict JudgeLoadResult(int loadResult);
// The message that tells why a photo with this result cannot be used.
Ids UnusablePhotoMessage(int loadResult);

// Why a photo could not be used, in a few words of the current language: what stopped its
// file from being opened, or else the first line of the message for a file that cannot be
// read as a photo (`loadResult`). `fileError`, when given, receives the system's error
// number of opening it (0 when the file itself could be opened).
QString UnusablePhotoReason(const QString& path, int* fileError = nullptr, int loadResult = 0);
