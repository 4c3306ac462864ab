// The cost of reading one photo's metadata and filling the label fields: from a real
// camera file on disk (buffered reads and seeks), and from a small file in memory.

#include "metadata/PhotoMetadataReader.h"
#include "shootinginfo/ShootingInfo.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// A full-size camera JPEG of 2 MB with its maker notes: the reader must seek past
// what it does not need instead of reading it.
const std::filesystem::path kCameraPhoto = std::filesystem::path(QUILLET_CORPUS_DIR) /
                                           "files/MikeKovarik+exifr/test/fixtures/canon-dslr.jpg";

// What the loader does with a photo's metadata: the read, then the label fields.
template <typename Source>
void ReadAndFill(const Source& source)
{
    const PhotoMetadata m = ReadPhotoMetadata(source);
    ShootingInfo info;
    FillShootingInfo(info, m.directories ? &*m.directories : nullptr);
    benchmark::DoNotOptimize(info);
}

void BM_ReadCameraPhoto(benchmark::State& state)
{
    if (!std::filesystem::is_regular_file(kCameraPhoto)) {
        state.SkipWithError("corpus photo not found");
        return;
    }
    for (auto _ : state)
        ReadAndFill(kCameraPhoto);
}
BENCHMARK(BM_ReadCameraPhoto);

// A small Exif JPEG made by the test fixtures (a fuzzing seed), read from memory.
std::vector<std::uint8_t> SmallExifJpeg()
{
    const std::filesystem::path seed = std::filesystem::path(__FILE__).parent_path().parent_path() /
                                       "fuzz/seeds/metadata/jpeg_app0_exif.jpg";
    std::ifstream in(seed, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_ReadInMemory(benchmark::State& state)
{
    const std::vector<std::uint8_t> jpeg = SmallExifJpeg();
    if (ReadPhotoMetadata(jpeg).result != MetadataResult::kOk) {
        state.SkipWithError("fixture did not read");
        return;
    }
    for (auto _ : state)
        ReadAndFill(jpeg);
}
BENCHMARK(BM_ReadInMemory);

} // namespace
