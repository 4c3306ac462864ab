/*
 * Turns the parsed command line into a list of photos with their default texts, then makes the
 * labels one at a time and lets the caller draw them. PrepareSeriesJob has to return kExitOk
 * before RunSeriesJob gets the job. The run counts what was drawn and left out, and
 * SeriesExitStatus combines those counts with the table problems found during preparation.
 */
#include "cli/SeriesJob.h"

#include "label/LensList.h"
#include "label/PhotoLoadOutcome.h"
#include "loader/PhotoLoader.h"
#include "res/StringTable.h"
#include "series/SeriesProblemText.h"
#include "text/TextRules.h"

#include <algorithm>

namespace {

// Option names without the leading dashes, as they serve as keys in options.values.
const QString kTitle = QStringLiteral("title");
const QString kAuthor = QStringLiteral("author");
const QString kLens = QStringLiteral("lens");
const QString kZoom = QStringLiteral("zoom");
const QString kSeries = QStringLiteral("series");

// The parsed number must equal one of the zoom steps exactly, so a value between two steps is
// refused, not rounded. zoom is left untouched on failure.
bool ParseZoom(const QString& text, float& zoom)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || std::find(kZoomSteps.begin(), kZoomSteps.end(), value) == kZoomSteps.end())
        return false;
    zoom = value;
    return true;
}

// Says on err when a text given for every label is longer than the label takes: it is cut
// as the window's edit field would stop it.
void WarnWhenCut(const QString& option, const QString& text, int maxLength, QTextStream& err)
{
    // Control characters are not counted. This only warns; the text itself is passed on whole.
    if (StripControlChars(text).size() > maxLength)
        err << "quillet: " << LoadResString(Ids::kCliTextTooLong).arg(QStringLiteral("--") + option).arg(maxLength) << Qt::endl;
}

} // namespace

QStringList SeriesJobOptions()
{
    return {kTitle, kAuthor, kLens, kZoom, kSeries};
}

int PrepareSeriesJob(const CommandLineOptions& options, const QStringList& photos, SeriesJob& job, QTextStream& err)
{
    job = {};
    const bool fromTable = options.values.contains(kSeries);
    // True when both sources are given or neither is: --series with photos compares true with
    // true, no --series and no photos compares false with false.
    if (fromTable == !photos.isEmpty()) {
        err << "quillet: " << LoadResString(Ids::kCliPhotosOrSeries) << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    job.settings = LoadCommandLineSettings(options, err);
    // The zoom overrides the loaded settings before the photo list is built, because both ways of
    // building it take these settings.
    if (options.values.contains(kZoom) && !ParseZoom(options.values.value(kZoom), job.settings.zoomFactor)) {
        err << "quillet: " << LoadResString(Ids::kCliZoomValues) << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    if (!fromTable) {
        job.source = SeriesFromPhotos(photos, job.settings);
    } else if (const int error = SeriesFromTable(options.values.value(kSeries), job.settings, job.source); error != 0) {
        err << "quillet: " << job.source.tablePath << ": " << FileErrorText(error) << Qt::endl;
        return kExitUnusable;
    }
    // The options are applied over the defaults that came with the source. Presence decides, not
    // content, so an empty --title still replaces the default title.
    SeriesDefaults& defaults = job.source.defaults;
    if (options.values.contains(kLens))
        defaults.lens = ChosenLensName(options.values.value(kLens));
    if (options.values.contains(kTitle)) {
        defaults.title = options.values.value(kTitle);
        WarnWhenCut(kTitle, defaults.title, kMaxTitleLength, err);
    }
    if (options.values.contains(kAuthor)) {
        defaults.author = options.values.value(kAuthor);
        WarnWhenCut(kAuthor, defaults.author, kMaxPhotographerLength, err);
    }
    // Keeps the lens in the settings the same as the default lens, whether or not --lens was
    // given.
    job.settings.currentLensName = defaults.lens;

    // These problems do not stop the job here; SeriesExitStatus looks at them again after the run.
    for (const SeriesCsvProblem& problem : job.source.problems)
        err << "quillet: " << job.source.tablePath << ": " << SeriesProblemText(problem) << Qt::endl;
    // A table that gives no label (a header alone, or every row left out) is no job.
    if (fromTable && job.source.items.empty()) {
        err << "quillet: " << job.source.tablePath << ": " << LoadResString(Ids::kCliTableEmpty) << Qt::endl;
        return kExitUnusable;
    }
    return kExitOk;
}

SeriesRunResult RunSeriesJob(const SeriesJob& job, int pixelsPerInch,
                             const std::function<LabelDrawn(std::size_t index, const SeriesLabel& label)>& draw,
                             bool progress, QTextStream& err)
{
    SeriesRunResult result;
    const std::vector<SeriesItem>& items = job.source.items;
    const std::size_t count = items.size();
    const auto showProgress = [&](std::size_t index) {
        if (progress)
            err << '[' << index + 1 << '/' << count << "] " << FileNameOf(items[index].photoPath) << Qt::endl;
    };
    // A reject with a line number above 0 is reported with the table's path and that line in front
    // of the photo's path.
    const auto leaveOut = [&](const SeriesReject& reject) {
        err << "quillet: ";
        if (reject.line > 0)
            err << job.source.tablePath << ':' << reject.line << ": ";
        err << reject.photoPath << ": " << UnusablePhotoReason(reject.photoPath, nullptr, reject.loadResult) << Qt::endl;
        ++result.leftOut;
    };
    // The first callback gets each label made, the second each photo that gave none. Returning
    // true goes on to the next item, false ends the run. Progress is shown first in both, so that
    // a message about a photo follows its "[1/12]" line.
    MakeSeriesLabels(items, job.settings, job.source.defaults, pixelsPerInch,
                     {[&](std::size_t index, SeriesLabel&& label) {
                          showProgress(index);
                          if (label.OutOfMemory())
                              err << "quillet: " << label.PhotoPath() << ": " << LoadResString(Ids::kOutOfMemory)
                                  << Qt::endl;
                          switch (draw(index, label)) {
                          case LabelDrawn::Drawn: ++result.drawn; return true;
                          case LabelDrawn::TooLong:
                              // The length is known only once draw has measured the label, so the
                              // reject is built here and takes the same path as an unusable photo,
                              // count and message included.
                              leaveOut({index, label.PhotoPath(), items[index].line, LoadResult::kLabelTooLong});
                              return true;
                          case LabelDrawn::Failed: break;
                          }
                          // Nothing is printed here for a failed drawing; the caller learns of it
                          // from drawFailed. The items after it are in neither count.
                          result.drawFailed = true;
                          return false;
                      },
                      [&](const SeriesReject& reject) {
                          showProgress(reject.index);
                          leaveOut(reject);
                          return true;
                      }});
    return result;
}

int SeriesExitStatus(const SeriesJob& job, const SeriesRunResult& result)
{
    const auto& problems = job.source.problems;
    // Only problems that cost a row its label count. With one row of five left out and the other
    // four drawn, leftOut is 0 but the status is still kExitUnusable.
    const bool rowsLeftOut = std::any_of(problems.begin(), problems.end(), LeavesRowOut);
    return result.drawFailed || result.leftOut > 0 || rowsLeftOut ? kExitUnusable : kExitOk;
}
