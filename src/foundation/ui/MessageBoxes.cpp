#include "foundation/ui/MessageBoxes.h"

#include "foundation/ui/ProjectForms.h"

#include <QApplication>
#include <QPushButton>

namespace quendra {

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& text) {
    const bool error = kind == MessageKind::Error;
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(error ? "Error" : "Info");
    box->setIcon(error ? QMessageBox::Critical : QMessageBox::Information);
    box->setText(text);
    box->setStyleSheet(CurrentSkinStyleSheet());
    QPushButton* ok = box->addButton("Ok", QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

MessageHandler InstallMessageBoxes() {
    return SetMessageHandler([](MessageKind kind, const std::string& text) {
        MakeMessageBox(kind, QString::fromStdString(text))->exec();
    });
}

} // namespace quendra
