#pragma once
// Loading a photo's pixels into the thumbnail: the decoder is chosen by the file name's
// extension, and the rows it decodes are shrunk into the thumbnail as they come.

#include "image/PhotoThumbnail.h"
#include "metadata/PhotoFormats.h"
#include "platform/WinResult.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stop_token>

// The text after the path's last "." (the whole path when it has none), lower-cased:
// the extensions of the table of photo formats ("jpg" and "jpeg", "tif" and "tiff",
// "psd"). Nothing else matches, not even "jpe".
PhotoImageKind PhotoImageKindOf(const std::filesystem::path& path);

// S_OK when `thumbnail` was replaced by the photo's; otherwise a failure code: E_FAIL for
// an unsupported extension or an unusable file (thumbnail unchanged), E_OUTOFMEMORY or
// HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY) when the image did not fit (thumbnail
// emptied, so that no stale photo stays beside the new photo's shooting data); E_ABORT,
// thumbnail unchanged, when `stop` was requested before the decode was done.
HRESULT LoadPhotoImage(const std::filesystem::path& path, int pixelsPerInch, PhotoThumbnail& thumbnail,
                       std::stop_token stop = {});

// The same on a file the caller holds open, of the kind its name gave: every read of the
// decode, on every thread, is of that open file, whatever has been put in its place on
// disk since it was opened.
HRESULT LoadPhotoImage(int descriptor, PhotoImageKind kind, int pixelsPerInch, PhotoThumbnail& thumbnail,
                       std::stop_token stop = {});

HRESULT DecodeJpegPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop = {});
HRESULT DecodeTiffPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop = {});
HRESULT DecodePsdPhoto(int descriptor, int pixelsPerInch, PhotoThumbnail& thumbnail, std::stop_token stop = {});

// The same decoders over bytes in memory, with the same results.
HRESULT DecodePhotoFromMemory(PhotoImageKind kind, const std::uint8_t* data, std::size_t size, int pixelsPerInch,
                              PhotoThumbnail& thumbnail);

// True for the two codes after which the thumbnail is dropped.
bool IsOutOfMemoryResult(HRESULT hr);
