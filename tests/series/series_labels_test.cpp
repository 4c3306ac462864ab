// Labels of a series made from a table: the texts each row asks for or the defaults, the
// photos that cannot be used handed over as such, everything in the table's order.

#include "series/LabelSeries.h"

#include "image/ImageFixtures.h"
#include "label/LensList.h"
#include "loader/PhotoLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Two readable photos of different shape, and two that cannot be used although their names end in
// .jpg: bytes that are no picture, and a folder. The profile's names differ from the defaults that
// the table test passes, so a text taken from the wrong place shows.
struct SeriesFixture : ::testing::Test
{
    TempFolder folder;
    AppSettings settings;

    SeriesFixture()
    {
        WriteFile(folder / "wide.jpg", SolidJpeg(64, 16, {10, 200, 10}, JCS_RGB));
        WriteFile(folder / "tall.jpg", SolidJpeg(16, 48, {10, 10, 200}, JCS_RGB));
        WriteFile(folder / "garbage.jpg", Bytes(300, 0x5A));
        std::filesystem::create_directory(folder / "folder.jpg");
        settings.photographerName = QStringLiteral("Profile Name");
        settings.currentLensName = QStringLiteral("Profile Lens");
        // The expected texts read the lens from the first info line, so the lens has to be
        // switched on.
        settings.showLensModel = 1;
    }

    QString Folder() const { return QString::fromStdString((folder / "").string()); }

    // What the series handed over, one text per label or reject, in order.
    std::vector<std::string> Run(const std::vector<SeriesItem>& items, const SeriesDefaults& defaults, unsigned threads,
                                 std::vector<SeriesLabel>* labels = nullptr)
    {
        // Labels and rejects go into one list, so their order among each other is tested too. It
        // has no lock: the sinks have to be called one at a time, also when several threads make
        // the labels.
        std::vector<std::string> events;
        MakeSeriesLabels(items, settings, defaults, 96,
                         {[&](std::size_t index, SeriesLabel&& label) {
                              events.push_back(
                                  std::to_string(index) + " label " +
                                  std::filesystem::path(label.PhotoPath().toStdString()).filename().string() + " | " +
                                  label.Title().toStdString() + " | " + label.Photographer().toStdString() + " | " +
                                  label.ComposeInfoLines()[0].toStdString());
                              // Moved away after its texts have been read above; the other way
                              // round, the event would be built from an emptied label.
                              if (labels)
                                  labels->push_back(std::move(label));
                              return true;
                          },
                          [&](const SeriesReject& reject) {
                              events.push_back(
                                  std::to_string(reject.index) + " reject " +
                                  std::filesystem::path(reject.photoPath.toStdString()).filename().string() + " line " +
                                  std::to_string(reject.line));
                              return true;
                          }},
                         threads);
        return events;
    }
};

// A blank or empty field takes the default, so the title of two spaces becomes Show. The lens Exif
// leaves the info line empty with these plain pictures, and the line break in the last title is
// kept by the table but dropped by the label.
TEST_F(SeriesFixture, eachRowGetsItsTextsOrTheDefaultsInTableOrder)
{
    const SeriesCsv table = ParseSeriesCsv("photo,title,author,lens\n"
                                           "wide.jpg,Dawn,,\n"
                                           "missing.jpg,Lost,,\n"
                                           "tall.jpg,  ,Bo,Macro 100\n"
                                           "folder.jpg\n"
                                           "garbage.jpg\n"
                                           "wide.jpg,\"Two\nlines\",Cy,Exif\n",
                                           Folder());
    ASSERT_TRUE(table.problems.empty());
    const SeriesDefaults defaults{QStringLiteral("Show"), QStringLiteral("Default Author"), QStringLiteral("Exif")};
    const std::vector<std::string> expected = {
        "0 label wide.jpg | Dawn | Default Author | ",
        "1 reject missing.jpg line 3",
        "2 label tall.jpg | Show | Bo | Macro 100",
        "3 reject folder.jpg line 5",
        "4 reject garbage.jpg line 6",
        "5 label wide.jpg | Twolines | Cy | ",
    };
    // Four threads may finish the photos in a different order, yet must hand over the same list as
    // one.
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        std::vector<SeriesLabel> labels;
        EXPECT_EQ(Run(SeriesItemsFromTable(table), defaults, threads, &labels), expected);
        // Rejects have no entry here, so labels[1] is the tall photo, item 2 of the table.
        ASSERT_EQ(labels.size(), 3u);
        // Each label keeps its own photo: wide ones wider than high, the tall one higher.
        EXPECT_GT(labels[0].Photo().thumbnailWidth, labels[0].Photo().thumbnailHeight);
        EXPECT_LT(labels[1].Photo().thumbnailWidth, labels[1].Photo().thumbnailHeight);
        // Four bytes a pixel and no padding between rows.
        EXPECT_EQ(labels[1].Thumbnail().bits.size(),
                  static_cast<std::size_t>(labels[1].Photo().thumbnailWidth * labels[1].Photo().thumbnailHeight * 4));
    }
}

// The same photo given twice makes two labels. Without a table the title stays empty, and author
// and lens come from the profile.
TEST_F(SeriesFixture, photosByThemselvesTakeTheSingleLabelDefaults)
{
    const QString wide = QString::fromStdString((folder / "wide.jpg").string());
    const std::vector<std::string> events = Run(SeriesItemsFromPhotos({wide, wide}), SingleLabelDefaults(settings), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"0 label wide.jpg |  | Profile Name | Profile Lens",
                                                "1 label wide.jpg |  | Profile Name | Profile Lens"}));
}

TEST_F(SeriesFixture, theTitleAndThePhotographerAreEachCutAtTheirOwnFieldsLength)
{
    const QString wide = QString::fromStdString((folder / "wide.jpg").string());
    // Each text runs over its own limit and is compared with that limit, and the letters differ,
    // so mixing up the two fields would show.
    const QString title(kMaxTitleLength + 7, u'T');
    const QString author(kMaxPhotographerLength + 9, u'A');
    std::vector<SeriesLabel> labels;
    Run({SeriesItem{wide, title, author, {}, 0}}, SeriesDefaults{}, 1, &labels);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].Title(), title.left(kMaxTitleLength));
    EXPECT_EQ(labels[0].Photographer(), author.left(kMaxPhotographerLength));
}

TEST_F(SeriesFixture, lensNamesAreCleanedAsTheLensBoxDoes)
{
    EXPECT_EQ(ChosenLensName(QStringLiteral("  ")), QStringLiteral("Exif"));
    // The tab is removed, not turned into a space.
    EXPECT_EQ(ChosenLensName(QStringLiteral("Ma\tcro")), QStringLiteral("Macro"));
    EXPECT_EQ(ChosenLensName(QString(80, u'L')).size(), kMaxLensNameLength);
}

TEST_F(SeriesFixture, aSinkThatStopsEndsTheSeries)
{
    const QString wide = QString::fromStdString((folder / "wide.jpg").string());
    // The third call answers false, so nine of the twelve photos are left. With four threads some
    // of them may already be under way, and still none may be delivered.
    int delivered = 0;
    MakeSeriesLabels(SeriesItemsFromPhotos(QStringList(12, wide)), settings, SingleLabelDefaults(settings), 96,
                     {[&](std::size_t, SeriesLabel&&) { return ++delivered < 3; },
                      [&](const SeriesReject&) { return true; }},
                     4);
    EXPECT_EQ(delivered, 3);
}

} // namespace
