// The About box: its texts, and every way of closing it.

#include "ui/AboutDlg.h"

#include "support/QtTestApplication.h"
#include "support/ScopedLanguage.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);
// The window's texts (and the printing messages it shares) are checked as a Japanese locale
// shows them, for every test of this program.
const auto* const kJapaneseTexts = ::testing::AddGlobalTestEnvironment(new LanguageEnvironment(Language::kJapanese));

void PressKey(QWidget& target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
}

TEST(AboutBox, namesTheProgramAndItsVersion)
{
    CAboutDlg box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Mirolo Quilletのバージョン情報"));
    EXPECT_EQ(box.NameText().text(), QStringLiteral("Mirolo Quillet"));
    EXPECT_EQ(box.VersionText().text(), QStringLiteral("Version 1.00"));
    EXPECT_EQ(box.OkButton().text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.OkButton().isDefault());
    EXPECT_TRUE(box.NameText().alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(box.IconView().pixmap().isNull());
    // Both texts in one column, the version below the name, the button at the lower right.
    EXPECT_EQ(box.NameText().geometry().left(), box.VersionText().geometry().left());
    EXPECT_LT(box.NameText().geometry().bottom(), box.VersionText().geometry().top());
    EXPECT_LT(box.VersionText().geometry().bottom(), box.OkButton().geometry().top());
    EXPECT_LE(box.OkButton().geometry().right(), box.width());
    EXPECT_LE(box.OkButton().geometry().bottom(), box.height());
    if (qEnvironmentVariableIsSet("QUILLET_SCREENSHOT_DIR"))
        box.grab().save(qEnvironmentVariable("QUILLET_SCREENSHOT_DIR") + QStringLiteral("/about.png"));
}

TEST(AboutBox, okEnterEscapeAndTheCloseBoxAllEndIt)
{
    struct Case
    {
        const char* how;
        std::function<void(CAboutDlg&)> close;
        int result;
    };
    const Case cases[] = {
        {"OK button", [](CAboutDlg& box) { box.OkButton().click(); }, QDialog::Accepted},
        {"Enter", [](CAboutDlg& box) { PressKey(box, Qt::Key_Return); }, QDialog::Accepted},
        {"Esc", [](CAboutDlg& box) { PressKey(box, Qt::Key_Escape); }, QDialog::Rejected},
        {"close box", [](CAboutDlg& box) { box.close(); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        CAboutDlg box;
        QTimer::singleShot(0, &box, [&box, &c] { c.close(box); });
        // A closing that fails leaves the box up; the fallback timer ends it so the test
        // reports the failure instead of waiting.
        QTimer::singleShot(2000, &box, [&box] { box.done(-1); });
        EXPECT_EQ(box.DoModal(), c.result) << c.how;
        EXPECT_FALSE(box.isVisible()) << c.how;
    }
}

} // namespace

namespace {

TEST(ProgramIcon, comesInTheDesktopsSizesAndShowsInTheAboutBox)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    CAboutDlg dialog;
    const QImage shown = dialog.IconView().pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    int opaque = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            opaque += qAlpha(shown.pixel(x, y)) > 0;
    EXPECT_GT(opaque, shown.width() * shown.height() / 4) << "the icon itself, not an empty picture";
}

} // namespace
