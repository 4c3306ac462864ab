#pragma once
// The body of one photo load, as the window's loader thread runs it: shooting data,
// thumbnail and label fields, built aside and handed back whole. Toolkit-free, so the
// command line, the tests and the window's worker thread share it.

#include "image/PhotoThumbnail.h"
#include "label/PhotoLoadOutcome.h"
#include "platform/PathBytes.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <stop_token>

// Reads `path` as the loader does. `previous` is the thumbnail currently shown, which a
// failed decode may leave in place.
// A load whose `stop` is requested ends soon with the image result E_ABORT (the decoders
// ask between rows), its outcome not to be used.
PhotoLoadOutcome RunPhotoLoad(const QString& path, int pixelsPerInch, const PhotoThumbnail& previous = {},
                              std::stop_token stop = {});
