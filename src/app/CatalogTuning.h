// Engine settings for browsing a large catalog on the main window's
// connection. They change how fast the channel list's statements run, never
// what they return.
#pragma once

namespace quendra {

class CatalogConnection;

// Each filter switch sorts every matching channel by name and, for a filter
// item, looks up every active channel's FILTERS row. With the engine's
// default 2 MB page cache these reads go through system calls page by page;
// a 32 MB cache, a memory-mapped file and in-memory temporary storage keep
// them in memory (about half the time of a filter-item switch on 100,000
// channels). Indexes were tried and rejected: a covering index in name order
// removes the sort of the unfiltered list but turns every filter-item lookup
// into a random probe, which is slower overall.
void TuneForBrowsing(CatalogConnection& connection);

} // namespace quendra
