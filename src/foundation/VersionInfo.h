// Version strings embedded in an executable. ELF files have no version
// resource, so every program links a small marker block:
//   "\x7fQVB1{" then "Key=Value\n" lines (ProductVersion, FileVersion) then "}QVB1"
// and ReadVersionInfo finds that block in any file it is given.
#pragma once

#include <string>

namespace quendra {

// False, with both outputs unchanged, when the file has no block or cannot
// be read; true otherwise, setting each output whose key the block holds.
// An empty file name means the running program.
bool ReadVersionInfo(std::string& productVersion, std::string& fileVersion,
                     const std::string& fileName = "");

} // namespace quendra
