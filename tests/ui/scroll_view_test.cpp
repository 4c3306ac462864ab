// The preview scroll view: which commands it passes on to its form, when the zoom
// commands are enabled, and how its scroll range follows the label.

#include "ui/SubScrollView.h"

#include "ui/Commands.h"

#include "label/LabelGeometry.h"
#include "settings/AppSettings.h"
#include "support/QtTestApplication.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives a CSubScrollView directly, with RecordingHost taking the place of the form behind it.
// Commands travel from the view into the host's list and label fields come back from the host, so
// both directions of that link are tested without a main window. The scrolling tests put texts
// straight into the view, call RecalcLabelLayout and then grab the view before they read the
// scroll bar, in that order. The last test goes on to judge the painted pixels.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

struct RecordingHost final : CPreviewHost
{
    RecordingHost() = default;
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;
    virtual ~RecordingHost() = default;
    bool OnCommand(int command) override
    {
        received.push_back(command);
        // Accepts every command, so a false from the view's OnCommand means that the view itself
        // held the command back.
        return true;
    }
    const ShootingInfo& LabelFields() const override { return fields; }

    std::vector<int> received;
    ShootingInfo fields;
};

AppSettings PreviewSettings()
{
    AppSettings settings;
    settings.zoomFactor = 1.0f;
    settings.unitMm = 1;
    settings.fontWeight = 400;
    settings.fontFaceName = QStringLiteral("ＭＳ ゴシック");
    return settings;
}

TEST(SubScrollView, passesOnlyTheFileViewSettingsAndHelpCommandsToItsForm)
{
    AppSettings settings = PreviewSettings();
    CSubScrollView view(settings);
    RecordingHost host;
    EXPECT_FALSE(view.OnCommand(kCmdOpen)) << "without a form nothing can be forwarded";
    view.SetFormView(&host);
    const struct
    {
        int command;
        bool forwarded;
    } cases[] = {
        {kCmdOpen, true},        {kCmdPrint, true}, {kCmdExit, true},  {kCmdZoomIn, true}, {kCmdZoomOut, true},
        {kCmdPreferences, true}, {kCmdHelp, true},  {kCmdUndo, false}, {kCmdPaste, false}, {kCmdDeleteLensName, false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so that the list compared below holds this command's traffic
        // alone.
        host.received.clear();
        EXPECT_EQ(view.OnCommand(c.command), c.forwarded) << c.command;
        // Comparing the whole list also catches a command forwarded twice, or one forwarded
        // although the view returned false.
        EXPECT_EQ(host.received, c.forwarded ? std::vector<int>{c.command} : std::vector<int>{}) << c.command;
    }
}

TEST(SubScrollView, zoomCommandsAreEnabledByExactFactor)
{
    const struct
    {
        float factor;
        bool in;
        bool out;
    } cases[] = {
        {1.0f, true, false}, {1.2f, true, true}, {1.4f, false, true}, {1.3f, true, false}, {1.4000001f, true, false},
    };
    // Factors are matched exactly, not by range: 1.3f gets the same answers as 1.0f. So does
    // 1.4000001f, which is a different float from 1.4f; a test such as factor < 1.4f would pass
    // the other four rows for zooming in and fail that one.
    for (const auto& c : cases) {
        EXPECT_EQ(CSubScrollView::IsZoomInEnabled(c.factor), c.in) << c.factor;
        EXPECT_EQ(CSubScrollView::IsZoomOutEnabled(c.factor), c.out) << c.factor;
    }
}

TEST(SubScrollView, photoTakesTheOrientationOfTheFormsFields)
{
    AppSettings settings = PreviewSettings();
    CSubScrollView view(settings);
    view.thumbnail.thumbnailWidth = 40;
    view.thumbnail.thumbnailHeight = 30;
    EXPECT_EQ(view.Photo().orientationKnown, 0);
    RecordingHost host;
    host.fields.orientationKnown = 1;
    host.fields.orientation = 6;
    view.SetFormView(&host);
    // The size comes from the view's own thumbnail and stays 40 by 30, not swapped, even with
    // orientation 6; only the orientation comes from the host.
    const PhotoShape photo = view.Photo();
    EXPECT_EQ(photo.thumbnailWidth, 40);
    EXPECT_EQ(photo.thumbnailHeight, 30);
    EXPECT_EQ(photo.orientationKnown, 1);
    EXPECT_EQ(photo.orientation, 6);
}

TEST(SubScrollView, scrollsSidewaysOverALongLabelAndNeverUpAndDown)
{
    AppSettings settings = PreviewSettings();
    CSubScrollView view(settings);
    view.resize(500, 160);
    view.show();
    ASSERT_TRUE(view.InitialUpdateDone());
    EXPECT_GT(view.scaling.fitScale, 0.0f);
    // Exact equality is meant here, at the zoom factor of 1.0f from PreviewSettings.
    EXPECT_EQ(view.scaling.previewScale, view.scaling.fitScale);
    EXPECT_GT(view.usableHeight, 0);

    // A short label fits: nothing to scroll.
    view.RecalcLabelLayout(nullptr);
    // Grabbing lays out and paints the view at once, so the values read next are current without
    // running the event loop.
    view.grab();
    const std::int32_t shortWidth = view.scrollWidth;
    EXPECT_GT(shortWidth, LabelGeometry::kPreviewScrollExtra);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);

    view.texts.labelTitle = QString(50, u'W');
    view.texts.infoLines[0] = QString(120, u'M');
    view.RecalcLabelLayout(nullptr);
    view.grab();
    EXPECT_GT(view.scrollWidth, shortWidth);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The maximum was just shown to be above 0, so the bar really leaves the origin and the return
    // to 0 proves something.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    view.ScrollToOriginAndRepaint();
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

// The ruler's last number is whole at the end of the scroll range: scrolled as far right
// as the bar goes, no number touches the view's right edge, at any zoom, in either unit,
// for labels of many lengths.
TEST(SubScrollView, theRulersLastNumberIsNotCutAtTheEndOfTheScrollRange)
{
    QImage printer = DeviceImage(64, 64, 300);
    for (const float zoom : {1.0f, 1.2f, 1.4f}) {
        for (const bool inch : {false, true}) {
            AppSettings settings = PreviewSettings();
            settings.zoomFactor = zoom;
            settings.unitMm = inch ? 0 : 1;
            settings.unitInch = inch ? 1 : 0;
            CSubScrollView view(settings);
            view.resize(500, 160);
            view.show();
            int cut = 0;
            // The 71 lengths move the end of the range to many places along the ruler, where a
            // single length might pass by luck.
            for (int length = 20; length <= 90; ++length) {
                view.texts.infoLines[0] = QString(length, u'8');
                view.RecalcLabelLayout(&printer);
                view.grab();
                QScrollBar* bar = view.horizontalScrollBar();
                bar->setValue(bar->maximum());
                // In this format each pixel reads back opaque, as qRgb builds its colours, so the
                // two can be compared directly.
                const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The numbers' row: above the long ticks, which run to the range's end.
                const double ticksTop = (inch ? 315 * 2.54 : 900) * view.scaling.fitScale;
                // Lengths are in hundredths of a millimetre, 2540 to the inch. With a fitScale of
                // 0.5 at 96 dpi, millimetres give 450 * 96 / 2540 = 17, less one row to stay clear
                // of the ticks: 16 rows are scanned.
                const int numbersBottom = static_cast<int>(ticksTop * view.logicalDpiY() / 2540) - 1;
                // Only the last two columns are read; any pixel there that is not the plain ground
                // colour counts as part of a number touching the edge.
                for (int y = 0; y < numbersBottom; ++y)
                    for (int x = shot.width() - 2; x < shot.width(); ++x)
                        cut += shot.pixel(x, y) != qRgb(82, 82, 82) ? 1 : 0;
            }
            EXPECT_EQ(cut, 0) << "zoom " << zoom << (inch ? " inch" : " mm");
        }
    }
}

} // namespace
