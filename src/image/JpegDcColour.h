#pragma once
// The colour of block means: a DC coefficient turned into the library's sample, and rows of
// samples turned into the pixels the decoder hands on.

#include <array>
#include <cstdint>
#include <vector>

// What the library calls the stream's colour layout, as far as the block means need it.
enum class JpegDcColour { Gray, YCbCr, Rgb, Cmyk, Ycck };

// The number of components a stream of that layout holds.
std::size_t ComponentsOf(JpegDcColour colour);

// The library's one-by-one inverse transform of a block that holds only its DC coefficient,
// and its limit to the sample range: values past it wrap round as in the library's table.
std::uint8_t BlockMean(std::int16_t coefficient, int quant);

// The library's two-by-two inverse transform of a block (coefficients and quantizers in
// natural order; it reads only rows and columns 0, 1, 3, 5 and 7), the samples written at
// out[0], out[1] and out[stride], out[stride + 1], clamped to the sample range. The library
// decodes a sampled component this way at one eighth where the doubled block covers a pixel
// of the reduced image.
void ReducedBlock2x2(const std::array<std::int16_t, 64>& coefficients, const std::array<std::int16_t, 64>& quant,
                     std::uint8_t* out, std::size_t stride);

// Turns one row of samples, a line per component, into the library's output layout: blue,
// green, red, 255, or C, M, Y, K for the CMYK layouts.
void ComposeRow(JpegDcColour colour, const std::vector<std::vector<std::uint8_t>>& lines, std::uint32_t width,
                std::uint8_t* out);

// The pixels of Adobe's inverted CMYK (255 means no ink) as blue, green, red and 255.
void ConvertInvertedCmykRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width);
