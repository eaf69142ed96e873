/*
 * Turns ShowError and ShowInfo messages into modal Qt boxes in the current skin, and reports
 * errors caught by GuardHandler. Such errors go through a replaceable reporter, or through a box
 * of their own while the reporter is empty. The reporter lives in a function-local static that
 * starts out empty.
 */
#include "foundation/ui/MessageBoxes.h"

#include "foundation/ui/ProjectForms.h"

#include <QApplication>
#include <QPushButton>

#include <utility>

namespace quendra {

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text) {
    const bool error = kind == MessageKind::Error;
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(error ? "Error" : "Info");
    box->setIcon(error ? QMessageBox::Critical : QMessageBox::Information);
    // Messages break lines with a lone carriage return; a label breaks only on "\n".
    QString shown = text;
    // The carriage-return and line-feed pair is replaced first, so it gives one break rather than
    // two.
    shown.replace("\r\n", "\n").replace('\r', '\n');
    box->setText(shown);
    box->setStyleSheet(CurrentSkinStyleSheet());
    // Ok is both the default and the escape button, so Enter, Escape and closing the box all end
    // exec.
    QPushButton* ok = box->addButton("Ok", QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

namespace {
HandlerErrorReporter& Reporter() {
    static HandlerErrorReporter reporter;
    return reporter;
}
} // namespace

HandlerErrorReporter SetHandlerErrorReporter(HandlerErrorReporter reporter) {
    // Hands back the old reporter so a test can put it back; passing an empty function brings back
    // the fallback box.
    return std::exchange(Reporter(), std::move(reporter));
}

void ReportHandlerError(const std::string& text) {
    if (Reporter()) {
        Reporter()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setStyleSheet(CurrentSkinStyleSheet());
    box.exec();
}

MessageHandler InstallMessageBoxes() {
    return SetMessageHandler([](MessageKind kind, const std::string& text) {
        MakeMessageBox(kind, QString::fromStdString(text))->exec();
    });
}

} // namespace quendra
