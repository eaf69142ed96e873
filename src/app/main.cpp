// Program entry: foundation start-up, the application object, the main
// window and its message loop.
#include "MainForm.h"
#include "UiLog.h"
#include "foundation/SoftRegistry.h"
#include "foundation/ui/MessageBoxes.h"
#include "playback/PlaybackEnvironment.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    quendra::InitFoundation();
    quendra::PreparePlaybackEnvironment();
    QApplication app(argc, argv);
    quendra::AfterApplicationCreated();
    QApplication::setApplicationName("Quendra");
    quendra::InstallMessageBoxes();
    quendra::SetMessageHandler(quendra::LoggingMessageHandler(quendra::SetMessageHandler({})));
    int exitCode = 0;
    {
        quendra::TfrmMain mainWindow;
        // The log is attached after the window exists and before it is shown.
        quendra::AttachUiLog(mainWindow);
        mainWindow.show();
        exitCode = app.exec();
    }
    quendra::ShutdownFoundation();
    return exitCode;
}
