// Labels of a series made per second in-process, from the shared corpus's photos (usable
// and unusable mixed, as a real folder is), by the number of loading threads: the photos
// read, their thumbnails made and the four lines composed, without drawing. The whole
// process, drawing and writing the PDF included, is measured by bench/series.sh.

#include "series/LabelSeries.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QStringList>

namespace {

QStringList CorpusPhotos()
{
    QStringList photos;
    QDirIterator it(QStringLiteral(QUILLET_CORPUS_DIR "/files"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        photos << it.next();
    photos.sort();
    return photos;
}

void MakeLabels(benchmark::State& state)
{
    static const QStringList photos = CorpusPhotos();
    if (photos.isEmpty()) {
        state.SkipWithError("no corpus at " QUILLET_CORPUS_DIR);
        return;
    }
    AppSettings settings;
    settings.showMake = settings.showModel = settings.showLensModel = settings.showFocalLength = 1;
    settings.showFNumber = settings.showExposureTime = settings.showIso = settings.showDateTime = 1;
    const std::vector<SeriesItem> items = SeriesItemsFromPhotos(photos);
    const SeriesDefaults defaults = SingleLabelDefaults(settings);
    const unsigned threads = static_cast<unsigned>(state.range(0));
    std::int64_t labels = 0;
    std::int64_t leftOut = 0;
    for (auto _ : state) {
        MakeSeriesLabels(items, settings, defaults, 96,
                         {[&](std::size_t, SeriesLabel&& label) {
                              benchmark::DoNotOptimize(label.Thumbnail().bits.data());
                              ++labels;
                              return true;
                          },
                          [&](const SeriesReject&) {
                              ++leftOut;
                              return true;
                          }},
                         threads);
    }
    state.SetItemsProcessed(labels + leftOut);
    state.counters["labels"] = benchmark::Counter(static_cast<double>(labels), benchmark::Counter::kIsRate);
    state.counters["leftOut"] = benchmark::Counter(static_cast<double>(leftOut), benchmark::Counter::kAvgIterations);
}

BENCHMARK(MakeLabels)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
