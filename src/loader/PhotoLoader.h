#pragma once
// The body of one photo load, as the window's loader thread runs it: shooting data,
// thumbnail and label fields, built aside and handed back whole. Toolkit-free, so the
// command line, the tests and the window's worker thread share it.

#include "image/PhotoThumbnail.h"
#include "platform/PathBytes.h"
#include "platform/WinResult.h"
#include "res/StringTable.h"
#include "shootinginfo/ShootingInfo.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <stop_token>

// The outcome codes of a load, beside the metadata reader's own codes.
namespace LoadResult {
inline constexpr int kOutOfMemory = -30;   // the image did not fit; the shooting data was read
inline constexpr int kPhotoTooWide = -31;  // refused: its label would be longer than any tape
inline constexpr int kPhotoTooLarge = -32; // refused: more pixels, or scans, than any camera's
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

// Reads `path` as the loader does. `previous` is the thumbnail currently shown, which a
// failed decode may leave in place.
// A load whose `stop` is requested ends soon with the image result E_ABORT (the decoders
// ask between rows), its outcome not to be used.
PhotoLoadOutcome RunPhotoLoad(const QString& path, int pixelsPerInch, const PhotoThumbnail& previous = {},
                              std::stop_token stop = {});

// How the window treats a load result.
enum class LoadVerdict { Refresh, OutOfMemoryThenRefresh, Unusable };
LoadVerdict JudgeLoadResult(int loadResult);
// The message that tells why a photo with this result cannot be used.
Ids UnusablePhotoMessage(int loadResult);
