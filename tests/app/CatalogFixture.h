// Catalog files for the tests and the benchmark, built with the program's
// own schema script.
#pragma once

#include <string>

namespace quendra::fixture {

// A small catalog with known content:
//   groups 1 Player (items 1 Real, 2 Windows), 2 Genre, 3 Country, 4 Language, 5 Station Type,
//   6 "Hidden" (inactive), 7 "Empty group" (its one item only on an
//   inactive channel);
//   channels 1 "Alpha TV" (favorite, run now), 2 "Bravo Radio" (run 3 days
//   ago), 3 "Charlie" (10 days ago, no player, an inactive country item),
//   4 "Delta" (favorite, 20 days ago), 5 "Echo" (40 days ago), 6 "Foxtrot"
//   (never run), 7 "Zulu" (inactive, favorite, run now).
void CreateSmallCatalog(const std::string& fileName);

// count active channels, five filter groups with several items each, one
// item per channel and group, some favorites and run dates.
void CreateLargeCatalog(const std::string& fileName, int count);

} // namespace quendra::fixture
