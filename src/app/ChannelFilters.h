// The statements behind the filter panel and the channel list, written in the
// catalog's SQL dialect. Numbers are formatted in decimal; no text from the
// catalog or the user is ever put into them.
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quendra {

// Values of the built-in entries of the filter-group box.
inline constexpr int kAllChannels = -3;
inline constexpr int kFavoriteChannels = -2;
inline constexpr int kHistory = -1;

// Numbers of the history periods in the item list.
enum HistoryPeriod { Today = 0, LastWeek = 1, LastTwoWeeks = 2, LastMonth = 3 };

// Well-known filter groups.
inline constexpr int kPlayerGroup = 1, kGenreGroup = 2, kCountryGroup = 3, kLanguageGroup = 4,
                     kStationTypeGroup = 5;

inline constexpr const char* kBaseSQL = "SELECT S.STREAM_ID, S.NAME, S.SITE, S.URL, S.LASTUSE, "
                                        "S.FAVORITE, S.ISACTIVE FROM STREAMS S WHERE S.ISACTIVE "
                                        "= TRUE ";
inline constexpr const char* kOrderBySQL = " ORDER BY S.NAME";
inline constexpr const char* kFilterGroupsSQL =
    "SELECT FILTERGROUP_ID, NAME FROM FILTERGROUPS WHERE ISACTIVE = TRUE ORDER BY FILTERGROUP_ID";

// What the filter panel has selected: the value of the filter-group entry
// (none when no entry is selected) and the number of the item (none when the
// item list has no selection).
struct FilterSelection {
    std::optional<int> groupValue;
    std::optional<int> itemNumber;
};

// The condition that goes between kBaseSQL and kOrderBySQL.
std::string ChannelCondition(const FilterSelection& selection);

// Active items of a group that at least one active channel has.
std::string GroupItemsSQL(int filterGroup);
// Name of the channel's item in a group.
std::string GroupItemNameSQL(int streamId, int filterGroup);
// The channel's item in a group (its player type for group 1).
std::string ChannelItemSQL(int streamId, int filterGroup);

// "Player: Real", "Player: Windows" or "Player: (none)" for an 8-bit player type.
QString PlayerLabelText(int playerType);

} // namespace quendra
