#pragma once
// A label series: many labels made in one go, each from its own photo and texts and laid
// out like a single label. The photos are read on a few threads; each label keeps only
// what it is drawn from (its texts, the thumbnail and the photo's shape).

#include "label/Label.h"
#include "series/SeriesCsv.h"
#include "settings/AppSettings.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// One label to make: the photo and the texts asked for it (empty: the default).
struct SeriesItem
{
    QString photoPath;
    QString title;
    QString author;
    QString lens;
    int line = 0; // the table's line it came from; 0 for a photo named by itself
};

std::vector<SeriesItem> SeriesItemsFromTable(const SeriesCsv& table);
std::vector<SeriesItem> SeriesItemsFromPhotos(const QStringList& photos);

// What a label takes where its item gives nothing: the title, the photographer and the
// lens name of a single label (kExifLens for the photo's own lens).
struct SeriesDefaults
{
    QString title;
    QString author;
    QString lens = kExifLens;
};
// The defaults of a single label made with `settings`: no title, the photographer's and
// the lens names of the profile.
SeriesDefaults SingleLabelDefaults(const AppSettings& settings);

// What a series is made from: its labels to make and the defaults they take, and for a
// table its path and the problems of its rows.
struct SeriesSource
{
    QString tablePath; // empty for photos named one by one
    std::vector<SeriesItem> items;
    SeriesDefaults defaults;
    std::vector<SeriesCsvProblem> problems;
};

// Photos named one by one, each labelled as the window labels a photo.
SeriesSource SeriesFromPhotos(const QStringList& photos, const AppSettings& settings);
// The rows of the table at `tablePath`; a row without a lens takes the photo's own, the
// lens chosen in the window being that of one photo. Returns 0, or the error number of
// what stopped the table from being read (as ReadSeriesCsvFile).
int SeriesFromTable(const QString& tablePath, const AppSettings& settings, SeriesSource& source);
// True for a problem that costs a label (a bad row), false for a column left aside.
bool LeavesRowOut(const SeriesCsvProblem& problem);

// A label of the series, ready to be laid out and drawn.
using SeriesLabel = Label;

// A photo of the series that cannot be used.
struct SeriesReject
{
    std::size_t index = 0;
    QString photoPath;
    int line = 0;
    int loadResult = 0;
};

// The name of a series' print job: the table's file name; for photos named one by one
// that of the one label, or the first and the last photos' names.
QString SeriesPrintJobName(const SeriesSource& series);

// Takes each label, or each photo left out, in the series' order; false stops the series.
struct SeriesSink
{
    std::function<bool(std::size_t index, SeriesLabel&& label)> label;
    std::function<bool(const SeriesReject& reject)> reject;
};

// Reads the photos of `items` (several at once) and makes their labels with `settings`,
// handing each to `sink` on the calling thread as soon as it and every one before it are
// done. `pixelsPerInch` sizes the thumbnails as the window's screen would.
void MakeSeriesLabels(const std::vector<SeriesItem>& items, const AppSettings& settings, const SeriesDefaults& defaults,
                      int pixelsPerInch, const SeriesSink& sink, unsigned threads = 0);
