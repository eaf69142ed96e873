// A per-user store of 32-bit integers under one application key, the home of
// the window placements. Backed by QSettings in its native format
// (~/.config/Quendra/Quendra.conf on Linux); key paths use "/". Reads never
// create a key, writes create what they need, and every failure is silent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace quendra {

// Kept for the interface; the store has a single root and no access rights.
enum class RegistryRoot { LocalMachine, CurrentUser };
inline constexpr std::uint32_t KEY_ALL_ACCESS = 0xF003F;

// An opened key: its full path below the root.
struct RegistryKey {
    std::string path;
};

class TSoftRegistry {
public:
    // storeFile: empty for the per-user native store; a path for an INI file
    // of the same layout (used by tests and portable set-ups).
    TSoftRegistry(const std::string& name, RegistryRoot root, std::uint32_t access,
                  const std::string& storeFile = "");
    ~TSoftRegistry();

    std::optional<RegistryKey> OpenKey(const std::string& path, bool mayCreate);
    std::optional<RegistryKey> OpenSubKey(const std::string& path, bool mayCreate);
    std::int32_t ReadInteger(const std::string& path, const std::string& name,
                             std::int32_t defaultValue);
    void WriteInteger(const std::string& path, const std::string& name, std::int32_t value);
    bool KeyExists(const std::string& path) const; // path below the root

    RegistryRoot RootKey;
    std::string BasePath; // "Software/" + name + "/"
    std::uint32_t Access;

private:
    std::unique_ptr<QSettings> store_;
};

extern std::unique_ptr<TSoftRegistry> AppRegistry;

// Start-up of the foundation: file locations and the application's store.
void InitFoundation();
void ShutdownFoundation();

} // namespace quendra
