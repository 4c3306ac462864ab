// Writes the large photos of the whole-process comparison (bench/compare.sh) in seconds:
// a smooth field of colour under fine noise, much like a plasma fractal, drawn row by row
// and written through libjpeg and libtiff, or as a PSD put together here.
//
//   make_photo KIND WIDTH HEIGHT OUT
//
// KIND: jpeg-444, jpeg-420, jpeg-progressive (4:2:0), jpeg-cmyk, tiff-16bit-lzw, psd-raw,
// psd-rle. JPEG at quality 92, as the comparison has always made them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <tiffio.h>

namespace {

// Each channel is the sum of waves along x and along y at a few scales, plus noise from a
// hash of the position: smooth areas and texture, so the codecs see what photos give them.
class Field
{
public:
    Field(std::uint32_t width, std::uint32_t height) : width_(width)
    {
        for (int c = 0; c < 3; ++c) {
            columns_[c].resize(width);
            rows_[c].resize(height);
            for (std::uint32_t x = 0; x < width; ++x)
                columns_[c][x] = Waves(x, width, c);
            for (std::uint32_t y = 0; y < height; ++y)
                rows_[c][y] = Waves(y, height, c + 3);
        }
    }

    // Row y, three 8-bit samples a pixel.
    void Row(std::uint32_t y, std::uint8_t* out) const
    {
        for (std::uint32_t x = 0; x < width_; ++x) {
            std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
            h ^= h >> 15;
            h *= 0x2C1B3C6Du;
            h ^= h >> 12;
            for (int c = 0; c < 3; ++c) {
                const int noise = static_cast<int>((h >> (8 * c)) & 15) - 8;
                const int v = 128 + columns_[c][x] + rows_[c][y] + noise;
                out[3 * x + static_cast<std::uint32_t>(c)] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }

private:
    static int Waves(std::uint32_t at, std::uint32_t size, int seed)
    {
        const double t = static_cast<double>(at) / static_cast<double>(size);
        double v = 0;
        for (int k = 1; k <= 4; ++k) {
            const double frequency = 1.7 * k * k + seed * 0.9;
            v += 60.0 / k * std::sin(6.2832 * frequency * t + seed * 1.3 + k);
        }
        return static_cast<int>(v * 0.5);
    }

    std::uint32_t width_;
    std::vector<int> columns_[3];
    std::vector<int> rows_[3];
};

int WriteJpeg(const Field& field, std::uint32_t width, std::uint32_t height, const std::string& kind, std::FILE* out)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    const bool cmyk = kind == "jpeg-cmyk";
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = cmyk ? 4 : 3;
    cinfo.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 92, TRUE);
    const int factor = kind == "jpeg-444" || cmyk ? 1 : 2;
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = factor;
    if (kind == "jpeg-progressive")
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> rgb(std::size_t{width} * 3);
    std::vector<std::uint8_t> ink(cmyk ? std::size_t{width} * 4 : 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        field.Row(y, rgb.data());
        JSAMPROW row = rgb.data();
        if (cmyk) {
            // Adobe's inverted CMYK, 255 meaning no ink, black taken from the darkest channel.
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &rgb[3 * std::size_t{x}];
                const int k = 255 - std::max({p[0], p[1], p[2]});
                for (int c = 0; c < 3; ++c)
                    ink[4 * std::size_t{x} + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(p[c] + k);
                ink[4 * std::size_t{x} + 3] = static_cast<std::uint8_t>(255 - k);
            }
            row = ink.data();
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

int WriteTiff(const Field& field, std::uint32_t width, std::uint32_t height, const char* path)
{
    TIFF* tif = TIFFOpen(path, "w");
    if (!tif)
        return 1;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<std::uint8_t> rgb(std::size_t{width} * 3);
    std::vector<std::uint16_t> wide(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        field.Row(y, rgb.data());
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i] = static_cast<std::uint16_t>(rgb[i] * 257);
        if (TIFFWriteScanline(tif, wide.data(), y, 0) < 0) {
            TIFFClose(tif);
            return 1;
        }
    }
    TIFFClose(tif);
    return 0;
}

void Put16(std::FILE* out, unsigned v)
{
    std::fputc(static_cast<int>((v >> 8) & 0xFF), out);
    std::fputc(static_cast<int>(v & 0xFF), out);
}

void Put32(std::FILE* out, std::uint32_t v)
{
    Put16(out, v >> 16);
    Put16(out, v & 0xFFFF);
}

// PackBits: runs of three or more equal bytes as a run, the rest as literals.
void PackBits(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i])
            ++run;
        if (run >= 3) {
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        std::size_t literal = 0;
        while (
            i + literal < n && literal < 128 &&
            !(i + literal + 2 < n && in[i + literal] == in[i + literal + 1] && in[i + literal] == in[i + literal + 2]))
            ++literal;
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), in + i, in + i + literal);
        i += literal;
    }
}

int WritePsd(const Field& field, std::uint32_t width, std::uint32_t height, bool rle, std::FILE* out)
{
    std::fwrite("8BPS", 1, 4, out);
    Put16(out, 1);
    std::fwrite("\0\0\0\0\0\0", 1, 6, out);
    Put16(out, 3);
    Put32(out, height);
    Put32(out, width);
    Put16(out, 8);
    Put16(out, 3); // RGB
    Put32(out, 0); // colour mode data
    Put32(out, 0); // image resources
    Put32(out, 0); // layers and masks
    Put16(out, rle ? 1 : 0);
    const long counts = std::ftell(out);
    if (rle) {
        for (std::uint64_t i = 0; i < std::uint64_t{height} * 3; ++i)
            Put16(out, 0);
    }
    std::vector<std::uint8_t> rgb(std::size_t{width} * 3);
    std::vector<std::uint8_t> plane(width);
    std::vector<std::uint8_t> packed;
    std::vector<std::uint16_t> lengths;
    // Plane after plane, each drawn again, so that no whole image is held.
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t y = 0; y < height; ++y) {
            field.Row(y, rgb.data());
            for (std::uint32_t x = 0; x < width; ++x)
                plane[x] = rgb[3 * std::size_t{x} + static_cast<std::size_t>(c)];
            if (rle) {
                PackBits(plane.data(), width, packed);
                lengths.push_back(static_cast<std::uint16_t>(packed.size()));
                std::fwrite(packed.data(), 1, packed.size(), out);
            } else {
                std::fwrite(plane.data(), 1, width, out);
            }
        }
    }
    if (rle) {
        std::fseek(out, counts, SEEK_SET);
        for (std::uint16_t n : lengths)
            Put16(out, n);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_photo KIND WIDTH HEIGHT OUT\n");
        return 2;
    }
    const std::string kind = argv[1];
    const auto width = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto height = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    if (width == 0 || height == 0 || width > 65500 || height > 65500) {
        std::fprintf(stderr, "make_photo: sizes from 1 to 65500\n");
        return 2;
    }
    const Field field(width, height);
    if (kind == "tiff-16bit-lzw")
        return WriteTiff(field, width, height, argv[4]);
    std::FILE* out = std::fopen(argv[4], "wb");
    if (!out) {
        std::perror(argv[4]);
        return 1;
    }
    int status = 2;
    if (kind.rfind("jpeg-", 0) == 0)
        status = WriteJpeg(field, width, height, kind, out);
    else if (kind == "psd-raw" || kind == "psd-rle")
        status = WritePsd(field, width, height, kind == "psd-rle", out);
    else
        std::fprintf(stderr, "make_photo: unknown kind %s\n", kind.c_str());
    if (std::fclose(out) != 0)
        status = 1;
    return status;
}
