// Feeds arbitrary bytes to the PSD decoder and the shrinking step, as a photo load does.

#include "PhotoDecodeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzPhotoDecode(PhotoImageKind::Psd, data, size);
    return 0;
}
