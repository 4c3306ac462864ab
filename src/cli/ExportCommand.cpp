#include "cli/ExportCommand.h"

#include "settings/AppSettings.h"
#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "loader/PhotoLoader.h"
#include "settings/SettingsStore.h"
#include "draw/DarkPalette.h"
#include "draw/LabelPreview.h"
#include "draw/LabelLayout.h"
#include "draw/LabelPrinting.h"
#include "draw/DeviceCanvas.h"
#include "ui/DialogUnits.h"
#include "draw/PrinterPage.h"
#include "res/StringTable.h"
#include "shootinginfo/InfoComposer.h"
#include "text/TextRules.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <functional>

namespace {

// The command line has no screen to ask; the window's preview is laid out at this.
constexpr int kExportPixelsPerInch = 96;
// The preview sits over static 1002 of the main form: 7,7 and 348 × 79 dialog units of
// the form's 9-point font.
const QRect kPreviewDialogUnits(7, 7, 348, 79);
constexpr int kDialogFontPoints = 9;
// The label is 18 mm high, which is the tape's width on the label printer.
constexpr int kTapeWidthTenthsOfMm = 180;
// What a horizontal scroll bar takes where no style can say.
constexpr int kFallbackScrollBarPixels = 17;

enum class ExportKind { Png, Pdf };

struct ExportRequest
{
    QString outputPath;
    QString photoPath;
    ExportKind kind = ExportKind::Png;
};

bool ParseZoom(const QString& text, float& zoom)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok || std::find(kZoomSteps.begin(), kZoomSteps.end(), value) == kZoomSteps.end())
        return false;
    zoom = value;
    return true;
}

QImage PreviewImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kExportPixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The preview window's client size at the export resolution.
QSize PreviewClientSize(QPaintDevice& device)
{
    LogFont dialogFont;
    dialogFont.height = -MulDiv(kDialogFontPoints, kExportPixelsPerInch, 72);
    dialogFont.faceName = kDialogFace.toString();
    const std::optional<QFont> font = RealizeFont(dialogFont, device, DeviceMapping::For(device, MapMode::Text));
    const DialogBaseUnits base = font ? MeasureDialogBaseUnits(*font, device) : DialogBaseUnits{7, 15};
    return DialogUnitsToPixels(kPreviewDialogUnits, base).size();
}

int ScrollBarPixels()
{
    if (const auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return kFallbackScrollBarPixels;
}

// Writes through `write` into a new file beside `target` and renames it over `target`
// only when the writing succeeded, so a failed export leaves nothing half-written.
bool WriteThenRename(const QString& target, const std::function<bool(const QString&)>& write, QTextStream& err)
{
    const QFileInfo info(target);
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(true);
    if (!temporary.open()) {
        err << "quillet: cannot write " << target << ": " << temporary.errorString() << Qt::endl;
        return false;
    }
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    if (!write(temporaryPath) || QFileInfo(temporaryPath).size() == 0) {
        err << "quillet: cannot write " << target << Qt::endl;
        return false;
    }
    // A temporary file is private to its owner; the export gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(temporaryPath).constData(), 0666 & ~mask);
    // POSIX rename replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(target).constData()) != 0) {
        err << "quillet: cannot write " << target << Qt::endl;
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

} // namespace

int RunExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    CommandLineOptions options;
    const QStringList valueOptions{QStringLiteral("title"), QStringLiteral("author"), QStringLiteral("lens"),
                                   QStringLiteral("zoom")};
    if (!ParseCommandLineOptions(arguments, valueOptions, 2, options, err))
        return kExitUsage;

    ExportRequest request{options.positional[0], options.positional[1]};
    const QString suffix = QFileInfo(request.outputPath).suffix().toLower();
    if (suffix == u"png") {
        request.kind = ExportKind::Png;
    } else if (suffix == u"pdf") {
        request.kind = ExportKind::Pdf;
    } else {
        err << "quillet: the output must end in .png or .pdf" << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    AppSettings settings;
    LoadSettings(settings, ResolveProfilePath(options.settingsPath));
    if (options.values.contains(QStringLiteral("zoom")) &&
        !ParseZoom(options.values.value(QStringLiteral("zoom")), settings.zoomFactor)) {
        err << "quillet: --zoom takes 1.0, 1.2 or 1.4" << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }
    if (options.values.contains(QStringLiteral("lens"))) {
        // As the lens box commits a name: no control characters, at most 60 characters;
        // a blank name keeps the photo's own lens.
        const QString lens = StripControlChars(options.values.value(QStringLiteral("lens"))).left(kMaxLensNameLength);
        settings.currentLensName = IsBlankText(lens) ? QStringLiteral("Exif") : lens;
    }

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "quillet: --export needs the GUI application" << Qt::endl;
        return kExitUnusable;
    }

    const PhotoLoadOutcome outcome = RunPhotoLoad(request.photoPath, kExportPixelsPerInch);
    const LoadVerdict verdict = JudgeLoadResult(outcome.loadResult);
    if (verdict == LoadVerdict::Unusable) {
        err << LoadResString(Ids::kUnusableFile) << Qt::endl;
        return kExitUnusable;
    }
    if (verdict == LoadVerdict::OutOfMemoryThenRefresh)
        err << LoadResString(Ids::kOutOfMemory) << Qt::endl;

    LabelTexts texts;
    texts.infoLines = ComposeInfoLines(outcome.shootingInfo, settings, request.photoPath);
    texts.labelTitle = StripControlChars(options.values.value(QStringLiteral("title"))).left(kMaxPhotographerLength);
    texts.labelAuthor = options.values.contains(QStringLiteral("author"))
                            ? StripControlChars(options.values.value(QStringLiteral("author"))).left(kMaxPhotographerLength)
                            : settings.photographerName;
    const PhotoThumbnail& thumbnail = outcome.thumbnail;
    const PhotoShape photo{thumbnail.thumbnailWidth, thumbnail.thumbnailHeight, outcome.shootingInfo.orientationKnown,
                           outcome.shootingInfo.orientation};

    JsonObjectText report;
    report.Add(QStringLiteral("output"), request.outputPath)
        .Add(QStringLiteral("thumbnailWidth"), static_cast<std::int64_t>(thumbnail.thumbnailWidth))
        .Add(QStringLiteral("thumbnailHeight"), static_cast<std::int64_t>(thumbnail.thumbnailHeight))
        .Add(QStringLiteral("orientation"),
             static_cast<std::int64_t>(photo.orientationKnown == 1 ? photo.orientation : 0));
    bool written = false;
    if (request.kind == ExportKind::Png) {
        QImage measuring = PreviewImage(1, 1);
        const QSize client = PreviewClientSize(measuring);
        SetUpPreviewScales(settings, client.height(), ScrollBarPixels(), false, kExportPixelsPerInch);
        LabelLayoutState layout;
        RecalcLabelLayout(layout, texts, photo, settings, measuring);
        const std::int32_t labelLength =
            LabelLength(layout.photoWidth, ScaledLength(settings.previewScale, LabelGeometry::kGap), layout.screenMetrics);
        const QRect clientRect(QPoint(0, 0), client);
        QImage image = PreviewImage(PreviewPaintWidth(measuring, clientRect, labelLength), client.height());
        {
            QPainter painter(&image);
            PaintLabelPreview(painter, image, clientRect, QPoint(0, 0), settings, {texts, layout, thumbnail, photo});
        }
        written = WriteThenRename(request.outputPath,
                                  [&](const QString& path) { return image.save(path, "PNG"); }, err);
        report.Add(QStringLiteral("width"), static_cast<std::int64_t>(image.width()))
            .Add(QStringLiteral("height"), static_cast<std::int64_t>(image.height()))
            .Add(QStringLiteral("clientWidth"), static_cast<std::int64_t>(client.width()))
            .Add(QStringLiteral("fitScale"), QString::number(static_cast<double>(settings.fitScale), 'g', 9))
            .Add(QStringLiteral("previewScale"), QString::number(static_cast<double>(settings.previewScale), 'g', 9))
            .Add(QStringLiteral("labelLength"), static_cast<std::int64_t>(labelLength))
            .Add(QStringLiteral("rulerScale"), QString::number(static_cast<double>(layout.rulerScale), 'g', 9));
    } else {
        std::int32_t labelLength = 0;
        written = WriteThenRename(
            request.outputPath,
            [&](const QString& path) {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
                SetPaperWidth(printer, kTapeWidthTenthsOfMm);
                SetLandscape(printer);
                LabelPrintJob job;
                const PrintOutcome printed = PrintLabel(printer, {texts, thumbnail, photo}, settings,
                                                        PrintJobName(request.photoPath, texts.labelTitle), job);
                labelLength = job.labelLength;
                return printed.printed;
            },
            err);
        report.Add(QStringLiteral("labelLength"), static_cast<std::int64_t>(labelLength));
    }
    if (!written)
        return kExitUnusable;
    out << report.Text() << Qt::endl;
    return kExitOk;
}
