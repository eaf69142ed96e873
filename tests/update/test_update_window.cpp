// The update window with its worker against a fake update server on
// 127.0.0.1, under a real X server.
#include "update/ui/UpdateForm.h"

#include "CatalogFixture.h"
#include "CatalogServer.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/Msg.h"
#include "update/UpdateMessages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace quendra;
using namespace quendra::test;

namespace {

FakeCatalog SmallCatalog() {
    FakeCatalog c;
    c.groups = {{1, 1, "Player"}, {2, 1, "Genre"}};
    // Two groups and three items, one in group 1 and two in group 2, plus three streams: a full
    // run changes 2 + 3 + 3 = 8 rows.
    c.items = {{10, 1, 1, "Video"}, {20, 1, 2, "News"}, {21, 1, 2, "Music"}};
    c.streams = {{1, 1, {{1, 10}}, "One", "", "mms://one"},
                 {2, 1, {}, "Two", "", "mms://two"},
                 {3, 1, {{2, 21}}, "Three", "", "mms://three"}};
    return c;
}

class UpdateWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test starts from a freshly created catalog file, and message boxes are captured in
        // boxes instead of being shown.
        CreateCatalogFile(file);
        previous_ = SetMessageHandler(
            [this](MessageKind kind, const std::string& text) { boxes.emplace_back(kind, text); });
    }
    // The previous handler is restored so that later tests see no captured boxes.
    void TearDown() override { SetMessageHandler(previous_); }

    QStringList Log(const TfrmUpdate& form) const {
        return form.meStatus->toPlainText().split('\n');
    }

    TempDir dir{"window"};
    // dir is declared before file, so it is built first and file can use it.
    const std::string file = dir.File("catalog.dat");
    std::vector<std::pair<MessageKind, std::string>> boxes;
    MessageHandler previous_;
};

} // namespace

TEST_F(UpdateWindowTest, RunsToTheEndAndShowsTheSummary) {
    CatalogServer server(SmallCatalog());
    TfrmUpdate form(nullptr, MakeConnectionString(file), server.BaseUrl());
    EXPECT_EQ(form.windowTitle(), "Update");
    // ShowModal blocks until the worker's last message closes the window.
    form.ShowModal(); // the worker's last message closes it
    EXPECT_EQ(Log(form),
              (QStringList{
                  "Process started...", "Connecting...", "Read and calculate filter groups list...",
                  "Load new(updated) filter groups (2)... 2", "Read and calculate filter items...",
                  "Load new(updated) filter items (3)... 3", "Read and calculate streams...",
                  "Load new(updated) streams (3)... 3", "Complete!"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, MessageKind::Info);
    // The box joins the result and the count with "\r".
    EXPECT_EQ(boxes[0].second, "Update complete!\rItems modified - 8");
    EXPECT_EQ(CountOf(file, "SELECT COUNT(*) FROM STREAMS"), 3);
}

TEST_F(UpdateWindowTest, StopEndsAStalledRequestAtOnce) {
    CatalogServer server(SmallCatalog());
    server.SetOverride("get_streams_ids.php", [](const HttpRequest&, HttpReply r) {
        r.mode = HttpReply::Mode::Stall;
        return r;
    });
    TfrmUpdate form(nullptr, MakeConnectionString(file), server.BaseUrl());
    QElapsedTimer clicked;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The 10 ms timer clicks Cancel only once, as soon as the server holds a stalled
        // connection.
        if (server.Http().StalledConnections() > 0 && !clicked.isValid()) {
            clicked.start();
            form.btnCancel->click();
        }
    });
    poll.start(10);
    form.ShowModal();
    EXPECT_TRUE(clicked.isValid());
    EXPECT_LT(clicked.elapsed(), 600);
    ASSERT_EQ(boxes.size(), 1u);
    // Cancelling during the streams step keeps 2 groups + 3 items = 5 changes and still reports
    // completion.
    EXPECT_EQ(boxes[0].second, "Update complete!\rItems modified - 5");
    EXPECT_EQ(Log(form).last(), "Complete!");
}

TEST_F(UpdateWindowTest, ClosingTheWindowDoesNotWaitForASilentServer) {
    CatalogServer server(SmallCatalog());
    server.SetOverride("get_groups_ids.php", [](const HttpRequest&, HttpReply r) {
        r.mode = HttpReply::Mode::Stall;
        return r;
    });
    TfrmUpdate form(nullptr, MakeConnectionString(file), server.BaseUrl());
    QElapsedTimer closed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (server.Http().StalledConnections() > 0 && !closed.isValid()) {
            closed.start();
            // Closing during the very first request leaves nothing stored, hence 0 changes.
            form.close(); // as the title bar's close button or Escape
        }
    });
    poll.start(10);
    form.ShowModal();
    EXPECT_LT(closed.elapsed(), 600);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Update complete!\rItems modified - 0");
}

TEST_F(UpdateWindowTest, FailureClosesTheWindowWithAnErrorBox) {
    CatalogServer server(SmallCatalog());
    // The failure in the items step leaves only the two groups stored, hence "Items modified - 2".
    server.SetOverride("get_groupitems_ids.php", [](const HttpRequest&, HttpReply) {
        return HttpReply{404, "<html/>"};
    });
    TfrmUpdate form(nullptr, MakeConnectionString(file), server.BaseUrl());
    form.ShowModal();
    const QStringList log = Log(form);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], "Cannot reach the update server: HTTP status 404");
    EXPECT_EQ(log.last(), "Update failed!");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, MessageKind::Error);
    EXPECT_EQ(boxes[0].second, "Update failed!\rItems modified - 2");
}

TEST_F(UpdateWindowTest, ProgressRewritesOnlyALastLineWithDots) {
    TfrmUpdate form(nullptr, MakeConnectionString(file), "http://127.0.0.1:1/");
    const auto post = [&](QEvent* e) {
        // sendPostedEvents delivers the event at once, so each check sees its effect.
        QCoreApplication::postEvent(&form, e);
        QCoreApplication::sendPostedEvents(&form);
    };
    // Progress with no log line to rewrite changes nothing.
    post(new UpdateProgressEvent(1, 2)); // empty log: nothing
    EXPECT_EQ(form.meStatus->toPlainText(), "");
    post(new UpdateStatusEvent("Load new(updated) filter groups (12)..."));
    post(new UpdateProgressEvent(1, 12));
    // Progress sets both the bar's value and its maximum.
    EXPECT_EQ(form.pbNames->value(), 1);
    EXPECT_EQ(form.pbNames->maximum(), 12);
    post(new UpdateProgressEvent(12, 12));
    EXPECT_EQ(form.meStatus->toPlainText(), "Load new(updated) filter groups (12)... 12");
    EXPECT_EQ(form.pbNames->value(), 12);
    post(new UpdateStatusEvent("Complete!"));
    // A new status line resets the bar to 0.
    EXPECT_EQ(form.pbNames->value(), 0); // a new step starts empty
    post(new UpdateProgressEvent(3, 12));
    // "Complete!" does not end in dots, so later progress leaves the text as it was.
    EXPECT_EQ(Log(form), (QStringList{"Load new(updated) filter groups (12)... 12", "Complete!"}));
}

int main(int argc, char** argv) {
    // The QApplication must exist before any widget is created.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
