/*
 * Turns a table or a list of photo paths into series items, and the items into labels. Both
 * sources fill the same SeriesSource, whose defaults stand in for what an item leaves blank.
 * MakeSeriesLabels then hands the photo paths to the batch loader, and each outcome that comes
 * back is joined to its item by index and passed to the sink, either as a finished label or as a
 * rejection.
 */
#include "series/LabelSeries.h"

#include "loader/PhotoBatchLoader.h"
#include "loader/PhotoLoader.h"
#include "shootinginfo/InfoComposer.h"
#include "text/TextRules.h"

namespace {

// A cell of the table, or an argument, that holds some text: an empty one (or one of
// control characters only) takes the default.
bool Given(const QString& text)
{
    return !StripControlChars(text).isEmpty();
}

// The label of `item` before its photo: the shown items of `settings`, the item's texts
// and lens committed as the window commits typed ones over the defaults.
Label ItemLabel(const SeriesItem& item, const AppSettings& settings, const SeriesDefaults& defaults)
{
    // The defaults go in first, so an item's title or author replaces them only when it holds some
    // text; a blank cell leaves the default standing.
    Label label = Label::FromSettings(settings);
    label.CommitTitle(defaults.title);
    label.CommitPhotographer(defaults.author);
    if (Given(item.title))
        label.CommitTitle(item.title);
    if (Given(item.author))
        label.CommitPhotographer(item.author);
    label.ChooseLens(item.lens.isEmpty() ? defaults.lens : item.lens);
    return label;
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
    // Resetting the whole source first means a failed read leaves the path and defaults but no
    // items or problems from an earlier table.
    source = {tablePath, {}, SingleLabelDefaults(settings), {}};
    // Rows without a lens take kExifLens here, not the lens currently chosen in the settings.
    source.defaults.lens = kExifLens;
    SeriesCsv table;
    if (const int error = ReadSeriesCsvFile(tablePath, table); error != 0)
        return error;
    source.items = SeriesItemsFromTable(table);
    source.problems = std::move(table.problems);
    return 0;
}

// An unknown or repeated column is the only fault that costs no row; every other kind counts as
// leaving one out.
bool LeavesRowOut(const SeriesCsvProblem& problem)
{
    return problem.fault != SeriesCsvFault::UnknownColumn && problem.fault != SeriesCsvFault::RepeatedColumn;
}

// A table's file name wins even if it has one row. Otherwise photos a.jpg, b.jpg and c.jpg give
// "a.jpg … c.jpg".
QString SeriesPrintJobName(const SeriesSource& series)
{
    if (!series.tablePath.isEmpty())
        return FileNameOf(series.tablePath);
    if (series.items.size() == 1) {
        const SeriesItem& item = series.items.front();
        return PrintJobName(item.photoPath, item.title.isEmpty() ? series.defaults.title : item.title);
    }
    if (series.items.empty())
        return LoadResString(Ids::kAppTitle);
    return FileNameOf(series.items.front().photoPath) + QStringLiteral(" … ") +
           FileNameOf(series.items.back().photoPath);
}

void MakeSeriesLabels(const std::vector<SeriesItem>& items, const AppSettings& settings, const SeriesDefaults& defaults,
                      int pixelsPerInch, const SeriesSink& sink, unsigned threads)
{
    // Paths keep the order of the items, so the loader's index also finds the item.
    QStringList paths;
    paths.reserve(static_cast<qsizetype>(items.size()));
    for (const SeriesItem& item : items)
        paths.append(item.photoPath);

    LoadPhotoBatch(
        paths, pixelsPerInch,
        [&](std::size_t index, PhotoLoadOutcome&& outcome) {
            const SeriesItem& item = items[index];
            // Copied out before the outcome is moved into TakePhoto, because a rejection still has
            // to report it.
            const int loadResult = outcome.loadResult;
            Label label = ItemLabel(item, settings, defaults);
            if (label.TakePhoto(item.photoPath, std::move(outcome)) == LoadVerdict::Unusable)
                return sink.reject({index, item.photoPath, item.line, loadResult});
            return sink.label(index, std::move(label));
        },
        threads);
}
