/*
 * Builds the SQL text for the filter panel, the channel list and the status panels by formatting
 * integers into fixed patterns. ChannelCondition turns a FilterSelection into a fragment that is
 * appended to the channel list's base statement. For the history entry that fragment tests
 * S.LASTUSE; for a real group it is a subquery on FILTERS. The other builders give the lookups for
 * filling the item list and for naming a channel's item in a group, and PlayerLabelText turns a
 * player number into a label.
 */
#include "ChannelFilters.h"

#include <QByteArray>

namespace quendra {

namespace {

// Both overloads use printf semantics through QString::asprintf; every pattern in this file has
// only %d, and only ints are passed.
std::string Format(const char* pattern, int a) {
    return QString::asprintf(pattern, a).toStdString();
}
std::string Format(const char* pattern, int a, int b) {
    return QString::asprintf(pattern, a, b).toStdString();
}

// Today compares the year, month and day of Now() with those of LASTUSE; the other periods compare
// Now() - S.LASTUSE with a count, e.g. LastWeek gives "<= 7". An unknown period gives an empty
// condition, so every active channel is listed.
std::string HistoryCondition(int period) {
    switch (period) {
    case Today:
        return " AND ( ( YEAR( Now() ) = YEAR( S.LASTUSE ) ) AND ( MONTH( Now() ) = MONTH( "
               "S.LASTUSE ) ) AND ( DAY( Now() ) = DAY( S.LASTUSE ) ) ) ";
    case LastWeek:
        return Format(" AND ( ( Now() - S.LASTUSE ) <= %d ) ", 7);
    case LastTwoWeeks:
        return Format(" AND ( ( Now() - S.LASTUSE ) <= %d ) ", 14);
    case LastMonth:
        return Format(" AND ( ( Now() - S.LASTUSE ) <= %d ) ", 30);
    default:
        return {};
    }
}

} // namespace

std::string ChannelCondition(const FilterSelection& selection) {
    // With no group entry selected the condition is always false, so the list opens empty.
    if (!selection.groupValue)
        return " AND 1 = 2 ";
    const int value = *selection.groupValue;
    // All channels and favorites ignore the item number; only the other values need an item.
    if (value == kAllChannels)
        return {};
    if (value == kFavoriteChannels)
        return " AND S.FAVORITE = TRUE ";
    // History or a real group with no selected item adds no condition and lists every active
    // channel.
    if (!selection.itemNumber)
        return {};
    if (value == kHistory)
        return HistoryCondition(*selection.itemNumber);
    // A real group keeps channels that have a matching FILTERS row; group 2 with item 7 formats
    // "F.FILTERGROUP_ID = 2 AND F.GROUPITEM_ID = 7".
    return Format(" AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE F.FILTERGROUP_ID = %d AND "
                  "F.GROUPITEM_ID = %d AND F.STREAM_ID = S.STREAM_ID ) ) ",
                  value, *selection.itemNumber);
}

// Nested subqueries keep an item only if some FILTERS row links it to a STREAMS row that is
// active.
std::string GroupItemsSQL(int filterGroup) {
    return Format("SELECT G.GROUPITEM_ID, NAME FROM GROUPITEMS G WHERE FILTERGROUP_ID = %d AND "
                  "ISACTIVE = TRUE AND ( 1 = ( SELECT TOP 1 1 FROM FILTERS F WHERE "
                  "F.FILTERGROUP_ID = G.FILTERGROUP_ID AND F.GROUPITEM_ID = G.GROUPITEM_ID AND ( 1 "
                  "= ( SELECT TOP 1 1 FROM  STREAMS S WHERE S.STREAM_ID = F.STREAM_ID AND "
                  "S.ISACTIVE = TRUE ) ) ) )",
                  filterGroup);
}

// TOP 1 picks a single item when a channel has several in the group.
std::string GroupItemNameSQL(int streamId, int filterGroup) {
    return Format("SELECT TOP 1 NAME FROM GROUPITEMS WHERE GROUPITEM_ID = ( SELECT TOP 1 "
                  "GROUPITEM_ID FROM FILTERS WHERE STREAM_ID = %d AND FILTERGROUP_ID = %d )",
                  streamId, filterGroup);
}

std::string ChannelItemSQL(int streamId, int filterGroup) {
    return Format("SELECT TOP 1 GROUPITEM_ID FROM FILTERS WHERE STREAM_ID = %d AND FILTERGROUP_ID "
                  "= %d",
                  streamId, filterGroup);
}

// Only the low 8 bits count, so 0x101 gives 1 and "Player: Real".
QString PlayerLabelText(int playerType) {
    switch (playerType & 0xFF) {
    case 1:
        return "Player: Real";
    case 2:
        return "Player: Windows";
    default:
        return "Player: (none)";
    }
}

} // namespace quendra
