#pragma once

// A database's free leaves (FreeState, JetPageDigests.h) kept up across this process's writes of it and kept
// with the file (an extended attribute naming the content's whole digest), so that the announcement of a
// rollback journal's transaction leaves them out (SQLite reuses one without journaling it) without reading
// them: they are read once, where neither the process nor the file knows them.
#include "JetPageDigests.h"

#include <map>
#include <optional>
#include <vector>

namespace jet::detail::originvfs {

// The free leaves of the content whose digest is whole, the database's first pages pages (a rollback
// journal's transaction begins from them): this process's, else those the file keeps (path), else the free
// list walked (its first page and trunks, kept or read through read) and the leaves' digests (known or
// read). None where the list does not hold together within those pages, or a read fails.
std::optional<FreeState> freeStateFor(PageDigests& pages, const char* path, const BlockReader& read,
                                      const ContentDigest& whole, quint32 count);

// What a write of the database does to its free list, gathered as it touches the pages.
struct FreeTrace
{
    std::optional<FreeState> before;      // of the content the write began from
    std::map<quint32, QByteArray> way;    // the first page and the trunks before, as they were
    std::map<quint32, ContentDigest> old; // the touched pages' digests as they were
};

// A write of the database beginning from the content whose digest is whole (path: the database).
FreeTrace traceFrom(PageDigests& pages, const char* path, const ContentDigest& whole);
// Before the write touches the pages [from, to) (the file still as it was): what the trace needs of them.
// Their digests as they are come through each.
void traceTouch(FreeTrace& trace, PageDigests& pages, const BlockReader& read, quint32 from, quint32 to);
PageDigests::EachPage traceDigests(FreeTrace& trace);

// The free leaves after the write, whose content's digest is whole and whose pages are the database's
// first count (touched: the write's pages): from those before and what the write did to the list, reading
// only trunks it changed that are not kept and pages it freed that are not known. None where that cannot
// be told exactly. Kept by the process and with the file (path).
std::optional<FreeState> freeStateAfter(const FreeTrace& trace, const std::vector<quint32>& touched,
                                        PageDigests& pages, const char* path, const BlockReader& read,
                                        const ContentDigest& whole, quint32 count);

} // namespace jet::detail::originvfs
