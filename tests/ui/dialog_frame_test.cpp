// The frames the dialogs ask for: each is fixed, with a title bar and a close box, and
// offers neither minimise nor maximise.

#include "ui/AboutDlg.h"
#include "ui/MessageBox.h"
#include "ui/Preference.h"

#include "settings/AppSettings.h"
#include "support/QtTestApplication.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Opens real modal dialogs through their own entry points and inspects them from inside their
// nested event loops. A zero-length timer, queued before the blocking call, reads the window and
// then rejects it so that the call returns. The table pairs a name with a callable, WhileShown
// turns the callable into a ShownDialog, and one loop holds each row to the same expectations.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

struct ShownDialog
{
    Qt::WindowFlags flags;
    bool fixedSize = false;
};

// What a dialog that runs modally showed of itself, read while it is up.
ShownDialog WhileShown(const std::function<void()>& run)
{
    ShownDialog shown;
    // Queued before run(), because run() blocks until the dialog ends; the timer can fire only
    // once the dialog's own loop is turning.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Returning here leaves empty flags and a false fixedSize, so the caller's expectations
        // fail instead of passing unnoticed.
        if (dialog == nullptr)
            return;
        shown.flags = dialog->windowFlags();
        shown.fixedSize = dialog->minimumSize() == dialog->maximumSize();
        dialog->reject();
    });
    run();
    return shown;
}

TEST(DialogFrame, messageBoxesTheAboutBoxAndThePreferencesOfferNoMinimiseOrMaximise)
{
    AppSettings settings;
    struct Case
    {
        const char* dialog;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"message box", [] { ShowMessageBox(nullptr, QStringLiteral("text"), MessageIcon::Warning); }},
        {"question", [] {
             ShowMessageBox(nullptr, QStringLiteral("text"), MessageIcon::Question,
                            QMessageBox::Yes | QMessageBox::No);
         }},
        {"About box", [] { CAboutDlg().DoModal(); }},
        {"preferences", [&settings] { CPreference(settings).DoModal(); }},
    };
    for (const Case& c : cases) {
        const ShownDialog shown = WhileShown(c.run);
        // Compared for equality under the mask, since Qt::Dialog contains the Qt::Window bit and a
        // plain bit test would accept an ordinary window too.
        EXPECT_EQ(shown.flags & Qt::WindowType_Mask, Qt::Dialog) << c.dialog;
        EXPECT_TRUE(shown.flags & Qt::CustomizeWindowHint) << c.dialog << ": the toolkit adds no buttons of its own";
        EXPECT_TRUE(shown.flags & Qt::WindowTitleHint) << c.dialog;
        EXPECT_TRUE(shown.flags & Qt::WindowCloseButtonHint) << c.dialog;
        EXPECT_FALSE(shown.flags & Qt::WindowMinimizeButtonHint) << c.dialog;
        EXPECT_FALSE(shown.flags & Qt::WindowMaximizeButtonHint) << c.dialog;
        EXPECT_TRUE(shown.fixedSize) << c.dialog;
    }
}

} // namespace
