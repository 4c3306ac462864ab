#pragma once
// The colour of block means: a DC coefficient turned into the library's sample, and rows of
// samples turned into the pixels the decoder hands on.

#include <cstdint>
#include <vector>

// What the library calls the stream's colour layout, as far as the block means need it.
enum class JpegDcColour { Gray, YCbCr, Rgb, Cmyk, Ycck };

// The number of components a stream of that layout holds.
std::size_t ComponentsOf(JpegDcColour colour);

// The library's one-by-one inverse transform of a block that holds only its DC coefficient,
// and its limit to the sample range: values past it wrap round as in the library's table.
std::uint8_t BlockMean(std::int16_t coefficient, int quant);

// Turns one row of samples, a line per component, into the library's output layout: blue,
// green, red, 255, or C, M, Y, K for the CMYK layouts.
void ComposeRow(JpegDcColour colour, const std::vector<std::vector<std::uint8_t>>& lines, std::uint32_t width,
                std::uint8_t* out);

// The pixels of Adobe's inverted CMYK (255 means no ink) as blue, green, red and 255.
void ConvertInvertedCmykRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width);
