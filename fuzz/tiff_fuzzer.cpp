// Feeds arbitrary bytes to the TIFF decoder and the shrinking step, as a photo load does.

#include "PhotoDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPhotoDecode(PhotoImageKind::Tiff, data, size);
    return 0;
}
