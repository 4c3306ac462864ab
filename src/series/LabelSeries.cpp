#include "series/LabelSeries.h"

#include "loader/PhotoBatchLoader.h"
#include "loader/PhotoLoader.h"
#include "shootinginfo/InfoComposer.h"
#include "text/TextRules.h"

namespace {

// A title or photographer's name as the form commits it: no control characters, at most
// `maxLength` characters, as its field takes; a blank one, as the form refuses it, takes the
// default.
QString LabelText(const QString& given, const QString& fallback, int maxLength)
{
    const QString cleaned = StripControlChars(given);
    return (IsBlankText(cleaned) ? StripControlChars(fallback) : cleaned).left(maxLength);
}

} // namespace

std::vector<SeriesItem> SeriesItemsFromTable(const SeriesCsv& table)
{
    std::vector<SeriesItem> items;
    items.reserve(table.rows.size());
    for (const SeriesCsvRow& row : table.rows)
        items.push_back({row.photo, row.title, row.author, row.lens, row.line});
    return items;
}

std::vector<SeriesItem> SeriesItemsFromPhotos(const QStringList& photos)
{
    std::vector<SeriesItem> items;
    items.reserve(static_cast<std::size_t>(photos.size()));
    for (const QString& photo : photos)
        items.push_back({photo, {}, {}, {}, 0});
    return items;
}

SeriesDefaults SingleLabelDefaults(const AppSettings& settings)
{
    return {QString(), settings.photographerName, settings.currentLensName};
}

SeriesSource SeriesFromPhotos(const QStringList& photos, const AppSettings& settings)
{
    return {QString(), SeriesItemsFromPhotos(photos), SingleLabelDefaults(settings), {}};
}

int SeriesFromTable(const QString& tablePath, const AppSettings& settings, SeriesSource& source)
{
    source = {tablePath, {}, SingleLabelDefaults(settings), {}};
    source.defaults.lens = kExifLens;
    SeriesCsv table;
    if (const int error = ReadSeriesCsvFile(tablePath, table); error != 0)
        return error;
    source.items = SeriesItemsFromTable(table);
    source.problems = std::move(table.problems);
    return 0;
}

bool LeavesRowOut(const SeriesCsvProblem& problem)
{
    return problem.fault != SeriesCsvFault::UnknownColumn && problem.fault != SeriesCsvFault::RepeatedColumn;
}

QString SeriesLensName(const QString& name)
{
    const QString lens = StripControlChars(name).left(kMaxLensNameLength);
    return IsBlankText(lens) ? kExifLens : lens;
}

void MakeSeriesLabels(const std::vector<SeriesItem>& items, const AppSettings& settings, const SeriesDefaults& defaults,
                      int pixelsPerInch, const SeriesSink& sink, unsigned threads)
{
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(items.size()));
    for (const SeriesItem& item : items)
        paths.append(item.photoPath);

    // The composer takes the lens from the settings; each label gets its own.
    AppSettings labelSettings = settings;
    LoadPhotoBatch(
        paths, pixelsPerInch,
        [&](std::size_t index, PhotoLoadOutcome&& outcome) {
            const SeriesItem& item = items[index];
            const LoadVerdict verdict = JudgeLoadResult(outcome.loadResult);
            if (verdict == LoadVerdict::Unusable)
                return sink.reject({index, item.photoPath, item.line, outcome.loadResult});

            SeriesLabel label;
            label.photoPath = item.photoPath;
            label.outOfMemory = verdict == LoadVerdict::OutOfMemoryThenRefresh;
            labelSettings.currentLensName = SeriesLensName(item.lens.isEmpty() ? defaults.lens : item.lens);
            label.texts.infoLines = ComposeInfoLines(outcome.shootingInfo, labelSettings, item.photoPath);
            label.texts.labelTitle = LabelText(item.title, defaults.title, kMaxTitleLength);
            label.texts.labelAuthor = LabelText(item.author, defaults.author, kMaxPhotographerLength);
            label.thumbnail = std::move(outcome.thumbnail);
            label.photo = {label.thumbnail.thumbnailWidth, label.thumbnail.thumbnailHeight,
                           outcome.shootingInfo.orientationKnown, outcome.shootingInfo.orientation};
            return sink.label(index, std::move(label));
        },
        threads);
}
