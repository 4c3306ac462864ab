#include "cli/SeriesJob.h"

#include "draw/LabelPrinting.h"
#include "loader/PhotoLoader.h"
#include "res/StringTable.h"
#include "text/TextRules.h"

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("title");
const QString kAuthor = QStringLiteral("author");
const QString kLens = QStringLiteral("lens");
const QString kZoom = QStringLiteral("zoom");
const QString kSeries = QStringLiteral("series");

bool ParseZoom(const QString& text, float& zoom)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || std::find(kZoomSteps.begin(), kZoomSteps.end(), value) == kZoomSteps.end())
        return false;
    zoom = value;
    return true;
}

QString FileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

const char* FaultText(SeriesCsvFault fault)
{
    switch (fault) {
    case SeriesCsvFault::UnknownColumn: return "unknown column, ignored";
    case SeriesCsvFault::RepeatedColumn: return "column given twice, the second ignored";
    case SeriesCsvFault::NoPhotoColumn: return "no \"photo\" column in the header";
    case SeriesCsvFault::TooManyFields: return "more fields than the header has columns";
    case SeriesCsvFault::NoPhoto: return "no photo named";
    case SeriesCsvFault::UnclosedQuote: return "a quoted field is never closed";
    case SeriesCsvFault::TextAfterQuote: return "text after a closing quote";
    case SeriesCsvFault::NotUtf8: return "not UTF-8 text";
    }
    return "unreadable row";
}

} // namespace

QStringList SeriesJobOptions()
{
    return {kTitle, kAuthor, kLens, kZoom, kSeries};
}

int PrepareSeriesJob(const CommandLineOptions& options, const QStringList& photos, SeriesJob& job, QTextStream& err)
{
    job = {};
    job.tablePath = options.values.value(kSeries);
    const bool fromTable = options.values.contains(kSeries);
    if (fromTable == !photos.isEmpty()) {
        err << "quillet: name the photos or --series LABELS.csv, not both" << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    job.settings = LoadCommandLineSettings(options, err);
    if (options.values.contains(kZoom) && !ParseZoom(options.values.value(kZoom), job.settings.zoomFactor)) {
        err << "quillet: --zoom takes 1.0, 1.2 or 1.4" << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    // A photo named by itself is labelled as the window would label it; a table's row
    // without a lens takes the photo's own, unless --lens names one for all.
    job.defaults = SingleLabelDefaults(job.settings);
    if (fromTable)
        job.defaults.lens = QStringLiteral("Exif");
    if (options.values.contains(kLens))
        job.defaults.lens = SeriesLensName(options.values.value(kLens));
    job.settings.currentLensName = job.defaults.lens;
    if (options.values.contains(kTitle))
        job.defaults.title = options.values.value(kTitle);
    if (options.values.contains(kAuthor))
        job.defaults.author = options.values.value(kAuthor);

    if (!fromTable) {
        job.items = SeriesItemsFromPhotos(photos);
        return kExitOk;
    }
    SeriesCsv table;
    if (const int error = ReadSeriesCsvFile(job.tablePath, table); error != 0) {
        err << "quillet: " << job.tablePath << ": " << FileErrorText(error) << Qt::endl;
        return kExitUnusable;
    }
    for (const SeriesCsvProblem& problem : table.problems) {
        err << "quillet: " << job.tablePath << ':' << problem.line << ": " << FaultText(problem.fault);
        if (!problem.detail.isEmpty())
            err << " (" << problem.detail << ')';
        err << Qt::endl;
        // A column left aside costs no label; every other problem does.
        if (problem.fault != SeriesCsvFault::UnknownColumn && problem.fault != SeriesCsvFault::RepeatedColumn)
            job.rowsLeftOut = true;
    }
    job.items = SeriesItemsFromTable(table);
    return kExitOk;
}

QString SeriesJobName(const SeriesJob& job)
{
    if (!job.tablePath.isEmpty())
        return FileName(job.tablePath);
    if (job.items.empty())
        return LoadResString(Ids::kAppTitle);
    if (job.items.size() == 1) {
        const SeriesItem& item = job.items.front();
        return PrintJobName(item.photoPath, item.title.isEmpty() ? job.defaults.title : item.title);
    }
    return FileName(job.items.front().photoPath) + QStringLiteral(" … ") + FileName(job.items.back().photoPath);
}

SeriesRunResult RunSeriesJob(const SeriesJob& job, int pixelsPerInch,
                             const std::function<bool(std::size_t index, const SeriesLabel& label)>& draw,
                             bool progress, QTextStream& err)
{
    SeriesRunResult result;
    const std::size_t count = job.items.size();
    const auto showProgress = [&](std::size_t index) {
        if (progress)
            err << '[' << index + 1 << '/' << count << "] " << FileName(job.items[index].photoPath) << Qt::endl;
    };
    MakeSeriesLabels(job.items, job.settings, job.defaults, pixelsPerInch,
                     {[&](std::size_t index, SeriesLabel&& label) {
                          showProgress(index);
                          if (label.outOfMemory)
                              err << "quillet: " << label.photoPath << ": " << LoadResString(Ids::kOutOfMemory)
                                  << Qt::endl;
                          if (!draw(index, label)) {
                              result.drawFailed = true;
                              return false;
                          }
                          ++result.drawn;
                          return true;
                      },
                      [&](const SeriesReject& reject) {
                          showProgress(reject.index);
                          err << "quillet: ";
                          if (reject.line > 0)
                              err << job.tablePath << ':' << reject.line << ": ";
                          err << reject.photoPath << ": " << UnusablePhotoReason(reject.photoPath)
                              << Qt::endl;
                          ++result.leftOut;
                          return true;
                      }});
    return result;
}

int SeriesExitStatus(const SeriesJob& job, const SeriesRunResult& result)
{
    return result.drawFailed || result.leftOut > 0 || job.rowsLeftOut ? kExitUnusable : kExitOk;
}
