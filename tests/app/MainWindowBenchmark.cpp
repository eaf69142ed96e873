// Benchmark of the main window on a catalog of 100,000 active channels:
// start-up to the shown main window, every kind of filter switch (statement
// and model fill, and the whole switch with its status queries), and one row
// move (quMainAfterScroll with its five status queries). Prints figures only.
//
//   quendra_main_benchmark [channels [folder]]
// channels defaults to 100000; with a folder the catalog is kept there as
// quendra.dat and reused by the next run (built only when missing).
#include "CatalogFixture.h"
#include "ChannelQuery.h"
#include "MainForm.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/SoftRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace quendra;

namespace {

double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU time of this thread for the last Milliseconds() call: on a busy machine
// the wall-clock figure includes waiting for a core, this one does not.
double LastCpu = 0;

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpuStart = ThreadCpuMilliseconds();
    timer.start();
    work();
    LastCpu = ThreadCpuMilliseconds() - cpuStart;
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct FilterKind {
    const char* name;
    int groupPosition;
    int itemRow; // row of the item list, -1 for none
};

} // namespace

int main(int argc, char** argv) {
    const int channels = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    const QString folder = argc > 2 ? QString(argv[2]) : dir.path();
    AppPathOptions paths;
    paths.executablePath = (folder + "/quendra").toStdString();
    paths.forceWritable = 1;
    InitAppPaths(paths);
    AppRegistry =
        std::make_unique<TSoftRegistry>("Quendra", RegistryRoot::CurrentUser, KEY_ALL_ACCESS,
                                        (dir.path() + "/store.ini").toStdString());
    if (argc <= 2 || !QFile::exists(QString::fromStdString(DatabaseFileName))) {
        const double build =
            Milliseconds([&] { fixture::CreateLargeCatalog(DatabaseFileName, channels); });
        std::printf("catalog: %d active channels, 5 filter groups, built in %.0f ms\n", channels,
                    build);
    }

    // Start-up: the application object, the main window's construction and
    // its first showing (skin, filter panel, first list), before the growth.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TfrmMain> main;
    double created = 0, createdCpu = 0;
    const double startup = Milliseconds([&] {
        app = std::make_unique<QApplication>(argc, argv);
        created = Milliseconds([&] { main = std::make_unique<TfrmMain>(); });
        createdCpu = LastCpu;
        main->show();
    });
    std::printf("start-up to shown main window (%s): %.1f ms wall, %.1f ms cpu (%d rows "
                "listed); of it the window's construction %.1f / %.1f ms\n",
                qPrintable(QApplication::platformName()), startup, LastCpu,
                main->quMain->RecordCount(), created, createdCpu);
    QApplication::processEvents(); // the growth

    const FilterKind kinds[] = {
        {"all channels", 0, -1},       {"favorites", 1, -1},
        {"history: Last Month", 2, 0}, {"history: Last Two Weeks", 2, 1},
        {"history: Last Week", 2, 2},  {"history: Today", 2, 3},
        {"filter item: genre", 4, 0},  {"filter item: country", 5, 3},
        {"filter item: player", 3, 1},
    };
    std::printf("\n%-26s %7s %22s %22s\n", "filter", "rows", "open+fill ms wall/cpu",
                "switch ms wall/cpu");
    for (const FilterKind& kind : kinds) {
        main->cmbFilterGroup->setCurrentIndex(kind.groupPosition);
        main->cmbFilterGroupChange();
        if (kind.itemRow >= 0)
            main->lbGroupItems->setCurrentRow(kind.itemRow);
        std::vector<double> open, openCpu, whole, wholeCpu;
        for (int run = 0; run < 5; ++run) {
            open.push_back(Milliseconds([&] {
                main->quMain->Close();
                main->quMain->Open();
            }));
            openCpu.push_back(LastCpu);
            whole.push_back(Milliseconds([&] { main->lbGroupItemsClick(); }));
            wholeCpu.push_back(LastCpu);
        }
        std::printf("%-26s %7d %13.1f / %6.1f %13.1f / %6.1f\n", kind.name,
                    main->quMain->RecordCount(), Median(open), Median(openCpu), Median(whole),
                    Median(wholeCpu));
    }

    main->cmbFilterGroup->setCurrentIndex(0);
    main->cmbFilterGroupChange();
    std::vector<double> statement, statementCpu;
    for (int run = 0; run < 3; ++run) {
        statement.push_back(Milliseconds([&] {
            auto query = OpenQuery(*DbConnection, main->quMain->SQL(), true);
            while (!query->Eof())
                query->Next();
        }));
        statementCpu.push_back(LastCpu);
    }
    std::printf("\nstatement alone, all channels, rows stepped not stored: %.1f / %.1f ms\n",
                Median(statement), Median(statementCpu));
    std::vector<double> moves, movesCpu;
    const int count = main->quMain->RecordCount();
    for (int i = 1; i <= 500; ++i) {
        const int recNo = 1 + (i * 7919) % count;
        moves.push_back(Milliseconds([&] { main->quMain->SetRecNo(recNo); }));
        movesCpu.push_back(LastCpu);
    }
    std::vector<double> direct;
    for (int i = 0; i < 200; ++i)
        direct.push_back(Milliseconds([&] { main->quMainAfterScroll(); }));
    std::printf("row move (SetRecNo + quMainAfterScroll): median %.3f ms wall, %.3f ms cpu, "
                "max %.3f ms wall\n",
                Median(moves), Median(movesCpu), *std::max_element(moves.begin(), moves.end()));
    std::printf("quMainAfterScroll alone: median %.3f ms\n", Median(direct));
    main.reset();
    app.reset();
    if (DbConnection)
        DbConnection->Close();
    AppRegistry.reset();
    return 0;
}
