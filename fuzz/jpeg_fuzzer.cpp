// Feeds arbitrary bytes to the JPEG decoder and the shrinking step, as a photo load does,
// and once more at the smallest reduced size, so that the small inputs fuzzed here reach
// our own reading of every block's mean as well (a photo load reads that only for photos
// of thousands of rows).

#include "PhotoDecodeFuzz.h"

#include "image/JpegDecoder.h"

namespace {

// Asks for the smallest image and checks every row it is given against the sizes it was
// promised.
class SmallestSink final : public PhotoRowSink
{
public:
    void SmallestUseful(std::uint32_t, std::uint32_t, std::uint32_t& usefulWidth, std::uint32_t& usefulHeight) const override
    {
        usefulWidth = usefulHeight = 1;
    }
    HRESULT Begin(std::uint32_t, std::uint32_t, std::uint32_t rowWidth, std::uint32_t rowCount) override
    {
        if (began_)
            __builtin_trap();
        began_ = true;
        width_ = rowWidth;
        rows_ = rowCount;
        return S_OK;
    }
    void TakeRows(std::uint32_t first, std::uint32_t count, const std::uint8_t* pixels, std::size_t) override
    {
        if (!began_ || first >= rows_ || count > rows_ - first)
            __builtin_trap();
        // The row's last byte read, so that a short row is caught by the sanitizer.
        sum_ += pixels[std::size_t{width_} * 4 - 1];
    }

private:
    bool began_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t rows_ = 0;
    unsigned sum_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!FuzzPhotoDecode(PhotoImageKind::Jpeg, data, size))
        return 0;
    JpegSource source;
    source.data = data;
    source.size = size;
    // On several threads, so that a baseline scan is split at its restart markers or into
    // chunks decoded from a guess, however small it is.
    SmallestSink sink;
    DecodeJpegRows(source, sink, nullptr, 3);
    return 0;
}
