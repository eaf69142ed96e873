/*
 * Loads skin colours from an INI-style theme file. ReadThemeFile bounds the file's size and
 * rejects binary data, then ColourSection collects the [Colors] keys in lower case. Every name in
 * kSkinColourNames must then be present as a valid QColor. Any failure throws SkinError with the
 * file and the reason. TFileTheme::SetThemeFile locates the file, falling back to AppDir, and
 * stores the colours and the path only after a successful read.
 */
#include "foundation/ui/FileTheme.h"

#include "foundation/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <map>

namespace quendra {

namespace {

// Checked against the file size before reading, so an oversized file is never loaded.
constexpr qint64 kMaxThemeFileSize = 64 * 1024;

[[noreturn]] void Invalid(const std::string& path, const QString& reason) {
    throw SkinError("Invalid theme file \"" + path + "\": " + reason.toStdString());
}

// Key (lower case) -> value of the [Colors] section.
std::map<QString, QString> ColourSection(const std::string& path, const QByteArray& bytes) {
    std::map<QString, QString> colours;
    bool sawColours = false, inColours = false;
    int lineNumber = 0;
    // Line numbers in errors count every line from 1, blank and comment lines included.
    for (QString line : QString::fromUtf8(bytes).split('\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            inColours =
                line.mid(1, line.size() - 2).trimmed().compare("Colors", Qt::CaseInsensitive) == 0;
            sawColours = sawColours || inColours;
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Every other line in any section needs a key before '='. A line such as "=red" or "red"
        // fails the whole file, although only [Colors] keys are kept.
        if (eq <= 0)
            Invalid(path, QString("line %1 is neither a section nor a key").arg(lineNumber));
        if (inColours)
            colours[line.left(eq).trimmed().toLower()] = line.mid(eq + 1).trimmed();
    }
    if (!sawColours)
        Invalid(path, "no [Colors] section");
    return colours;
}

} // namespace

SkinColours ReadThemeFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        Invalid(path, file.errorString());
    if (file.size() > kMaxThemeFileSize)
        Invalid(path, "too large for a theme");
    const QByteArray bytes = file.readAll();
    // A NUL byte marks the file as binary.
    if (bytes.contains('\0'))
        Invalid(path, "not a text file");
    const auto section = ColourSection(path, bytes);
    SkinColours colours;
    // The first colour name that is missing or fails to parse throws.
    for (std::size_t i = 0; i < kSkinColourNames.size(); ++i) {
        const QString name =
            QString::fromLatin1(kSkinColourNames[i].data(), kSkinColourNames[i].size());
        const auto found = section.find(name.toLower());
        if (found == section.end())
            Invalid(path, "colour " + name + " is missing");
        const QColor colour(found->second);
        if (!colour.isValid())
            Invalid(path, "colour " + name + " has no valid value \"" + found->second + "\"");
        SkinColour(colours, i) = colour;
    }
    return colours;
}

void TFileTheme::SetThemeFile(const std::string& path) {
    std::string found = path;
    // A path that is not a file is retried as its file name inside AppDir. If neither exists, the
    // current theme stays and nothing is reported.
    if (!QFileInfo(QString::fromStdString(found)).isFile()) {
        found = AppDir + QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        if (AppDir.empty() || !QFileInfo(QString::fromStdString(found)).isFile())
            return;
    }
    // colours_ and themeFile_ change only after ReadThemeFile returns, so a SkinError leaves the
    // previous theme in place.
    colours_ = ReadThemeFile(found);
    themeFile_ = found;
}

} // namespace quendra
