/*
 * Stores 32-bit integers in a QSettings object: either the per-user native store named after the
 * application, or a given INI file. Paths are normalized to slash-separated form. Every read or
 * write goes through OpenSubKey, which prefixes BasePath ("Software/<name>/") before calling
 * OpenKey. Reads give the default when the key or the value is missing, and writes sync at once.
 * InitFoundation creates the global AppRegistry after InitAppPaths, and ShutdownFoundation
 * destroys it.
 */
#include "foundation/SoftRegistry.h"

#include "foundation/AppPaths.h"

#include <QSettings>
#include <QString>

namespace quendra {

std::unique_ptr<TSoftRegistry> AppRegistry;

namespace {

QString Normalized(const std::string& path) {
    QString p = QString::fromStdString(path);
    p.replace('\\', '/');
    while (p.contains("//"))
        p.replace("//", "/");
    while (p.endsWith('/'))
        p.chop(1);
    while (p.startsWith('/'))
        p.remove(0, 1);
    return p;
}

} // namespace

TSoftRegistry::TSoftRegistry(const std::string& name, RegistryRoot root, std::uint32_t access,
                             const std::string& storeFile)
    : RootKey(root), BasePath("Software/" + name), Access(access),
      store_(storeFile.empty() ? std::make_unique<QSettings>(
                                     QSettings::NativeFormat, QSettings::UserScope,
                                     QString::fromStdString(name), QString::fromStdString(name))
                               : std::make_unique<QSettings>(QString::fromStdString(storeFile),
                                                             QSettings::IniFormat)) {
    // Opened before the trailing slash is added; with mayCreate it always succeeds. Afterwards
    // BasePath is the prefix for every subkey path.
    OpenKey(BasePath, true);
    BasePath += "/";
}

TSoftRegistry::~TSoftRegistry() = default;

bool TSoftRegistry::KeyExists(const std::string& path) const {
    const QString key = Normalized(path);
    // The empty path is the root, which counts as existing.
    if (key.isEmpty())
        return true;
    // beginGroup changes the shared QSettings group state, so it must be paired with endGroup
    // before any other store call.
    store_->beginGroup(key);
    const bool exists = !store_->childKeys().isEmpty() || !store_->childGroups().isEmpty();
    store_->endGroup();
    return exists;
}

// A key that was only created holds no values; QSettings keeps no empty
// groups, so such a key appears once its first value is written.
std::optional<RegistryKey> TSoftRegistry::OpenKey(const std::string& path, bool mayCreate) {
    if (KeyExists(path) || mayCreate)
        return RegistryKey{Normalized(path).toStdString()};
    return std::nullopt;
}

std::optional<RegistryKey> TSoftRegistry::OpenSubKey(const std::string& path, bool mayCreate) {
    return OpenKey(BasePath + path, mayCreate);
}

std::int32_t TSoftRegistry::ReadInteger(const std::string& path, const std::string& name,
                                        std::int32_t defaultValue) {
    const auto key = OpenSubKey(path, false);
    if (!key)
        return defaultValue;
    // A missing value, or one that is not a number, leaves ok false and gives the default.
    const QVariant value =
        store_->value(QString::fromStdString(key->path) + "/" + QString::fromStdString(name));
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    return ok ? static_cast<std::int32_t>(number) : defaultValue;
}

void TSoftRegistry::WriteInteger(const std::string& path, const std::string& name,
                                 std::int32_t value) {
    const auto key = OpenSubKey(path, true);
    if (!key)
        return;
    store_->setValue(QString::fromStdString(key->path) + "/" + QString::fromStdString(name),
                     static_cast<int>(value));
    // Writes to the backing store after every value rather than only on destruction.
    store_->sync(); // failures stay silent, as with every store operation
}

void InitFoundation() {
    InitAppPaths();
    AppRegistry =
        std::make_unique<TSoftRegistry>("Quendra", RegistryRoot::LocalMachine, KEY_ALL_ACCESS);
}

void ShutdownFoundation() {
    AppRegistry.reset();
}

} // namespace quendra
