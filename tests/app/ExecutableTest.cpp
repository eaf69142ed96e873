// Starts the real program under the X server. With a fixture catalog beside
// it: waits for the main window to reach its full size and screenshots it
// (kept in the build tree as artifacts/quendra-main.png). Without a catalog
// and template: the error box, and exit code 1 once it is closed.
#include "CatalogFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <set>

namespace quendra {
namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The id of the visible top-level window with this title, or empty.
QString FindWindow(const QString& title) {
    return RunTool("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"})
        .section('\n', 0, 0);
}
QString FindMainWindow() {
    return FindWindow("Quendra");
}

QSize WindowSize(const QString& id) {
    QSize size;
    for (const QString& line :
         RunTool("xdotool", {"getwindowgeometry", "--shell", id}).split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

template <class Condition> bool WaitFor(Condition condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A copy of the program in its own folder, with its own settings and store.
class ProgramCopy {
public:
    ProgramCopy() {
        program_ = dir_.path() + "/quendra";
        QFile::copy(QUENDRA_EXECUTABLE, program_);
    }
    QString Folder() const { return dir_.path(); }
    void Start(QProcess& process) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", dir_.path());
        environment.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        environment.insert("XDG_DATA_HOME", dir_.path() + "/data");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program_, {});
    }

private:
    QTemporaryDir dir_;
    QString program_;
};

TEST(Executable, ShowsTheMainWindowWithTheCatalog) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under an X server";
    ASSERT_TRUE(FindMainWindow().isEmpty()) << "another main window is already open";
    ProgramCopy copy;
    fixture::CreateSmallCatalog((copy.Folder() + "/quendra.dat").toStdString());
    QProcess quendra;
    copy.Start(quendra);
    ASSERT_TRUE(quendra.waitForStarted());

    QString id;
    EXPECT_TRUE(WaitFor([&] { return !(id = FindMainWindow()).isEmpty(); }, 10000));
    if (!id.isEmpty()) {
        // The window opens small and grows to its designed size.
        EXPECT_TRUE(WaitFor([&] { return WindowSize(id) == QSize(624, 405); }, 10000))
            << WindowSize(id).width() << "x" << WindowSize(id).height();
        QThread::msleep(300);
        QDir().mkpath(QUENDRA_ARTIFACT_DIR);
        const QString shot = QString(QUENDRA_ARTIFACT_DIR) + "/quendra-main.png";
        QFile::remove(shot);
        RunTool("import", {"-window", id, shot});
        QImage image(shot);
        ASSERT_FALSE(image.isNull()) << "no screenshot";
        EXPECT_EQ(image.size(), QSize(624, 405));
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20u) << "the window looks blank";
    }
    EXPECT_EQ(quendra.state(), QProcess::Running);
    quendra.terminate();
    if (!quendra.waitForFinished(5000))
        quendra.kill();
}

TEST(Executable, DatabaseFailureShowsTheErrorBoxAndEndsWithCodeOne) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under an X server";
    ProgramCopy copy; // neither a catalog nor a template beside it
    QProcess quendra;
    copy.Start(quendra);
    ASSERT_TRUE(quendra.waitForStarted());
    QString id;
    EXPECT_TRUE(WaitFor([&] { return !(id = FindWindow("Error")).isEmpty(); }, 10000));
    EXPECT_TRUE(FindMainWindow().isEmpty());
    if (!id.isEmpty()) {
        RunTool("xdotool", {"windowfocus", "--sync", id});
        RunTool("xdotool", {"key", "Return"}); // the box's one button, "Ok"
    }
    EXPECT_TRUE(quendra.waitForFinished(10000));
    EXPECT_EQ(quendra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quendra.exitCode(), 1);
    if (quendra.state() != QProcess::NotRunning)
        quendra.kill();
}

} // namespace
} // namespace quendra
