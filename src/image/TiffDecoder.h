#pragma once
// TIFF to full-size pixels through libtiff's RGBA interface, which converts every kind of
// TIFF it knows (bilevel, gray, palette, RGB, CMYK, YCbCr, 16-bit, alpha) to 8-bit RGBA.

#include "image/ThumbnailBuilder.h"
#include "platform/WinResult.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

// The first image of the file, its rows in the order the file stores them: the picture is
// turned upright later, once, by the Exif orientation. The image is read in bands of whole
// strips or rows of tiles, handed to `sink` as each is converted; bands are decoded on
// several threads at once (each with its own handle on the same open file), at most `threads`, 0
// meaning up to six, no more than the machine has cores. S_OK; E_FAIL when the file cannot be opened
// or is not a TIFF, when BitsPerSample, PhotometricInterpretation, ImageWidth or
// ImageLength is missing, or when the library cannot read the image as RGBA;
// E_OUTOFMEMORY when the image's raster would not be addressable in 32 bits or the band
// buffers do not fit; or what the sink's Begin returned.
HRESULT DecodeTiffRows(const std::filesystem::path& path, PhotoRowSink& sink, unsigned threads = 0);

// The same on a file the caller holds open: every band, on every thread, is read from that
// open file by offset, whatever has been put in its place on disk meanwhile. A band
// handle that finds the file's size or layout changed since the first handle read it
// ends the decode with E_FAIL, as a damaged file.
HRESULT DecodeTiffRows(int descriptor, PhotoRowSink& sink, unsigned threads = 0);

// The same over bytes in memory.
HRESULT DecodeTiffRowsFromMemory(const std::uint8_t* data, std::size_t size, PhotoRowSink& sink, unsigned threads = 0);
