// The label value without any widget: the commit of typed text, the lens list's rules,
// and what a finished load does to the label.

#include "label/Label.h"
#include "label/LensList.h"

#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Exercises the label's stored values, from the clean-up of typed text to a whole label that takes
// finished loads. The table tests feed text to CommitUserText or LensList::Commit and compare both
// the verdict and the state left behind. Registered builds the saved lens slots for the list
// tests, and Outcome builds load results by hand, so no photo is read. The last test is one
// sequence: each TakePhoto starts from what the one before left, so its steps cannot be reordered.
TEST(CommitUserText, cleansRefusesBlanksAndCutsAtTheLimit)
{
    const struct
    {
        QString before;
        QString typed;
        TextCommit commit;
        QString after;
    } cases[] = {
        {QStringLiteral("Old"), QStringLiteral("Old"), TextCommit::Unchanged, QStringLiteral("Old")},
        {QStringLiteral("Old"), QStringLiteral("New"), TextCommit::Committed, QStringLiteral("New")},
        {QStringLiteral("Old"), QStringLiteral("Ne\tw\r\n"), TextCommit::Committed, QStringLiteral("New")},
        {QStringLiteral("Old"), QString(), TextCommit::Committed, QString()},
        {QStringLiteral("Old"), QStringLiteral("\t\n"), TextCommit::Committed, QString()},
        {QStringLiteral("Old"), QStringLiteral("  "), TextCommit::Refused, QStringLiteral("Old")},
        {QStringLiteral("Old"), QStringLiteral(" \t\u3000"), TextCommit::Refused, QStringLiteral("Old")},
        // U+007F is no control character of the rule: it stays.
        {QString(), QStringLiteral("a\u007Fb"), TextCommit::Committed, QStringLiteral("a\u007Fb")},
        {QString(), QString(12, u'x'), TextCommit::Committed, QString(10, u'x')},
    };
    for (const auto& c : cases) {
        QString text = c.before;
        EXPECT_EQ(CommitUserText(text, c.typed, 10), c.commit) << c.typed.toStdString();
        EXPECT_EQ(text, c.after) << c.typed.toStdString();
    }
}

TEST(LabelTexts, titleAndPhotographerKeepTheirOwnLimits)
{
    Label label;
    // Text over the limit is cut, not refused: five characters too many still give Committed.
    EXPECT_EQ(label.CommitTitle(QString(kMaxTitleLength + 5, u'T')), TextCommit::Committed);
    EXPECT_EQ(label.CommitPhotographer(QString(kMaxPhotographerLength + 5, u'P')), TextCommit::Committed);
    EXPECT_EQ(label.Title().size(), kMaxTitleLength);
    EXPECT_EQ(label.Photographer().size(), kMaxPhotographerLength);
    const LabelTexts texts = label.Texts();
    EXPECT_EQ(texts.labelTitle, label.Title());
    EXPECT_EQ(texts.labelAuthor, label.Photographer());
}

// Slot 0 holds Exif and the lenses follow from slot 1, so count must stay below kLensSlotCount or
// the write runs past the array.
std::array<QString, kLensSlotCount> Registered(int count)
{
    std::array<QString, kLensSlotCount> saved{kExifLens};
    for (int i = 1; i <= count; ++i)
        saved[static_cast<std::size_t>(i)] = QStringLiteral("Lens %1").arg(i);
    return saved;
}

TEST(LensList, typedNamesChooseAddOrAreRefusedWhenTheListIsFull)
{
    using Choice = LensList::Choice;
    const struct
    {
        int registered;
        QString typed;
        Choice choice;
        // Counts the Exif entry too: two registered lenses give 3, and a newly added one makes it
        // 4.
        int countAfter;
    } cases[] = {
        {2, QStringLiteral("Lens 2"), {2, false, std::nullopt}, 3},
        {2, QStringLiteral("lens 2"), {2, false, std::nullopt}, 3},     // letter case does not count
        {2, QStringLiteral("Le\tns 1"), {1, false, std::nullopt}, 3},   // control characters go first
        {2, QStringLiteral("EXIF"), {0, false, std::nullopt}, 3},
        {2, QStringLiteral("   "), {0, false, std::nullopt}, 3},        // blank: the photo's own lens
        {2, QString(), {0, false, std::nullopt}, 3},
        {2, QStringLiteral("Macro"), {3, true, std::nullopt}, 4},
        {17, QStringLiteral("Lens 18"), {18, true, std::nullopt}, 19}, // the eighteenth is the last
        {18, QStringLiteral("Lens 19"), {0, false, Ids::kTooManyLenses}, 19},
        {18, QStringLiteral("LENS 7"), {7, false, std::nullopt}, 19},  // a known one is still chosen
    };
    for (const auto& c : cases) {
        // A fresh list for each row, because Commit may add to it.
        LensList list(Registered(c.registered));
        EXPECT_EQ(list.Commit(c.typed), c.choice) << c.registered << ' ' << c.typed.toStdString();
        EXPECT_EQ(list.Count(), c.countAfter) << c.registered << ' ' << c.typed.toStdString();
    }
}

TEST(LensList, aNewNameIsStoredCleanedAndCutAtSixty)
{
    LensList list;
    // The tab must go before the cut: 71 characters become 70, then kMaxLensNameLength. Cutting
    // first would leave the name one letter short.
    const LensList::Choice choice = list.Commit(QStringLiteral("\t") + QString(70, u'L'));
    // Stops the test here if nothing was added, since the index is used as a subscript next.
    ASSERT_TRUE(choice.added);
    EXPECT_EQ(list.Names()[choice.index], QString(kMaxLensNameLength, u'L'));
    // The stored, cut name is found again in lower case, so no second entry appears.
    EXPECT_EQ(list.Commit(QString(kMaxLensNameLength, u'l')).index, choice.index);
}

TEST(LensList, deletingNeverTouchesExifAndTheSlotsCloseUp)
{
    LensList list(Registered(3));
    const struct
    {
        QString shown;
        bool mayDelete;
    } offers[] = {
        {QStringLiteral("Lens 2"), true}, {QStringLiteral("Exif"), false}, {QStringLiteral("\tExif"), false},
        {QStringLiteral("exif"), true},   {QStringLiteral("  "), false},   {QString(), false},
    };
    for (const auto& offer : offers)
        EXPECT_EQ(LensList::MayDelete(offer.shown), offer.mayDelete) << offer.shown.toStdString();
    EXPECT_EQ(LensList::kDeleteQuestion, Ids::kDeleteLensQuestion);

    // Three lenses fill indices 1 to 3, so 0 is the fixed Exif entry and 4 is the first index past
    // the end; both calls must leave the list alone.
    EXPECT_FALSE(list.Remove(0));
    EXPECT_FALSE(list.Remove(4));
    EXPECT_TRUE(list.Remove(2));
    const auto saved = list.Slots();
    EXPECT_EQ(saved[0], kExifLens);
    EXPECT_EQ(saved[1], QStringLiteral("Lens 1"));
    EXPECT_EQ(saved[2], QStringLiteral("Lens 3"));
    EXPECT_EQ(saved[3], QString());
    EXPECT_EQ(saved[18], QString());
}

TEST(LensList, theSavedSlotsComeBackAsTheyWereWithExifFirst)
{
    // Even slot 0 is empty here, so the Exif entry expected first has to come from the list
    // itself.
    std::array<QString, kLensSlotCount> saved{};
    saved[3] = QStringLiteral("Tele");
    const LensList list(saved);
    // The empty slots 1 and 2 yield no names: Tele moves from slot 3 to index 1.
    EXPECT_EQ(list.Names(), (QStringList{kExifLens, QStringLiteral("Tele")}));
    EXPECT_EQ(ChosenLensName(QStringLiteral("  ")), kExifLens);
    EXPECT_EQ(ChosenLensName(QStringLiteral("Ma\tcro")), QStringLiteral("Macro"));
}

// The orientation also goes into the model name, so a composed line shows which load its fields
// came from. The shooting info is set even when filled is false, which lets a test prove that it
// is then ignored.
PhotoLoadOutcome Outcome(int loadResult, bool filled, std::uint16_t orientation, std::int32_t width)
{
    PhotoLoadOutcome outcome;
    outcome.loadResult = loadResult;
    outcome.metadataResult = loadResult;
    outcome.shootingInfoFilled = filled;
    outcome.shootingInfo.orientationKnown = 1;
    outcome.shootingInfo.orientation = orientation;
    outcome.shootingInfo.modelKnown = 1;
    outcome.shootingInfo.model = QStringLiteral("Model %1").arg(orientation);
    outcome.thumbnail.thumbnailWidth = width;
    outcome.thumbnail.thumbnailHeight = 10;
    return outcome;
}

TEST(LabelPhoto, aRefusedPhotoLeavesTheLabelAndAnUnreadOneKeepsTheFields)
{
    AppSettings settings;
    settings.photographerName = QStringLiteral("Ann");
    settings.currentLensName = QStringLiteral("Macro");
    settings.showModel = 1;
    settings.showLensModel = 1;
    Label label = Label::FromSettings(settings);
    EXPECT_EQ(label.Photographer(), QStringLiteral("Ann"));
    EXPECT_EQ(label.Lens(), QStringLiteral("Macro"));

    EXPECT_EQ(label.TakePhoto(QStringLiteral("/a.jpg"), Outcome(1, true, 6, 40)), LoadVerdict::Refresh);
    EXPECT_EQ(label.Photo(), (PhotoShape{40, 10, 1, 6}));
    EXPECT_EQ(label.ComposeInfoLines()[0], QStringLiteral("Model 6. Macro"));

    // Width 99 and orientation 3 differ from the first photo's values, so anything taken from the
    // refused load would show.
    EXPECT_EQ(label.TakePhoto(QStringLiteral("/bad.jpg"), Outcome(LoadResult::kPhotoTooWide, false, 3, 99)),
              LoadVerdict::Unusable);
    EXPECT_EQ(label.PhotoPath(), QStringLiteral("/a.jpg"));
    EXPECT_EQ(label.Photo(), (PhotoShape{40, 10, 1, 6}));

    // A photo without shooting data: the new thumbnail, the fields of the one before.
    EXPECT_EQ(label.TakePhoto(QStringLiteral("/b.jpg"), Outcome(-302, false, 3, 20)), LoadVerdict::Refresh);
    EXPECT_EQ(label.PhotoPath(), QStringLiteral("/b.jpg"));
    // The width 20 is the new thumbnail's, the orientation 6 still that of /a.jpg.
    EXPECT_EQ(label.Photo(), (PhotoShape{20, 10, 1, 6}));
    EXPECT_FALSE(label.OutOfMemory());

    EXPECT_EQ(label.TakePhoto(QStringLiteral("/c.jpg"), Outcome(LoadResult::kOutOfMemory, true, 3, 0)),
              LoadVerdict::OutOfMemoryThenRefresh);
    EXPECT_TRUE(label.OutOfMemory());
    // Running out of memory does not discard the shooting data: filled is true, so orientation 3
    // replaces 6.
    EXPECT_EQ(label.Fields().orientation, 3);

    label.ChooseLens(QStringLiteral(" "));
    EXPECT_EQ(label.ComposeInfoLines()[0], QStringLiteral("Model 3")) << "Exif: the photo has no lens model";
}

} // namespace
