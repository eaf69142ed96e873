// The playback tests on a display run inside a real QApplication, set up
// the way the program's main() sets it up.
#include "playback/PlaybackEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    quendra::PreparePlaybackEnvironment();
    QApplication app(argc, argv);
    quendra::AfterApplicationCreated();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
