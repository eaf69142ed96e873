/*
 * Helpers for the display tests. WaitUntil pumps events with a 50 ms timer running, so the
 * condition is checked even when nothing else arrives. NonBlackShare grabs a screen area and
 * counts the pixels whose brightest channel exceeds 48. MessageRecorder installs a message handler
 * that files each text as an error or an info, and puts the previous handler back when it is
 * destroyed.
 */
#include "PlaybackTestSupport.h"

#include "foundation/Msg.h"
#include "playback/EventPump.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace quendra::test {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QTimer tick; // the condition may change without any event for this process
    tick.start(50);
    return PumpEventsUntil(condition, timeout);
}

double NonBlackShare(const QRect& globalRect) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage image =
        screen
            ->grabWindow(0, globalRect.x(), globalRect.y(), globalRect.width(), globalRect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    // A failed or empty grab gives 0 rather than a division by zero.
    if (image.isNull() || image.width() * image.height() == 0)
        return 0;
    long bright = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qMax(qRed(line[x]), qMax(qGreen(line[x]), qBlue(line[x]))) > 48)
                ++bright;
    }
    return static_cast<double>(bright) / (image.width() * image.height());
}

double NonBlackShare(const QWidget* widget) {
    // The widget's rectangle is mapped to global screen coordinates, which the grab needs.
    return NonBlackShare(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

MessageRecorder::MessageRecorder() {
    previous_ = SetMessageHandler([this](MessageKind kind, const std::string& text) {
        (kind == MessageKind::Error ? errors : infos).push_back(text);
    });
}

MessageRecorder::~MessageRecorder() {
    SetMessageHandler(previous_);
}

} // namespace quendra::test
