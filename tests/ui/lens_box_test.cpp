// The lens name box of the main form: registering by typing, the limit of 18 names,
// deleting with the question, and the list kept in the settings when the form closes.

#include "ui/QuilletView.h"

#include "res/StringTable.h"
#include "settings/SettingsStore.h"
#include "support/QtTestApplication.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Types into the form's combo box and issues its delete command, then compares the box, the
// settings and the recorded questions. Slot 0 of the stored names holds Exif and the registered
// ones follow from slot 1, so the box shows one item more than there are registered names. The
// tests fill the settings before opening the form, which starts its box from them. The stored list
// is read back only after the form has been destroyed.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

class LensBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path names no file, so a user's own settings stay out of the test. Register starts
        // at slot 1 and relies on this call having left Exif in slot 0.
        LoadSettings(settings, QStringLiteral("/nonexistent/quillet-test.ini"));
        // Stands in for the modal box, which would wait for a user. The answer is read through the
        // fixture at the moment of the question, so a test can change it between two commands.
        SetMessageBoxResponder([this](const QString& text, MessageIcon icon, QMessageBox::StandardButtons buttons) {
            asked.push_back({text, icon, buttons});
            return answer;
        });
    }
    // The responder holds a pointer to this fixture; left in place, a later message box would call
    // into a destroyed object.
    void TearDown() override { SetMessageBoxResponder({}); }

    void Register(int count)
    {
        // Name and slot carry the same number: Register(2) puts "Lens 1" in slot 1 and "Lens 2" in
        // slot 2.
        for (int i = 0; i < count; ++i)
            settings.lensNames[static_cast<std::size_t>(i + 1)] = QStringLiteral("Lens %1").arg(i + 1);
    }
    std::unique_ptr<CQuilletView> OpenForm()
    {
        auto view = std::make_unique<CQuilletView>(settings);
        view->show();
        return view;
    }
    static void Type(CQuilletView& view, const QString& text)
    {
        // Setting the text only changes what the edit shows; the commit that follows is what
        // matches or registers the name.
        view.LensBox()->setEditText(text);
        view.CommitLensName();
    }

    struct Asked
    {
        QString text;
        MessageIcon icon;
        QMessageBox::StandardButtons buttons;
    };
    AppSettings settings;
    std::vector<Asked> asked;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(LensBoxTest, typedNamesAreCleanedMatchedWithoutCaseOrAdded)
{
    Register(2);
    auto view = OpenForm();
    QComboBox* box = view->LensBox();
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("Exif"));
    // The rows share one form, so their order matters: "Zoom 24-70" raises the count from 3 to 4,
    // and the last row finds that name again by case-blind matching. Blank input chooses Exif and
    // adds nothing.
    const struct
    {
        QString typed;
        QString chosen;
        int count;
    } cases[] = {
        {QStringLiteral("lens 2"), QStringLiteral("Lens 2"), 3},
        {QStringLiteral("Lens\t 1"), QStringLiteral("Lens 1"), 3},
        {QStringLiteral("Zoom 24-70"), QStringLiteral("Zoom 24-70"), 4},
        {QStringLiteral("   "), QStringLiteral("Exif"), 4},
        {QString(), QStringLiteral("Exif"), 4},
        {QStringLiteral("ZOOM 24-70"), QStringLiteral("Zoom 24-70"), 4},
    };
    for (const auto& c : cases) {
        Type(*view, c.typed);
        EXPECT_EQ(settings.currentLensName, c.chosen) << c.typed.toStdString();
        EXPECT_EQ(box->currentText(), c.chosen) << c.typed.toStdString();
        EXPECT_EQ(box->count(), c.count) << c.typed.toStdString();
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(LensBoxTest, theEighteenthNameIsTheLast)
{
    Register(17);
    auto view = OpenForm();
    // Seventeen names and Exif make 18 items; this one is still accepted and makes 19.
    Type(*view, QStringLiteral("Lens 18"));
    EXPECT_EQ(view->LensBox()->count(), 19);
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Lens 18"));
    EXPECT_TRUE(asked.empty());

    Type(*view, QStringLiteral("Lens 19"));
    EXPECT_EQ(view->LensBox()->count(), 19);
    // A refused name does not leave the earlier choice, "Lens 18", in place: box and settings both
    // fall back to Exif.
    EXPECT_EQ(view->LensBox()->currentText(), QStringLiteral("Exif"));
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Exif"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadResString(Ids::kTooManyLenses));
    EXPECT_EQ(asked[0].icon, MessageIcon::Warning);

    // A registered name is still chosen when the list is full.
    Type(*view, QStringLiteral("lens 7"));
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Lens 7"));
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(LensBoxTest, deletingAsksFirstAndNeverTouchesExif)
{
    Register(3);
    // Set before the form is built, because the form takes its initial choice from the settings.
    settings.currentLensName = QStringLiteral("Lens 2");
    auto view = OpenForm();
    QComboBox* box = view->LensBox();
    ASSERT_EQ(box->currentText(), QStringLiteral("Lens 2"));
    EXPECT_TRUE(view->IsCommandEnabled(CQuilletView::kCmdDeleteLensName));

    answer = QMessageBox::Cancel;
    view->OnCommand(CQuilletView::kCmdDeleteLensName);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, LoadResString(Ids::kDeleteLensQuestion));
    EXPECT_EQ(asked[0].icon, MessageIcon::Question);
    EXPECT_EQ(asked[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Exif and three names: a cancelled question removes nothing.
    EXPECT_EQ(box->count(), 4);

    answer = QMessageBox::Ok;
    view->OnCommand(CQuilletView::kCmdDeleteLensName);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(box->findText(QStringLiteral("Lens 2")), -1);
    EXPECT_EQ(box->currentText(), QStringLiteral("Exif"));
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Exif"));

    // Emptied so that the check below sees only questions asked while Exif is the current choice.
    asked.clear();
    EXPECT_FALSE(view->IsCommandEnabled(CQuilletView::kCmdDeleteLensName));
    view->OnCommand(CQuilletView::kCmdDeleteLensName);
    EXPECT_TRUE(asked.empty()) << "Exif is never offered for deletion";
    EXPECT_EQ(box->count(), 3);

    // A name typed but never committed is no item: deleting removes nothing.
    box->setEditText(QStringLiteral("Lens 9"));
    view->OnCommand(CQuilletView::kCmdDeleteLensName);
    EXPECT_EQ(box->count(), 3);

    // Destroying the form writes the list back without a gap: "Lens 3" moves up into slot 2 and
    // slot 3 becomes empty.
    view.reset();
    EXPECT_EQ(settings.lensNames[1], QStringLiteral("Lens 1"));
    EXPECT_EQ(settings.lensNames[2], QStringLiteral("Lens 3"));
    EXPECT_EQ(settings.lensNames[3], QString());
}

TEST_F(LensBoxTest, theListSurvivesTheFormsClosing)
{
    Register(1);
    auto view = OpenForm();
    Type(*view, QStringLiteral("Macro 100"));
    view->move(123, 77);
    // Read while the form still exists. The frame's corner is what the settings are expected to
    // keep, not the corner of the area inside the frame.
    const QPoint corner = view->frameGeometry().topLeft();
    // A corner at the origin could not be told from a position that was never stored.
    ASSERT_NE(corner, QPoint(0, 0));
    view.reset();
    EXPECT_EQ(settings.windowLeft, corner.x());
    EXPECT_EQ(settings.windowTop, corner.y());
    EXPECT_EQ(settings.lensNames[0], QStringLiteral("Exif"));
    EXPECT_EQ(settings.lensNames[1], QStringLiteral("Lens 1"));
    EXPECT_EQ(settings.lensNames[2], QStringLiteral("Macro 100"));
    EXPECT_EQ(settings.currentLensName, QStringLiteral("Macro 100"));

    // A form that never came up leaves the list alone.
    auto hidden = std::make_unique<CQuilletView>(settings);
    // This move must not reach the settings, which still hold the corner of the form that was
    // shown.
    hidden->move(5, 5);
    hidden.reset();
    EXPECT_EQ(settings.lensNames[2], QStringLiteral("Macro 100"));
    EXPECT_EQ(settings.windowLeft, corner.x());
}

} // namespace
