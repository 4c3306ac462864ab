// The label texts are rebuilt after every edit of the form, so the fraction formatter
// and the composer sit on the path of each keystroke in the title and photographer boxes.

#include "shootinginfo/FractionText.h"
#include "shootinginfo/InfoComposer.h"
#include "text/OneDecimal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <limits>

namespace {

// Typical exposure times and bias rests, each with its bound.
void BM_FormatFractionTypical(benchmark::State& state)
{
    struct Input
    {
        double x;
        std::int32_t bound;
    };
    static constexpr std::array<Input, 6> kInputs{{
        {0.004, 0},
        {0.000125, 0},
        {1.0 / 60, 0},
        {0.8, 0},
        {1.0 / 3, 100},
        {-0.6667, 100},
    }};
    std::size_t i = 0;
    for (auto _ : state) {
        const Input& in = kInputs[i++ % kInputs.size()];
        benchmark::DoNotOptimize(FormatFraction(in.x, in.bound));
    }
}
BENCHMARK(BM_FormatFractionTypical);

// The longest expansion: a bound as large as possible and a number whose continued
// fraction goes on (the golden ratio's rest has partial quotients of 1 throughout).
void BM_FormatFractionLongestExpansion(benchmark::State& state)
{
    const double x = 0.6180339887498949;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatFraction(x, std::numeric_limits<std::int32_t>::max()));
}
BENCHMARK(BM_FormatFractionLongestExpansion);

void BM_FormatOneDecimal(benchmark::State& state)
{
    double x = 4.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatOneDecimal(x));
        x += 0.01;
    }
}
BENCHMARK(BM_FormatOneDecimal);

// Every item shown and known.
void BM_ComposeInfoLinesAllItems(benchmark::State& state)
{
    ShootingInfo info;
    info.make = QStringLiteral("NIKON CORPORATION");
    info.model = QStringLiteral("NIKON D750");
    info.lensMake = QStringLiteral("Nikon");
    info.lensModel = QStringLiteral("24.0-120.0 mm f/4.0");
    info.focalLength = {50, 1};
    info.focalLength35 = 75;
    info.fNumber = {40, 10};
    info.exposureTime = {1, 250};
    info.iso = 100;
    info.biasValue = {-4, 3};
    info.exposureMode = 2;
    info.exposureProgram = 3;
    info.meteringMode = 5;
    info.whiteBalance = 0;
    info.dateTime = QStringLiteral("2014:05:06 12:34:56");
    info.makeKnown = info.modelKnown = info.lensMakeKnown = info.lensModelKnown = 1;
    info.focalLengthKnown = info.focalLength35Known = info.fNumberKnown = info.exposureTimeKnown = 1;
    info.isoKnown = info.biasValueKnown = info.exposureModeKnown = info.exposureProgramKnown = 1;
    info.meteringModeKnown = info.whiteBalanceKnown = info.dateTimeKnown = 1;

    AppSettings settings;
    settings.currentLensName = QStringLiteral("Exif");
    settings.showMake = settings.showModel = settings.showLensMake = settings.showLensModel = 1;
    settings.showFocalLength = settings.showFocalLength35 = settings.showFNumber = 1;
    settings.showExposureTime = settings.showIso = settings.showBiasValue = 1;
    settings.showExposureMode = settings.showExposureProgram = settings.showMetering = 1;
    settings.showWhiteBalance = settings.showDateTime = settings.showFileName = 1;
    const QString path = QStringLiteral("/home/me/Photos/DSC_0001.JPG");

    for (auto _ : state)
        benchmark::DoNotOptimize(ComposeInfoLines(info, settings, path));
}
BENCHMARK(BM_ComposeInfoLinesAllItems);

} // namespace
