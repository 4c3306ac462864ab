// Writes the sample photo the README's run command opens: a small JPEG landscape with a
// full set of Exif shooting data, made here so that the repository ships no photo.
//
//   make_sample_photo OUT.jpg

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h> // needs size_t and FILE declared first

namespace {

// Little-endian TIFF structure: IFD0 and an Exif sub-directory, values laid out after
// the directories.
class ExifBlock
{
public:
    // One directory entry before layout. The value bytes must already be little-endian, because
    // WriteDirectory copies them unchanged and uses their length alone to decide where they go.
    struct Entry
    {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::vector<std::uint8_t> value; // the stored bytes
    };

    // TIFF type 2 counts the terminating NUL, so "SO-10" has a count of 6.
    static Entry Ascii(std::uint16_t tag, const std::string& text)
    {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return {tag, 2, static_cast<std::uint32_t>(bytes.size()), bytes};
    }
    static Entry Short(std::uint16_t tag, std::uint16_t value)
    {
        return {tag, 3, 1, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}};
    }
    static Entry Long(std::uint16_t tag, std::uint32_t value) { return {tag, 4, 1, Le32(value)}; }
    // Numerator and denominator are stored as two consecutive 32-bit words under a count of 1.
    // Type 5 is unsigned; passing 10 marks the same bytes as signed, so a numerator of 0xFFFFFFFF
    // reads as -1.
    static Entry Rational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator, std::uint16_t type = 5)
    {
        std::vector<std::uint8_t> bytes = Le32(numerator);
        const std::vector<std::uint8_t> low = Le32(denominator);
        bytes.insert(bytes.end(), low.begin(), low.end());
        return {tag, type, 1, bytes};
    }

    // "Exif\0\0" followed by the TIFF structure.
    static std::vector<std::uint8_t> Build(std::vector<Entry> ifd0, const std::vector<Entry>& exif)
    {
        const std::uint32_t ifd0Offset = 8;
        // The extra entry is the Exif pointer pushed below. Its size has to be counted first,
        // since the pointer's own value depends on where IFD0 ends.
        const std::uint32_t ifd0Size = DirectorySize(ifd0.size() + 1);
        const std::uint32_t exifOffset = ifd0Offset + ifd0Size;
        // Readers expect ascending tags within a directory, so the caller's IFD0 entries should be
        // sorted and lie below 0x8769.
        ifd0.push_back(Long(0x8769, exifOffset));
        // With main's 4 IFD0 and 14 Exif entries, IFD0 takes 2 + 12 * 5 + 4 = 66 bytes, the Exif
        // directory starts at 74 and the data at 74 + 174 = 248.
        const std::uint32_t dataOffset = exifOffset + DirectorySize(exif.size());

        std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0};
        Append(tiff, Le32(ifd0Offset));
        std::vector<std::uint8_t> data;
        // Both calls share one data buffer and one base offset, so the second directory's values
        // continue where the first's stopped. The order must match the offsets computed above.
        WriteDirectory(tiff, data, ifd0, dataOffset);
        WriteDirectory(tiff, data, exif, dataOffset);
        tiff.insert(tiff.end(), data.begin(), data.end());

        // The prefix is added last because TIFF offsets count from the "II" bytes, not from the
        // start of this block.
        std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
        Append(block, tiff);
        return block;
    }

private:
    static std::vector<std::uint8_t> Le32(std::uint32_t v)
    {
        return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                static_cast<std::uint8_t>(v >> 24)};
    }
    static void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
    {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    // A 2-byte entry count, 12 bytes per entry and a 4-byte link to the next directory. The result
    // is always even.
    static std::uint32_t DirectorySize(std::size_t entries) { return static_cast<std::uint32_t>(2 + 12 * entries + 4); }
    static void WriteDirectory(std::vector<std::uint8_t>& tiff, std::vector<std::uint8_t>& data,
                               const std::vector<Entry>& entries, std::uint32_t dataOffset)
    {
        tiff.push_back(static_cast<std::uint8_t>(entries.size()));
        tiff.push_back(0);
        for (const Entry& e : entries) {
            tiff.push_back(static_cast<std::uint8_t>(e.tag));
            tiff.push_back(static_cast<std::uint8_t>(e.tag >> 8));
            tiff.push_back(static_cast<std::uint8_t>(e.type));
            tiff.push_back(0);
            Append(tiff, Le32(e.count));
            // Values of up to 4 bytes sit in the entry itself, left-justified and zero-padded: a
            // Short of 1 becomes 01 00 00 00. Longer ones go to data, and the entry holds their
            // offset.
            if (e.value.size() <= 4) {
                std::vector<std::uint8_t> field = e.value;
                field.resize(4, 0);
                Append(tiff, field);
            } else {
                Append(tiff, Le32(dataOffset + static_cast<std::uint32_t>(data.size())));
                Append(data, e.value);
                // Keeps the next value on an even offset, as TIFF requires; the entry's count
                // doesn't include the pad byte.
                if (data.size() % 2)
                    data.push_back(0);
            }
        }
        Append(tiff, Le32(0)); // no next directory
    }
};

// A quiet landscape: sky, sun, hills.
std::vector<std::uint8_t> Picture(int width, int height)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            double r = 90 + 120 * fy, g = 140 + 80 * fy, b = 230 - 40 * fy;
            // Scaling the vertical distance by height / width puts both axes in units of the
            // width, so the sun is round: at 600x400 its radius is 0.07 * 600 = 42 pixels.
            const double sun = std::hypot(fx - 0.72, (fy - 0.28) * height / width);
            if (sun < 0.07) {
                r = 255;
                g = 230;
                b = 150;
            }
            // fy grows downwards, so pixels with fy above this value are ground. The test comes
            // after the sun's, letting hills cover it.
            const double hill = 0.68 + 0.08 * std::sin(fx * 7.0) + 0.04 * std::sin(fx * 17.0 + 1.0);
            if (fy > hill) {
                r = 40 + 30 * fx;
                g = 110 + 40 * (1 - fy);
                b = 50;
            }
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
        }
    }
    return rgb;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_photo OUT.jpg\n");
        return 2;
    }
    using E = ExifBlock;
    const std::vector<std::uint8_t> exif =
        E::Build({E::Ascii(0x010F, "Sample Optics"), E::Ascii(0x0110, "SO-10"), E::Short(0x0112, 1),
                  E::Ascii(0x0132, "2026:12:24 10:31:02")},
                 {E::Rational(0x829A, 1, 250), E::Rational(0x829D, 28, 10), E::Short(0x8822, 3), E::Short(0x8827, 100),
                  E::Ascii(0x9003, "2026:12:24 10:30:00"), E::Ascii(0x9004, "2026:12:24 10:30:00"),
                  E::Rational(0x9204, static_cast<std::uint32_t>(-1), 3, 10), E::Short(0x9207, 5),
                  E::Rational(0x920A, 500, 10), E::Short(0xA402, 0), E::Short(0xA403, 0), E::Short(0xA405, 75),
                  E::Ascii(0xA433, "Sample Optics"), E::Ascii(0xA434, "50mm F1.8 Prime")});

    const int width = 600, height = 400;
    const std::vector<std::uint8_t> rgb = Picture(width, height);

    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The standard handler prints a message and exits the process on a fatal error, which is why
    // the libjpeg calls below have no checks. It must be installed before the compressor is
    // created.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the other parameters, so quality and the
    // JFIF flag have to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.write_JFIF_header = FALSE; // the Exif segment comes right after SOI
    jpeg_start_compress(&cinfo, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast only satisfies libjpeg's non-const row type; the compressor reads the pixels.
        // jpeg_write_scanlines advances next_scanline, which drives the loop.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // libjpeg doesn't close the stream. Buffered bytes may be written only here, so a failed close
    // counts as a failed run.
    return std::fclose(file) == 0 ? 0 : 1;
}
