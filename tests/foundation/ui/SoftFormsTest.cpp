// Placement restored at creation and stored at destruction; Escape.
#include "UiTestEnvironment.h"

#include "foundation/SoftRegistry.h"
#include "foundation/ui/SoftForms.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quendra {
namespace {

// Registry subkey holding the five placement values; Store and Read use it, and the last check on
// the store looks for it under the "Software/Quendra/" prefix.
const std::string kKey = "Forms/WND_frmTest/Size";
// The designed left of -30 lets the first-start case show a negative position raised to 0, while
// the designed top of 40 and the 320 by 240 size pass through unchanged.
const FormDesign kDesign{"frmTest", "Test", QRect(-30, 40, 320, 240)};

class SoftFormTest : public ::testing::Test {
protected:
    // Every test starts from an empty store, so no placement written by an earlier form's
    // destructor leaks in.
    void SetUp() override { testing::ResetStore(); }
    // Writes the same five values, under the same names, that a form reads at creation and writes
    // at destruction.
    static void Store(int state, int left, int top, int width, int height) {
        AppRegistry->WriteInteger(kKey, "WindowState", state);
        AppRegistry->WriteInteger(kKey, "Left", left);
        AppRegistry->WriteInteger(kKey, "Top", top);
        AppRegistry->WriteInteger(kKey, "Width", width);
        AppRegistry->WriteInteger(kKey, "Height", height);
    }
    // The -999 default lets an assertion tell a value that was never written from a stored 0.
    static int Read(const char* name) { return AppRegistry->ReadInteger(kKey, name, -999); }
};

TEST_F(SoftFormTest, RestoresStoredPlacement) {
    struct Case {
        const char* what;
        bool stored;
        int state, left, top, width, height;
        FormPlacement placement;
        QRect expected;
        FormWindowState expectedState;
    };
    // Each row says whether a placement is stored, the stored values, the placement flags, and the
    // expected state and bounds. In the 258 row only the low byte counts: 258 is 0x102, its low
    // byte is 2, and the form opens maximised as with 2. In the "neither" row the stored maximised
    // state is ignored, and the designed left of -30 is kept rather than raised to 0.
    const Case cases[] = {
        {"first start: designed, negative raised to 0",
         false,
         0,
         0,
         0,
         0,
         0,
         {},
         QRect(0, 40, 320, 240),
         FormWindowState::Normal},
        {"stored bounds",
         true,
         0,
         15,
         25,
         500,
         400,
         {},
         QRect(15, 25, 500, 400),
         FormWindowState::Normal},
        {"negative stored position",
         true,
         0,
         -40,
         -8,
         500,
         400,
         {},
         QRect(0, 0, 500, 400),
         FormWindowState::Normal},
        {"maximised keeps designed bounds",
         true,
         2,
         15,
         25,
         500,
         400,
         {},
         QRect(-30, 40, 320, 240),
         FormWindowState::Maximized},
        {"only the lowest byte of the state",
         true,
         258,
         15,
         25,
         500,
         400,
         {},
         QRect(-30, 40, 320, 240),
         FormWindowState::Maximized},
        {"position only", true, 0, 15, 25, 500, 400,
         FormPlacement::CreateWithPlacement(true, false), QRect(15, 25, 320, 240),
         FormWindowState::Normal},
        {"neither", true, 2, 15, 25, 500, 400, FormPlacement::CreateWithPlacement(false, false),
         QRect(-30, 40, 320, 240), FormWindowState::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store is emptied again for each row, so one row's stored values cannot reach the
        // next.
        testing::ResetStore();
        if (c.stored)
            Store(c.state, c.left, c.top, c.width, c.height);
        TSoftForm form(nullptr, kDesign, c.placement);
        EXPECT_EQ(form.WindowState(), c.expectedState);
        // Rows that end maximised are not checked for bounds here.
        if (c.expectedState == FormWindowState::Normal) {
            EXPECT_EQ(form.WindowRect(), c.expected);
        }
        // Only a placement built with CreateWithPlacement sets the explicit flags and the "True"
        // marker; the default placement ({}) leaves the marker empty.
        EXPECT_EQ(form.PlacementMarker, c.placement.explicitFlags ? "True" : "");
        // The form is destroyed at the end of each iteration, which would otherwise store its
        // placement.
        form.SetWindowState(FormWindowState::Normal);
        form.SavePosition = form.SaveSize = false; // keep the store as it was
    }
}

// The three scopes run in order, each form's destructor writing what the next check or the next
// form reads.
TEST_F(SoftFormTest, StoresPlacementWhenDestroyed) {
    {
        TSoftForm form(nullptr, kDesign, FormPlacement::CreateWithPlacement(true, false));
        form.MoveWindow(QRect(70, 80, 400, 300));
    }
    // All four bounds are stored whichever flag is set.
    EXPECT_EQ(Read("WindowState"), 0);
    EXPECT_EQ(Read("Left"), 70);
    EXPECT_EQ(Read("Top"), 80);
    EXPECT_EQ(Read("Width"), 400);
    EXPECT_EQ(Read("Height"), 300);
    {
        // A form with the default placement, closed while maximised.
        TSoftForm form(nullptr, kDesign);
        form.MoveWindow(QRect(1, 2, 3, 4));
        form.SetWindowState(FormWindowState::Maximized);
    }
    // Maximised: only the state; the normal bounds of the last close remain.
    EXPECT_EQ(Read("WindowState"), 2);
    EXPECT_EQ(Read("Left"), 70);
    EXPECT_EQ(Read("Width"), 400);
    {
        // The third form reads the stored state 2 and opens maximised, so what the destructor
        // wrote is what creation restores.
        TSoftForm form(nullptr, kDesign);
        EXPECT_EQ(form.WindowState(), FormWindowState::Maximized);
    }
}

// With both flags false, nothing is written, not even an empty key; CloseOnEscape is still on by
// default.
TEST_F(SoftFormTest, WindowWithoutPlacementNeitherReadsNorWrites) {
    {
        TSoftForm form(nullptr, kDesign, FormPlacement::CreateWithPlacement(false, false));
        form.MoveWindow(QRect(70, 80, 400, 300));
        EXPECT_TRUE(form.CloseOnEscape);
    }
    EXPECT_FALSE(AppRegistry->KeyExists("Software/Quendra/" + kKey));
}

// A filter on the edit counts the Escape presses that reach it. It returns false, so the key still
// goes on. In both rows the control sees exactly one Escape, and the form hides only when
// CloseOnEscape is set.
TEST_F(SoftFormTest, EscapeClosesOnlyWhenAllowedAndStillReachesTheControl) {
    for (const bool closeOnEscape : {true, false}) {
        SCOPED_TRACE(closeOnEscape);
        TSoftForm form(nullptr, kDesign, FormPlacement::CreateWithPlacement(false, false));
        form.CloseOnEscape = closeOnEscape;
        auto* edit = new QLineEdit(&form);
        int escapesSeen = 0;
        struct Counter : QObject {
            int* seen;
            explicit Counter(int* s) : seen(s) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::KeyPress &&
                    static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                    ++*seen;
                return false;
            }
        } counter(&escapesSeen);
        edit->installEventFilter(&counter);
        form.show();
        form.activateWindow();
        // Key clicks need an active window; the assertion ends this iteration if activation never
        // comes.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        // Lets a close queued by the Escape run before visibility is checked.
        QApplication::processEvents();
        EXPECT_EQ(form.isVisible(), !closeOnEscape);
        EXPECT_EQ(escapesSeen, 1);
        // The counter is destroyed before the form and its edit, so the filter is taken off first.
        edit->removeEventFilter(&counter);
    }
}

TEST_F(SoftFormTest, ShowModalReturnsTheResultWhenClosed) {
    TSoftForm form(nullptr, kDesign, FormPlacement::CreateWithPlacement(false, false));
    // ShowModal blocks, so a zero-delay timer fires only once its modal loop is running. Setting
    // the result then ends the loop with 7 and hides the form.
    QTimer::singleShot(0, &form, [&form] { form.SetModalResult(7); });
    EXPECT_EQ(form.ShowModal(), 7);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
} // namespace quendra
