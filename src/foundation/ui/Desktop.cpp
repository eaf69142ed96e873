/*
 * Hands only addresses that AddressToOpen accepts, parsed in tolerant mode, to QDesktopServices.
 * It scales design pixel sizes by the primary screen's logical horizontal DPI through
 * ScaleValueByDpi.
 */
#include "foundation/ui/Desktop.h"

#include "foundation/Common.h"
#include "foundation/TextRoutines.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace quendra {

void OpenURL(const std::string& address) {
    const auto url = AddressToOpen(address);
    if (!url)
        return;
    QDesktopServices::openUrl(QUrl(QString::fromStdString(*url), QUrl::TolerantMode));
}

int ScaleByDPI(int value) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return ScaleValueByDpi(value, screen ? screen->logicalDotsPerInchX() : 96.0);
}

} // namespace quendra
