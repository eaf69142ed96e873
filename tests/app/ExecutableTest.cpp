// Starts the real program under the X server with a fixture catalog beside
// it, waits for its main window to reach its full size, and screenshots it.
// The screenshot stays in the build tree (artifacts/quendra-main.png).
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

// The id of the visible top-level window titled "Quendra", or empty.
QString FindMainWindow() {
    return RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Quendra$"})
        .section('\n', 0, 0);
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

TEST(Executable, ShowsTheMainWindowWithTheCatalog) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "runs under an X server";
    ASSERT_TRUE(FindMainWindow().isEmpty()) << "another main window is already open";
    QTemporaryDir dir;
    const QString program = dir.path() + "/quendra";
    ASSERT_TRUE(QFile::copy(QUENDRA_EXECUTABLE, program));
    fixture::CreateSmallCatalog((dir.path() + "/quendra.dat").toStdString());

    QProcess quendra;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.path());
    environment.insert("XDG_CONFIG_HOME", dir.path() + "/config");
    environment.insert("XDG_DATA_HOME", dir.path() + "/data");
    quendra.setProcessEnvironment(environment);
    quendra.setProcessChannelMode(QProcess::ForwardedChannels);
    quendra.start(program, {});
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

} // namespace
} // namespace quendra
