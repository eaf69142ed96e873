// Benchmark of the main window on a catalog of 100,000 active channels:
// start-up to the shown main window, every kind of filter switch (statement
// and model fill, and the whole switch with its status queries), and one row
// move (quMainAfterScroll with its five status queries). Prints figures only.
//
//   quendra_main_benchmark [channels]      (default 100000)
#include "CatalogFixture.h"
#include "ChannelQuery.h"
#include "MainForm.h"
#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/SoftRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quendra;

namespace {

double Milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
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
    InitAppPaths({.executablePath = (dir.path() + "/quendra").toStdString(), .forceWritable = 1});
    AppRegistry =
        std::make_unique<TSoftRegistry>("Quendra", RegistryRoot::CurrentUser, KEY_ALL_ACCESS,
                                        (dir.path() + "/store.ini").toStdString());
    const double build =
        Milliseconds([&] { fixture::CreateLargeCatalog(DatabaseFileName, channels); });
    std::printf("catalog: %d active channels, 5 filter groups, built in %.0f ms\n", channels,
                build);

    QApplication app(argc, argv);
    std::unique_ptr<TfrmMain> main;
    const double startup = Milliseconds([&] {
        main = std::make_unique<TfrmMain>();
        main->show(); // FormShow: skin, filter panel, first list
    });
    std::printf("start-up to shown main window: %.1f ms (%d rows listed)\n", startup,
                main->quMain->RecordCount());
    QApplication::processEvents(); // the growth

    const FilterKind kinds[] = {
        {"all channels", 0, -1},       {"favorites", 1, -1},
        {"history: Last Month", 2, 0}, {"history: Last Two Weeks", 2, 1},
        {"history: Last Week", 2, 2},  {"history: Today", 2, 3},
        {"filter item: genre", 4, 0},  {"filter item: country", 5, 3},
        {"filter item: player", 3, 1},
    };
    std::printf("\n%-26s %8s %14s %14s\n", "filter", "rows", "open+fill ms", "switch ms");
    for (const FilterKind& kind : kinds) {
        main->cmbFilterGroup->setCurrentIndex(kind.groupPosition);
        main->cmbFilterGroupChange();
        if (kind.itemRow >= 0)
            main->lbGroupItems->setCurrentRow(kind.itemRow);
        std::vector<double> open, whole;
        for (int run = 0; run < 5; ++run) {
            open.push_back(Milliseconds([&] {
                main->quMain->Close();
                main->quMain->Open();
            }));
            whole.push_back(Milliseconds([&] { main->lbGroupItemsClick(); }));
        }
        std::printf("%-26s %8d %14.1f %14.1f\n", kind.name, main->quMain->RecordCount(),
                    Median(open), Median(whole));
    }

    main->cmbFilterGroup->setCurrentIndex(0);
    main->cmbFilterGroupChange();
    std::vector<double> moves;
    const int count = main->quMain->RecordCount();
    for (int i = 1; i <= 500; ++i) {
        const int recNo = 1 + (i * 7919) % count;
        moves.push_back(Milliseconds([&] { main->quMain->SetRecNo(recNo); }));
    }
    std::vector<double> direct;
    for (int i = 0; i < 200; ++i)
        direct.push_back(Milliseconds([&] { main->quMainAfterScroll(); }));
    std::printf("\nrow move (SetRecNo + quMainAfterScroll): median %.3f ms, max %.3f ms\n",
                Median(moves), *std::max_element(moves.begin(), moves.end()));
    std::printf("quMainAfterScroll alone: median %.3f ms\n", Median(direct));
    main.reset();
    if (DbConnection)
        DbConnection->Close();
    AppRegistry.reset();
    return 0;
}
