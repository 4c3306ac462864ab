// Feeds arbitrary bytes to the JPEG decoder and the shrinking step, as a photo load does.

#include "PhotoDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzPhotoDecode(PhotoImageKind::Jpeg, data, size);
}
