// The preferences dialog: what it shows of the settings, what OK writes back and what
// Cancel leaves alone.

#include "ui/Preference.h"

#include "support/QtTestApplication.h"

#include "label/LabelFonts.h"
#include "ui/ColorControls.h"
#include "draw/DeviceCanvas.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Opens the dialog on sample settings, works its controls directly and compares the settings
// before and after OK, Cancel or closing. The flag table and Row() use one index for a setting and
// its control, which lets loops check them pairwise. Modal runs are ended by a timer queued
// beforehand, because DoModal blocks. What depends on installed fonts is worked out at run time,
// and some tests skip when the machine lacks the faces they need.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// The position is the row number in the dialog: the check boxes come first, then mm and inch. The
// order must follow the controls; entry 15, showFileName, for instance, belongs to
// FieldCheckBox(15). Swapping two entries would compare a control with the wrong setting.
constexpr std::int32_t AppSettings::*kFlags[CPreference::kDisplayFlagCount] = {
    &AppSettings::showMake,      &AppSettings::showModel,        &AppSettings::showLensMake,
    &AppSettings::showLensModel, &AppSettings::showFocalLength,  &AppSettings::showFocalLength35,
    &AppSettings::showFNumber,   &AppSettings::showExposureTime, &AppSettings::showIso,
    &AppSettings::showBiasValue, &AppSettings::showExposureMode, &AppSettings::showExposureProgram,
    &AppSettings::showMetering,  &AppSettings::showWhiteBalance, &AppSettings::showDateTime,
    &AppSettings::showFileName,  &AppSettings::unitMm,           &AppSettings::unitInch,
};

// Gives the control for an index into kFlags. Anything above kFieldCount counts as the inch radio,
// so k must stay below kDisplayFlagCount.
CColorButtonBase& Row(CPreference& dialog, int k)
{
    if (k < CPreference::kFieldCount)
        return dialog.FieldCheckBox(k);
    // The cast gives the conditional a common base type, so the result refers to the radio itself.
    return k == CPreference::kFieldCount ? static_cast<CColorButtonBase&>(dialog.MmRadio()) : dialog.InchRadio();
}

AppSettings SampleSettings()
{
    AppSettings settings;
    settings.fontWeight = 400;
    settings.fontItalic = 0;
    // Chosen so that no installed face matches, which lets a test see whether the stored name is
    // overwritten by the face shown.
    settings.fontFaceName = QStringLiteral("No Such Face Anywhere");
    // Switches on fields 0, 3, 6, 9, 12 and 15, giving each group of three both states. The loop
    // leaves both unit flags at 0, so they are set after it.
    for (int k = 0; k < CPreference::kDisplayFlagCount; ++k)
        settings.*kFlags[k] = k % 3 == 0 ? 1 : 0;
    settings.unitMm = 1;
    settings.unitInch = 0;
    return settings;
}

struct StyleCase
{
    std::int32_t weight;
    std::int32_t italic;
    // 0 is regular, 1 italic, 2 bold and 3 bold italic; 0 is also expected when no entry matches.
    int shownIndex;
};

// GoogleTest finds this by argument lookup and uses it to describe the parameter, so it must stay
// in the namespace of StyleCase.
void PrintTo(const StyleCase& c, std::ostream* os)
{
    *os << "weight" << c.weight << "Italic" << c.italic << "ShowsEntry" << c.shownIndex;
}

class PreferenceStyleOnOpen : public ::testing::TestWithParam<StyleCase>
{
};

TEST_P(PreferenceStyleOnOpen, selectsTheMatchingEntry)
{
    AppSettings settings = SampleSettings();
    settings.fontWeight = GetParam().weight;
    settings.fontItalic = GetParam().italic;
    CPreference dialog(settings);
    EXPECT_EQ(dialog.StyleBox().count(), 4);
    EXPECT_EQ(dialog.StyleBox().currentIndex(), GetParam().shownIndex);
}

// Only the exact pairs of weight 400 or 700 with italic 0 or 255 match. An italic of 7 with weight
// 700 shows entry 0, not bold, and 500 is not rounded to a neighbouring weight.
INSTANTIATE_TEST_SUITE_P(Styles, PreferenceStyleOnOpen,
                         ::testing::Values(StyleCase{400, 0, 0}, StyleCase{400, 255, 1}, StyleCase{400, 1, 0},
                                           StyleCase{700, 0, 2}, StyleCase{700, 255, 3}, StyleCase{700, 7, 0},
                                           StyleCase{500, 255, 0}, StyleCase{0, 0, 0}));

TEST(Preference, opensWithTheTextsAndTheFlagsOfTheSettings)
{
    AppSettings settings = SampleSettings();
    settings.showModel = 2; // not a flag value: the box stays as made, unchecked
    settings.showLensMake = 1;
    CPreference dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("環境設定"));
    EXPECT_EQ(dialog.StyleBox().itemText(3), QStringLiteral("太字 斜体"));
    EXPECT_EQ(dialog.FieldCheckBox(0).text(), QStringLiteral("メーカ名"));
    EXPECT_EQ(dialog.FieldCheckBox(15).text(), QStringLiteral("ファイル名"));
    EXPECT_EQ(dialog.MmRadio().text(), QStringLiteral("mm"));
    EXPECT_EQ(dialog.InchRadio().text(), QStringLiteral("inch"));
    for (int k = 0; k < CPreference::kDisplayFlagCount; ++k) {
        const std::int32_t expected = k == 1 ? 0 : settings.*kFlags[k];
        EXPECT_EQ(Row(dialog, k).checkedFlag, expected) << "row " << k;
    }
    // Both boxes of the font row are the same height.
    EXPECT_EQ(dialog.FaceBox().height(), dialog.StyleBox().height());
}

struct OkCase
{
    const char* name;
    int styleIndex;
    std::int32_t weight;
    std::int32_t italic;
    bool chooseInch;
    // Clicks toggle, so a listed field ends as the opposite of its sample value.
    std::vector<int> clickedFields;
};

void PrintTo(const OkCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreferenceOk : public ::testing::TestWithParam<OkCase>
{
};

TEST_P(PreferenceOk, writesTheControlsIntoTheSettingsAndRebuildsProofFonts)
{
    const OkCase& c = GetParam();
    AppSettings settings = SampleSettings();
    // A copy taken before the dialog exists, the reference for both the check before OK and the
    // flipped flags after it.
    const AppSettings before = settings;
    // The preview whose fonts the dialog makes again.
    PreviewScaling preview;
    preview.previewScale = 0.5f;
    CPreference dialog(settings, nullptr, &preview);
    // -1 clears the selection; OK then has to write 400 and 0, as for the regular entry.
    dialog.StyleBox().setCurrentIndex(c.styleIndex);
    for (const int k : c.clickedFields)
        dialog.FieldCheckBox(k).click();
    if (c.chooseInch)
        dialog.InchRadio().click();
    else
        dialog.MmRadio().click();
    // A face other than the one shown: which face is shown first depends on the faces
    // installed, and choosing the shown one again changes nothing.
    ASSERT_GT(dialog.FaceBox().count(), 1);
    // Picks entry 1 unless that is the one shown, then entry 0, which is why at least two faces
    // are required.
    const int chosen = dialog.FaceBox().currentIndex() == 1 ? 0 : 1;
    const QString face = dialog.FaceBox().itemText(chosen);
    ASSERT_NE(face, dialog.FaceBox().currentText());
    dialog.FaceBox().setCurrentIndex(chosen);

    // Nothing reaches the settings before OK.
    EXPECT_EQ(settings.fontWeight, before.fontWeight);
    EXPECT_EQ(settings.showMake, before.showMake);
    // OnOK has to run from within DoModal's event loop. With the dialog as context, the timer is
    // dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnOK(); });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);

    EXPECT_EQ(settings.fontWeight, c.weight);
    EXPECT_EQ(settings.fontItalic, c.italic);
    EXPECT_EQ(settings.fontFaceName, face);
    for (int k = 0; k < CPreference::kFieldCount; ++k) {
        const bool clicked = std::find(c.clickedFields.begin(), c.clickedFields.end(), k) != c.clickedFields.end();
        // Turns 0 into 1 and 1 into 0: in the bold case field 0 goes off while fields 1 and 2 go
        // on.
        const std::int32_t expected = clicked ? 1 - before.*kFlags[k] : before.*kFlags[k];
        EXPECT_EQ(settings.*kFlags[k], expected) << "field " << k;
    }
    EXPECT_EQ(settings.unitMm, c.chooseInch ? 0 : 1);
    EXPECT_EQ(settings.unitInch, c.chooseInch ? 1 : 0);

    // Fatal, because the optional fonts are dereferenced from here on.
    ASSERT_TRUE(preview.infoFont && preview.captionFont && preview.titleFont && preview.authorFont);
    EXPECT_EQ(preview.infoFont->height, -176);
    EXPECT_EQ(preview.captionFont->height, -123);
    EXPECT_EQ(preview.titleFont->height, -247);
    EXPECT_EQ(preview.authorFont->height, -211);
    for (const auto* font :
         {&*preview.infoFont, &*preview.captionFont, &*preview.titleFont, &*preview.authorFont}) {
        // The four fonts differ in height only among the properties checked here; style and face
        // come from the choices just made.
        EXPECT_EQ(font->quality, LogFont::kProofQuality);
        EXPECT_EQ(font->pitchAndFamily, LogFont::kFamilySwiss | LogFont::kVariablePitch);
        EXPECT_EQ(font->weight, c.weight);
        EXPECT_EQ(font->italic, c.italic);
        EXPECT_EQ(font->faceName, face);
        EXPECT_EQ(font->escapement, 0);
    }
}

// The last argument turns each name into part of the test's name, where GoogleTest accepts no
// spaces; hence "italicInInches".
INSTANTIATE_TEST_SUITE_P(Choices, PreferenceOk,
                         ::testing::Values(OkCase{"regular", 0, 400, 0, false, {}},
                                           OkCase{"italicInInches", 1, 400, 255, true, {15}},
                                           OkCase{"bold", 2, 700, 0, false, {0, 1, 2}},
                                           OkCase{"boldItalic", 3, 700, 255, true, {5, 14, 15}},
                                           OkCase{"noStyleChosen", -1, 400, 0, false, {3}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Preference, radiosStayExclusiveWhicheverIsClicked)
{
    AppSettings settings = SampleSettings();
    CPreference dialog(settings);
    struct Step
    {
        bool inch;
        std::int32_t mm;
        std::int32_t inchChecked;
    };
    // Each radio is clicked twice in a row: the second click must leave it checked, where a check
    // box would switch off.
    for (const Step step : {Step{true, 0, 1}, Step{true, 0, 1}, Step{false, 1, 0}, Step{false, 1, 0}}) {
        (step.inch ? static_cast<CColorButtonBase&>(dialog.InchRadio()) : dialog.MmRadio()).click();
        EXPECT_EQ(dialog.MmRadio().checkedFlag, step.mm);
        EXPECT_EQ(dialog.InchRadio().checkedFlag, step.inchChecked);
    }
}

TEST(Preference, cancelAndCloseKeepEverySettingIncludingAFaceNotInstalled)
{
    for (const bool viaEscape : {false, true}) {
        AppSettings settings = SampleSettings();
        // Bold italic differs from the entry picked below, which stands for 400 and 255, so a
        // leaked choice would show in the weight.
        settings.fontWeight = 700;
        settings.fontItalic = 255;
        PreviewScaling preview;
        CPreference dialog(settings, nullptr, &preview);
        dialog.StyleBox().setCurrentIndex(1);
        // Field 15 is on in the sample and this click switches its box off; the stored flag must
        // still be 1 afterwards.
        dialog.FieldCheckBox(15).click();
        dialog.InchRadio().click();
        QTimer::singleShot(0, &dialog, [&dialog, viaEscape] {
            if (viaEscape)
                dialog.close();
            else
                dialog.OnCancel();
        });
        EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
        EXPECT_EQ(settings.fontFaceName, QStringLiteral("No Such Face Anywhere"));
        EXPECT_EQ(settings.fontWeight, 700);
        EXPECT_EQ(settings.fontItalic, 255);
        EXPECT_EQ(settings.showFileName, 1);
        EXPECT_EQ(settings.unitMm, 1);
        EXPECT_EQ(settings.unitInch, 0);
        // The preview's fonts are made on OK, so a cancelled dialog leaves them unset.
        EXPECT_FALSE(preview.infoFont.has_value());
    }
}

TEST(Preference, aFaceNotInstalledShowsAsTheFaceReallyUsedAndStaysStored)
{
    // A separate box, filled by its own Setup, tells which faces can be offered on this machine
    // before the dialog is tried.
    CFontComboBox installed;
    installed.Setup();
    if (installed.count() == 0)
        GTEST_SKIP() << "no Japanese face is installed here";
    // The test needs a stored face that is absent, so finding it ends the test.
    if (installed.SelectFont(QStringLiteral("ＭＳ ゴシック")))
        GTEST_SKIP() << "the default face is installed here";
    for (int item = 0; item < installed.count(); ++item)
        EXPECT_TRUE(QFontDatabase::writingSystems(installed.itemText(item)).contains(QFontDatabase::Japanese))
            << installed.itemText(item).toStdString() << " cannot draw Japanese";
    AppSettings settings = SampleSettings();
    settings.fontFaceName = QStringLiteral("ＭＳ ゴシック");
    {
        CPreference dialog(settings);
        ASSERT_GE(dialog.FaceBox().currentIndex(), 0) << "the box names the face the label is drawn with";
        InstallFontSubstitutions();
        // QFontInfo reports the face Qt really uses for the requested one. The substitutions are
        // installed first so that this lookup follows them as well.
        EXPECT_EQ(dialog.FaceBox().GetSelFont(), QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family());
        // Called without a modal run; it writes the settings all the same. The box shows a
        // substitute, yet the stored name must not be replaced by it.
        dialog.OnOK();
        EXPECT_EQ(settings.fontFaceName, QStringLiteral("ＭＳ ゴシック")) << "kept until another face is picked";
    }
    CPreference again(settings);
    // With a single face this gives 1, which the count check below catches before the index is
    // used.
    const int other = again.FaceBox().currentIndex() == 0 ? 1 : 0;
    if (other >= again.FaceBox().count())
        GTEST_SKIP() << "only one Japanese face is installed here";
    // Changing the selection is what counts as picking a face, so this time OK stores the name
    // shown.
    again.FaceBox().setCurrentIndex(other);
    again.OnOK();
    EXPECT_EQ(settings.fontFaceName, again.FaceBox().itemText(other));
}

TEST(Preference, drawsTheDarkBackgroundAndPanels)
{
    AppSettings settings = SampleSettings();
    CPreference dialog(settings);
    // Converted to a format without transparency, so that pixels compare equal to qRgb values,
    // which are opaque.
    const QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(2, 2), qRgb(82, 82, 82)) << "dialog background";
    EXPECT_EQ(image.pixel(image.width() - 2, image.height() / 2), qRgb(82, 82, 82));
    // Inside the field panel, between the two columns of check boxes.
    const QRect firstBox = dialog.FieldCheckBox(0).geometry();
    // Field 8 is the top of the second column.
    const QRect secondColumn = dialog.FieldCheckBox(8).geometry();
    EXPECT_EQ(image.pixel(firstBox.left() - 3, firstBox.center().y()), qRgb(76, 76, 76)) << "field panel";
    EXPECT_EQ(image.pixel(secondColumn.left() - 3, secondColumn.bottom() + 3), qRgb(76, 76, 76));
    // A checked box shows its mark, an unchecked one none.
    const QImage checked = dialog.FieldCheckBox(0).grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage unchecked = dialog.FieldCheckBox(1).grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The same spot is read in both boxes; fields 0 and 1 serve because the sample has the first
    // on and the second off.
    EXPECT_EQ(checked.pixel(4, checked.height() - 8), qRgb(0, 0, 120));
    EXPECT_EQ(unchecked.pixel(4, unchecked.height() - 8), qRgb(255, 255, 255));
    // Saves the picture for viewing by eye when the variable names a directory; the checks do not
    // depend on it.
    if (qEnvironmentVariableIsSet("QUILLET_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("QUILLET_SCREENSHOT_DIR") + QStringLiteral("/preference.png"));
}

// On a screen too small for it (1280 x 800 at twice the scale leaves 640 x 400), the dialog
// keeps inside the screen and its page scrolls, so OK and Cancel can be reached.
TEST(PreferenceOnASmallScreen, fitsTheScreenAndScrollsToItsButtons)
{
    AppSettings settings = SampleSettings();
    CPreference dialog(settings);
    // An area with ample room, so the size read next is the one the dialog takes when nothing
    // limits it.
    dialog.FitTo(QRect(0, 0, 4000, 3000));
    const QSize natural = dialog.size();
    // Repeated to show that fitting twice does not make the size drift.
    dialog.FitTo(QRect(0, 0, 4000, 3000));
    EXPECT_EQ(dialog.size(), natural) << "where it fits, the dialog keeps its size";

    // Half the height plus 48 forces scrolling: a natural height of 600 gives an area of 348, of
    // which the dialog may use 308. The width has room to spare.
    const QRect small(0, 0, natural.width() + 100, natural.height() / 2 + 48);
    dialog.FitTo(small);
    EXPECT_LE(dialog.width(), small.width());
    EXPECT_LE(dialog.height(), small.height() - 40) << "room is left for the title bar";
    dialog.show();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->text().toStdString());
        dialog.Scroller().ensureWidgetVisible(button);
        // Lets the scrolling take effect before the button's position is read.
        QCoreApplication::processEvents();
        // Mapped into the dialog's coordinates, since the button sits inside the scrolled page;
        // the whole button must be visible, not just a part.
        const QRect shown(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        EXPECT_TRUE(dialog.rect().contains(shown)) << "the button scrolls into view";
    }
}

} // namespace
