// Program entry: foundation start-up, the application object, the main
// window and its message loop.
#include "MainForm.h"
#include "UiLog.h"
#include "foundation/SoftRegistry.h"
#include "foundation/ui/MessageBoxes.h"

#include <QApplication>

#include <clocale>

int main(int argc, char* argv[]) {
    quendra::InitFoundation();
    // The video engines draw into native child windows; siblings of those
    // must not become native windows too.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    // The player library reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Quendra");
    quendra::InstallMessageBoxes();
    quendra::SetMessageHandler(quendra::LoggingMessageHandler(quendra::SetMessageHandler({})));
    int exitCode = 0;
    {
        quendra::TfrmMain mainWindow;
        quendra::AttachUiLog(mainWindow);
        mainWindow.show();
        exitCode = app.exec();
    }
    quendra::ShutdownFoundation();
    return exitCode;
}
