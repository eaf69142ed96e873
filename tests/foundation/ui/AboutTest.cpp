// The About box: version, closing by Escape or Ok, centring, no placement.
#include "UiTestEnvironment.h"

#include "foundation/SoftRegistry.h"
#include "foundation/ui/About.h"
#include "foundation/ui/URLLabel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quendra {
namespace {

// Runs check on the About box once it is shown, then closes it with close.
void WithShownAbout(const std::function<void(TfrmAbout&)>& check,
                    const std::function<void(TfrmAbout&)>& close) {
    // ShowAbout blocks in its modal loop and the zero-delay timer fires inside it, so seen proves
    // the callback ran while the box was up.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        seen = true;
        check(*about);
        // close must end the dialog, or ShowAbout never returns.
        close(*about);
    });
    ShowAbout();
    EXPECT_TRUE(seen);
}

TEST(About, ShowsVersionAndClosesByEscapeOrOk) {
    testing::ResetStore();
    QString firstText;
    const std::function<void(TfrmAbout&)> closers[] = {
        [](TfrmAbout& a) {
            // Escape is sent only once the box is the active window, so the key reaches it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
            QTest::keyClick(a.findChild<QPushButton*>("btnOk"), Qt::Key_Escape);
        },
        [](TfrmAbout& a) { a.findChild<QPushButton*>("btnOk")->click(); },
    };
    for (const auto& close : closers) {
        WithShownAbout(
            [&](TfrmAbout& about) {
                firstText = about.lblVersion->text();
                EXPECT_EQ(firstText,
                          "Version " QUENDRA_PRODUCT_VERSION " (build " QUENDRA_FILE_VERSION ")");
                EXPECT_EQ(about.windowTitle(), "About Quendra Software");
                EXPECT_EQ(about.size(), QSize(330, 201));
                EXPECT_EQ(about.suiURLLabel1->Link(), kSupportAddress);
                EXPECT_TRUE(about.suiURLLabel1->text().endsWith(kSupportAddress));
                const QPoint screenCentre =
                    QGuiApplication::primaryScreen()->availableGeometry().center();
                // The box must sit within 2 pixels, counted as x plus y distance, of the centre of
                // the primary screen's available area.
                EXPECT_LE((about.WindowRect().center() - screenCentre).manhattanLength(), 2);
            },
            close);
    }
    // Neither way of closing leaves a stored size for the About form.
    EXPECT_FALSE(AppRegistry->KeyExists("Software/Quendra/Forms/WND_frmAbout/Size"));
}

} // namespace
} // namespace quendra
