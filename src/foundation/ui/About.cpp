/*
 * Builds the About dialog at a fixed client size, with labels placed by absolute geometry, a drawn
 * emblem, a support link and an Ok button. FormShow centres the window on the primary screen, then
 * fills the version label from the running program's version block via ReadVersionInfo. ShowAbout
 * runs a stack-owned instance modally.
 */
#include "foundation/ui/About.h"

#include "foundation/VersionInfo.h"
#include "foundation/ui/URLLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace quendra {

namespace {

constexpr const char* kVersionCaption = "Version %s (build %s)";
constexpr int kClientWidth = 330, kClientHeight = 201;

// The application's emblem: a small television with an aerial.
QPixmap Emblem() {
    // 24 by 31 pixels, the same size as the Image1 label it is shown in.
    QPixmap pixmap(24, 31);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#1F6F78"), 1.5));
    p.drawLine(QPointF(8, 2), QPointF(12, 9));
    p.drawLine(QPointF(16, 2), QPointF(12, 9));
    p.setBrush(QColor("#2A9D8F"));
    p.drawRoundedRect(QRectF(1.5, 9.5, 21, 16), 3, 3);
    p.setBrush(QColor("#E9F5F3"));
    p.drawRoundedRect(QRectF(4.5, 12.5, 15, 10), 2, 2);
    p.drawLine(QPointF(7, 26), QPointF(5, 30));
    p.drawLine(QPointF(17, 26), QPointF(19, 30));
    return pixmap;
}

// Fills the caption's two "%s" in order, as the designed text has them.
QString FormatVersion(QString caption, const std::string& product, const std::string& file) {
    // Each pass replaces the first remaining "%s"; a caption with fewer placeholders drops the
    // extra values.
    for (const std::string& value : {product, file}) {
        const qsizetype at = caption.indexOf("%s");
        if (at >= 0)
            caption.replace(at, 2, QString::fromStdString(value));
    }
    return caption;
}

// The label is created with parent, which owns it and deletes it together with the form.
QLabel* Label(QWidget* parent, const char* name, const QString& text, const QRect& bounds) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner, FormPlacement placement)
    : TProgramForm(owner,
                   {"frmAbout", "About Quendra Software", QRect(0, 0, kClientWidth, kClientHeight)},
                   placement) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Fixed to the designed client size so the absolute geometries below stay in place.
    setFixedSize(kClientWidth, kClientHeight);
    QFont designFont = font();
    designFont.setPixelSize(11);
    setFont(designFont);

    QLabel* name = Label(this, "lblAppName", "Quendra", QRect(52, 36, 269, 30));
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = designFont;
    nameFont.setBold(true);
    nameFont.setPixelSize(19);
    name->setFont(nameFont);
    name->setStyleSheet("color: teal;");

    QLabel* image = Label(this, "Image1", QString(), QRect(30, 52, 24, 31));
    image->setPixmap(Emblem());

    lblVersion = Label(this, "lblVersion", kVersionCaption, QRect(123, 76, 98, 13));
    // adjustSize may then widen the label for longer text, but never shrinks it below its designed
    // 98 pixels.
    lblVersion->setMinimumWidth(lblVersion->width());
    lblVersion->adjustSize();

    suiURLLabel1 = new TURLLabel(QString("For customer service, please see ") + kSupportAddress,
                                 kSupportAddress, this);
    suiURLLabel1->setObjectName("suiURLLabel1");
    suiURLLabel1->setGeometry(12, 107, 304, 37);

    QLabel* legal = Label(this, "Label3", "Copyright \u00A9 2026 the Quendra developers.",
                          QRect(11, 154, 227, 39));
    legal->setWordWrap(true);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("btnOk");
    ok->setGeometry(243, 161, 75, 25);
    ok->setDefault(true);
    // Reports modal result 1 through SetModalResult.
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(1); });
}

void TfrmAbout::FormShow() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect outer = WindowRect();
        // Centres the whole window frame, not just the client area, on the screen's available
        // area.
        outer.moveCenter(screen->availableGeometry().center());
        move(outer.topLeft());
    }
    std::string productVersion, fileVersion;
    // Without a version block, the label keeps the caption it was built with.
    if (!ReadVersionInfo(productVersion, fileVersion))
        return;
    lblVersion->setText(FormatVersion(kVersionCaption, productVersion, fileVersion));
    // Resized again so the label fits the filled-in text.
    lblVersion->adjustSize();
}

void ShowAbout() {
    // A stack object, destroyed with all its child widgets when ShowModal returns.
    TfrmAbout about(nullptr, FormPlacement::CreateWithPlacement(false, false));
    about.ShowModal();
}

} // namespace quendra
