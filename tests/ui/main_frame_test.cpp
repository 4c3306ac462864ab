// The main frame: its title, its fixed size, the menu's texts and shortcuts, and the
// commands it hands to the form.

#include "res/StringTable.h"
#include "settings/AppSettings.h"
#include "support/QtTestApplication.h"
#include "support/ScopedLanguage.h"
#include "ui/MainFrame.h"
#include "ui/MenuAccessible.h"
#include "ui/MessageBox.h"
#include "ui/QuilletView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// The window system's way into the shortcuts: a key press is first offered to the
// shortcuts of the active window, before the widget with the focus sees it.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers Ok at once, so no message box can hold up a test by waiting for a user.
        SetMessageBoxResponder(
            [](const QString&, MessageIcon, QMessageBox::StandardButtons) { return QMessageBox::Ok; });
        // The smallest zoom step; the zoom tests count their steps from here.
        settings.zoomFactor = 1.0f;
        settings.photographerName = QStringLiteral("Photographer");
        settings.lensNames[0] = QStringLiteral("Exif");
        settings.currentLensName = QStringLiteral("Exif");
        // Built last, so that the frame starts from the values set above.
        frame = std::make_unique<CMainFrame>(settings);
    }
    void TearDown() override
    {
        // The frame goes first, while the responder is still there to answer a message box raised
        // during its destruction.
        frame.reset();
        SetMessageBoxResponder({});
    }

    // Declared before the frame, and so destroyed after it: the frame works on this object by
    // reference, as the zoom changes seen here show.
    AppSettings settings;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, carriesTheProgramTitleAndCannotBeResizedOrMaximised)
{
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mirolo Quillet"));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(frame->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(frame->centralWidget(), frame->GetActiveView());
}

// The menu as the user sees it, top to bottom: a popup's title, or an item's command
// and text; 0 stands for a separator.
struct ShownItem
{
    int command; // -1 for a popup's title
    const char16_t* japanese;
    const char16_t* english;
};

// One flat list: a row with -1 opens a popup and the rows after it belong to that popup until the
// next -1. The texts include mnemonic marks and the shortcut after the tab, and must match
// character for character.
const std::vector<ShownItem> kShownMenu = {
    {-1, u"ファイル(&F)", u"&File"},
    {kCmdOpen, u"開く(&O)...\tCtrl+O", u"&Open...\tCtrl+O"},
    {kCmdSeries, u"シリーズを開く(&S)...", u"Open &Series..."},
    {0, u"", u""},
    {kCmdPrint, u"印刷(&P)...\tCtrl+P", u"&Print...\tCtrl+P"},
    {0, u"", u""},
    {kCmdExit, u"終了(&X)", u"E&xit"},
    {-1, u"編集(&E)", u"&Edit"},
    {kCmdUndo, u"元に戻す(&U)\tCtrl+Z", u"&Undo\tCtrl+Z"},
    {kCmdRedo, u"やり直す(&R)\tCtrl+Y", u"&Redo\tCtrl+Y"},
    {0, u"", u""},
    {kCmdCut, u"切り取り(&T)\tCtrl+X", u"Cu&t\tCtrl+X"},
    {kCmdCopy, u"コピー(&C)\tCtrl+C", u"&Copy\tCtrl+C"},
    {kCmdPaste, u"貼り付け(&P)\tCtrl+V", u"&Paste\tCtrl+V"},
    {kCmdClear, u"削除(&D)\tDelete", u"&Delete\tDelete"},
    {kCmdDeleteLensName, u"レンズ名を削除", u"Delete Lens &Name"},
    {kCmdSelectAll, u"全体選択(&A)\tCtrl+A", u"Select &All\tCtrl+A"},
    {-1, u"表示(&V)", u"&View"},
    {kCmdZoomIn, u"拡大\tCtrl++", u"Zoom &In\tCtrl++"},
    {kCmdZoomOut, u"縮小\tCtrl+-", u"Zoom &Out\tCtrl+-"},
    {-1, u"設定(&P)", u"&Settings"},
    {kCmdPreferences, u"環境設定(&E)...", u"&Preferences..."},
    {-1, u"ヘルプ(&H)", u"&Help"},
    {kCmdHelp, u"トピックの検索(&H)", u"&Help Topics"},
    {kCmdAppAbout, u"バージョン情報(&A)...", u"&About Mirolo Quillet..."},
};

// The key after '&' in a menu text, upper case; none for a text without one.
QChar Mnemonic(const QString& text)
{
    // Upper-casing lets marks compare without regard to case: "E&xit" gives X, just as "終了(&X)"
    // does. The bounds check covers a text that ends in '&', which yields the null character like
    // a text without a mark.
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toUpper() : QChar();
}

TEST_F(MainFrameTest, showsTheMenuTextsOfTheStringTableInOrderInEitherLanguage)
{
    for (const Language language : {Language::kJapanese, Language::kEnglish}) {
        SCOPED_TRACE(LanguageCode(language).toStdString());
        // Set before the frame below is built, so its menu texts come out in this language; the
        // fixture's own frame already exists and would not do. Being declared first, it also
        // outlasts that frame at the end of the pass.
        const ScopedLanguage speaking(language);
        CMainFrame built(settings);
        std::vector<std::pair<int, QString>> shown;
        QList<QChar> popupKeys;
        for (QAction* popupAction : built.menuBar()->actions()) {
            shown.emplace_back(-1, popupAction->text());
            // Fatal, because the inner loop goes through this menu's actions.
            ASSERT_NE(popupAction->menu(), nullptr);
            // One key opens one popup, and within a popup one key chooses one item.
            EXPECT_FALSE(popupKeys.contains(Mnemonic(popupAction->text()))) << popupAction->text().toStdString();
            popupKeys.append(Mnemonic(popupAction->text()));
            QList<QChar> itemKeys;
            for (QAction* item : popupAction->menu()->actions()) {
                // An item keeps its command number in its data. A separator is written as 0
                // explicitly, to match the table.
                shown.emplace_back(item->isSeparator() ? 0 : item->data().toInt(), item->text());
                const QChar key = Mnemonic(item->text());
                // Items without a mark are let through, since several may share a popup: neither
                // zoom item has one in Japanese.
                EXPECT_TRUE(key.isNull() || !itemKeys.contains(key)) << item->text().toStdString();
                itemKeys.append(key);
            }
        }
        // Fatal, so the loop below cannot index past the end of the shorter list.
        ASSERT_EQ(shown.size(), kShownMenu.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].first, kShownMenu[i].command);
            EXPECT_EQ(shown[i].second, QString::fromUtf16(language == Language::kJapanese ? kShownMenu[i].japanese
                                                                                          : kShownMenu[i].english));
        }
    }
}

struct ShortcutCase
{
    int command;
    // In the order the action holds them; the first is the one Qt treats as the primary shortcut.
    std::vector<QKeySequence> keys;
};

TEST_F(MainFrameTest, givesEveryCommandItsShortcuts)
{
    // Zoom In needs two entries, because on a keyboard where plus is a shifted key the press
    // arrives with Shift, while the keypad's plus arrives without it.
    const std::vector<ShortcutCase> rows = {
        {kCmdOpen, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {kCmdPrint, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {kCmdExit, {}},
        {kCmdUndo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}},
        {kCmdRedo, {QKeySequence(Qt::CTRL | Qt::Key_Y)}},
        {kCmdCut, {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {kCmdCopy, {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {kCmdPaste, {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {kCmdClear, {}}, // Delete belongs to the edit that has the focus
        {kCmdDeleteLensName, {}},
        {kCmdSelectAll, {QKeySequence(Qt::CTRL | Qt::Key_A)}},
        {kCmdZoomIn, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus)}},
        {kCmdZoomOut, {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {kCmdPreferences, {}},
        {kCmdHelp, {QKeySequence(Qt::Key_F1)}},
        {kCmdAppAbout, {}},
    };
    for (const ShortcutCase& row : rows) {
        SCOPED_TRACE(row.command);
        const QAction* action = frame->CommandAction(row.command);
        ASSERT_NE(action, nullptr);
        // List equality also compares the order, so swapping two shortcuts of an item fails here.
        EXPECT_EQ(action->shortcuts(), QList<QKeySequence>(row.keys.begin(), row.keys.end()));
        // What the menu text names after its tab is one of the item's real shortcuts.
        const QString named = action->text().section(u'\t', 1);
        // The Delete item is why empty rows are skipped: its text names a key after the tab, yet
        // its action has no shortcut.
        if (!named.isEmpty() && !row.keys.empty()) {
            EXPECT_TRUE(action->shortcuts().contains(QKeySequence(named, QKeySequence::PortableText)))
                << named.toStdString();
        }
    }
}

TEST_F(MainFrameTest, anOpenMenuAsksTheFormWhatIsEnabledAndAClosedOneLetsShortcutsThrough)
{
    // Position 2 is the View popup, after File and Edit.
    QMenu* view = frame->menuBar()->actions().at(2)->menu();
    ASSERT_NE(view, nullptr);
    QAction* zoomIn = frame->CommandAction(kCmdZoomIn);
    QAction* zoomOut = frame->CommandAction(kCmdZoomOut);

    // The signal is emitted by hand, so the enabled states are refreshed without a popup appearing
    // on screen.
    emit view->aboutToShow();
    EXPECT_TRUE(zoomIn->isEnabled());
    EXPECT_FALSE(zoomOut->isEnabled()) << "zoom 1.0 cannot shrink";
    emit view->aboutToHide();
    // Qt ignores the shortcut of a disabled action. An item left grey after the menu closes would
    // keep its shortcut dead even when the command becomes possible again.
    EXPECT_TRUE(zoomOut->isEnabled());

    // The action is enabled at this point, so the refusal comes from RunCommand asking the form
    // again.
    EXPECT_FALSE(frame->RunCommand(kCmdZoomOut)) << "a disabled command does not run from its shortcut either";
    EXPECT_FLOAT_EQ(settings.zoomFactor, 1.0f);
    zoomIn->trigger();
    // Compared as floats because 1.2 and 1.4 have no exact binary form.
    EXPECT_FLOAT_EQ(settings.zoomFactor, 1.2f);
    zoomIn->trigger();
    EXPECT_FLOAT_EQ(settings.zoomFactor, 1.4f);
    emit view->aboutToShow();
    // 1.4 is the largest step, so now Zoom In is the one that turns grey.
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_TRUE(zoomOut->isEnabled());
    emit view->aboutToHide();
}

TEST_F(MainFrameTest, theExitCommandClosesTheWindow)
{
    frame->show();
    // Without this, the last check would also pass for a window that was never shown.
    ASSERT_TRUE(frame->isVisible());
    frame->CommandAction(kCmdExit)->trigger();
    // Delivers whatever the command posted before the visibility is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
}

// Key presses in the order a user makes them, each with the edit that has the focus and
// what the form shows afterwards.
struct KeyStep
{
    const char* what;
    bool inTitle; // the title edit has the focus, otherwise the photographer edit
    int key;
    Qt::KeyboardModifiers modifiers;
    // A running total since the start of the table, not the number this step opens; the zoom rows
    // therefore keep the 2 reached by the second Ctrl+O.
    int dialogsAfter;
    float zoomAfter;
};

TEST_F(MainFrameTest, shortcutsReachTheFormWhicheverEditHasTheFocus)
{
    frame->show();
    // Shortcuts belong to the active window, and a shown test window is not sure to become active
    // by itself.
    QApplication::setActiveWindow(frame.get());
    int dialogs = 0;
    // Replaces the file dialog: it counts the request and returns an empty path, so no file is
    // chosen.
    frame->GetActiveView()->SetOpenDialogRunner([&dialogs](QWidget*, const QString&, const QString&) {
        ++dialogs;
        return QString();
    });
    // The steps build on each other: zoom goes 1.0, 1.2, 1.4, stays at 1.4 when pressed again, and
    // comes back to 1.2.
    const KeyStep steps[] = {
        {"Ctrl+O in the photographer edit", false, Qt::Key_O, Qt::ControlModifier, 1, 1.0f},
        {"Ctrl+O in the title edit", true, Qt::Key_O, Qt::ControlModifier, 2, 1.0f},
        {"Ctrl with the shifted plus key", true, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 2, 1.2f},
        {"Ctrl with the keypad plus", false, Qt::Key_Plus, Qt::ControlModifier, 2, 1.4f},
        {"Ctrl+plus at the largest step", false, Qt::Key_Plus, Qt::ControlModifier, 2, 1.4f},
        {"Ctrl+minus", true, Qt::Key_Minus, Qt::ControlModifier, 2, 1.2f},
    };
    for (const KeyStep& step : steps) {
        SCOPED_TRACE(step.what);
        QLineEdit* edit = step.inTitle ? frame->GetActiveView()->TitleEdit()
                                       : frame->GetActiveView()->PhotographerEdit();
        edit->setFocus();
        // Fatal, since the step would otherwise test a different edit from the one it names.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        qt_sendShortcutOverrideEvent(edit, 0, step.key, step.modifiers, QString(), false, 1);
        EXPECT_EQ(dialogs, step.dialogsAfter);
        EXPECT_FLOAT_EQ(settings.zoomFactor, step.zoomAfter);
    }
}

} // namespace

namespace {

TEST_F(MainFrameTest, aMenuOpenedFromTheKeyboardLeavesTheFieldAndItsUndoAlone)
{
    frame->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame.get());
    QLineEdit* title = frame->GetActiveView()->TitleEdit();
    title->setFocus();
    // Focus depends on the window system, so its absence skips the test instead of failing it.
    if (QApplication::focusWidget() != title)
        GTEST_SKIP() << "the platform gives the test window no focus";
    // QLineEdit joins characters typed in a row into one undo step, so a single Undo below empties
    // the field.
    QTest::keyClicks(title, QStringLiteral("Harbour"));

    // Alt+E opens the Edit menu as its mnemonic says, U is its Undo.
    QTest::keyClick(title, Qt::Key_E, Qt::AltModifier);
    // Fatal on null: the next key press is sent to this popup.
    QMenu* edit = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(edit, nullptr) << "Alt+E opens the Edit menu";
    // The field has typing to take back, and Undo must still find it although the menu is open.
    EXPECT_TRUE(frame->CommandAction(kCmdUndo)->isEnabled());
    // Sent to the popup, which takes the keyboard while it is open; U is the mark in the item's
    // text.
    QTest::keyClick(edit, Qt::Key_U);
    QApplication::processEvents();
    EXPECT_EQ(title->text(), QString()) << "Undo took the typing back";
    // Had opening the menu committed the field, the preview's title would hold "Harbour".
    EXPECT_EQ(frame->GetActiveView()->Preview()->texts.labelTitle, QString()) << "opening the menu committed nothing";
}

} // namespace

namespace {

TEST(MenuItemNames, leaveTheShortcutAndTheMnemonicMarkOut)
{
    // Only the mark itself goes: its letter and the brackets stay, and "&&" becomes one literal
    // '&'. The shortcut is the part after the tab, so "Ctrl++" keeps both plus signs, and a text
    // without a tab gives an empty one.
    const struct
    {
        const char16_t* text;
        const char16_t* name;
        const char16_t* shortcut;
    } cases[] = {
        {u"開く(&O)...\tCtrl+O", u"開く(O)...", u"Ctrl+O"},
        {u"拡大\tCtrl++", u"拡大", u"Ctrl++"},
        {u"終了(&X)", u"終了(X)", u""},
        {u"A && B\tDelete", u"A & B", u"Delete"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(MenuItemName(text), QString::fromUtf16(c.name)) << text.toStdString();
        EXPECT_EQ(MenuItemShortcut(text), QString::fromUtf16(c.shortcut)) << text.toStdString();
    }
}

} // namespace
