#pragma once
// What the command line's label modes share: the photos to make labels of (named one by
// one, or listed in a series table), the texts that every label takes by default, and the
// run over them that reports each photo left out and, on a terminal, the progress.

#include "cli/CommandLine.h"
#include "platform/ScreenDpi.h"
#include "series/LabelSeries.h"
#include "settings/AppSettings.h"

#include <QString>
#include <QTextStream>

#include <cstddef>
#include <functional>
#include <vector>

// The command line has no screen to ask; its photos are loaded and its previews laid out
// at this, so a printed label and an exported one are the same.
inline constexpr int kCommandLinePixelsPerInch = kFallbackDpi;

struct SeriesJob
{
    SeriesSource source;
    AppSettings settings;
};

// The options every label mode takes besides its own.
QStringList SeriesJobOptions();

// Reads the settings, --title, --author, --lens and --zoom, and the photos: those of
// `photos`, or the rows of --series (then `photos` must be empty). Reports a wrong
// invocation and returns kExitUsage, reports a table that cannot be read and returns
// kExitUnusable; kExitOk when `job` is ready. Bad rows of the table are reported by line.
int PrepareSeriesJob(const CommandLineOptions& options, const QStringList& photos, SeriesJob& job, QTextStream& err);

// What became of a label handed to be drawn: drawn; refused, measured longer than a label
// may be (left out like a photo that cannot be used); or it could not be drawn.
enum class LabelDrawn { Drawn, TooLong, Failed };

// Makes the labels of the job in order and hands each to `draw` (Failed ends the run). A
// photo that cannot be used, and a label too long, is reported on err with its path and
// why, and left out. With `progress`, a line "[i/n] name" goes to err per photo.
struct SeriesRunResult
{
    std::size_t drawn = 0;
    std::size_t leftOut = 0;
    bool drawFailed = false;
};
SeriesRunResult RunSeriesJob(const SeriesJob& job, int pixelsPerInch,
                             const std::function<LabelDrawn(std::size_t index, const SeriesLabel& label)>& draw,
                             bool progress, QTextStream& err);

// The exit status of a run: 0 when every photo made its label, 1 otherwise.
int SeriesExitStatus(const SeriesJob& job, const SeriesRunResult& result);
