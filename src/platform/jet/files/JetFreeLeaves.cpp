#include "JetFreeLeaves.h"

#include "JetBigEndian.h"
#include "JetLogOrigin.h"
#include "JetOriginRecord.h"

#include <QList>

#include <algorithm>
#include <iterator>
#include <set>

#include <sys/xattr.h>

namespace jet::detail::originvfs {

namespace {

const char kAttribute[] = "user.deruroraz.wolne";
const char kAttributeVersion[] = "v1";
// The trunks a value names at most (a free list of about a quarter of a million pages at 4 KB a page).
constexpr int kKeptTrunks = 256;

QByteArray hex8(quint32 v)
{
    return QByteArray::number(v, 16).rightJustified(8, '0');
}

// Exactly hexLength lower-case hex digits.
bool parseHex(const QByteArray& field, int hexLength, quint64& out)
{
    if (field.size() != hexLength)
        return false;
    for (const char c : field)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    bool ok = false;
    out = field.toULongLong(&ok, 16);
    return ok;
}

// "v1 <whole> <leaves> <count> <highest> <trunk>...": the digests in 32 hex digits, the numbers in 8.
QByteArray attributeOf(const FreeState& s)
{
    QByteArray value = QByteArray(kAttributeVersion) + ' ' + s.whole.toHex() + ' ' + s.leaves.toHex() + ' ' +
                       hex8(s.count) + ' ' + hex8(s.highest);
    for (const quint32 t : s.trunks)
        value += ' ' + hex8(t);
    return value;
}

// The value read strictly: anything else, or trunks that cannot be the list's, gives none.
std::optional<FreeState> parseAttribute(const QByteArray& value)
{
    const QList<QByteArray> fields = value.split(' ');
    if (fields.size() < 5 || fields.size() > 5 + kKeptTrunks || fields[0] != kAttributeVersion)
        return std::nullopt;
    const std::optional<ContentDigest> whole = ContentDigest::fromHex(fields[1]);
    const std::optional<ContentDigest> leaves = ContentDigest::fromHex(fields[2]);
    quint64 count = 0;
    quint64 highest = 0;
    if (!whole || !leaves || !parseHex(fields[3], 8, count) || !parseHex(fields[4], 8, highest))
        return std::nullopt;
    FreeState s{*whole, *leaves, quint32(count), quint32(highest), {}};
    std::set<quint32> seen;
    for (qsizetype i = 5; i < fields.size(); ++i) {
        quint64 t = 0;
        if (!parseHex(fields[i], 8, t) || t < 2 || !seen.insert(quint32(t)).second)
            return std::nullopt;
        s.trunks.push_back(quint32(t));
    }
    if (s.trunks.size() > s.count)
        return std::nullopt;
    return s;
}

std::optional<FreeState> keptFreeState(const char* path, const ContentDigest& whole)
{
    QByteArray value(5 + 66 + 18 + 9 * kKeptTrunks + 1, '\0');
    const ssize_t n = ::getxattr(path, kAttribute, value.data(), size_t(value.size()));
    if (n < 0)
        return std::nullopt; // none kept, or a file system without them: the leaves are read once
    value.truncate(n);
    const std::optional<FreeState> s = parseAttribute(value);
    return s && s->whole == whole ? s : std::nullopt;
}

void keepFreeState(const char* path, const FreeState& s)
{
    if (s.trunks.size() > size_t(kKeptTrunks))
        return; // a list this long is read again by the next session that needs it
    const QByteArray value = attributeOf(s);
    if (::setxattr(path, kAttribute, value.constData(), size_t(value.size()), 0) != 0)
        ignoreErrno("free leaves not kept with the file (a file system without extended attributes too): the "
                    "next session's first rollback journal's transaction reads them");
}

// A trunk of the free list as freeLeaves reads one: the next trunk and its leaves, each within the
// database's first pages pages; none where it does not hold.
struct Trunk
{
    quint32 next = 0;
    std::vector<quint32> leaves;
};
std::optional<Trunk> trunkOf(const QByteArray& t, quint32 pages)
{
    const auto* b = reinterpret_cast<const uchar*>(t.constData());
    const quint32 n = t.size() >= 8 ? be32(b + 4) : ~quint32(0);
    if (n > quint32(t.size() / 4 - 2))
        return std::nullopt;
    Trunk out{be32(b), {}};
    for (quint32 i = 0; i < n; ++i) {
        const quint32 leaf = be32(b + 8 + 4 * i);
        if (leaf == 0 || leaf > pages)
            return std::nullopt;
        out.leaves.push_back(leaf);
    }
    return out;
}

// The digest of the page as the file holds it now.
std::optional<ContentDigest> pageNow(PageDigests& pages, const BlockReader& read, quint32 page,
                                     quint64 perPage)
{
    return pages.blocks(quint64(page - 1) * perPage, quint64(page) * perPage, read);
}

} // namespace

std::optional<FreeState> freeStateFor(PageDigests& pages, const char* path, const BlockReader& read,
                                      const ContentDigest& whole, quint32 count)
{
    std::optional<FreeState> s = pages.freeState(whole);
    if (!s)
        s = keptFreeState(path, whole);
    const auto within = [count](quint32 page) { return page <= count; };
    if (s && s->highest <= count && std::all_of(s->trunks.begin(), s->trunks.end(), within)) {
        pages.setFreeState(*s);
        pages.keepOnly(s->trunks);
        return s;
    }
    // Walked as the judgement of a torn rollback walks it.
    std::vector<quint32> way;
    const auto leaves = freeLeaves(
        [&](quint32 page) {
            way.push_back(page);
            return pages.page(page, read);
        },
        count);
    const std::vector<quint32> trunks(way.size() > 1 ? way.begin() + 1 : way.end(), way.end());
    pages.keepOnly(trunks);
    const int pageSize = pages.pageSize();
    if (!leaves || pageSize == 0)
        return std::nullopt;
    FreeState out{whole, {}, quint32(trunks.size() + leaves->size()), 0, trunks};
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    for (const quint32 leaf : *leaves) {
        const std::optional<ContentDigest> d = pageNow(pages, read, leaf, perPage);
        if (!d)
            return std::nullopt;
        out.leaves += *d;
        out.highest = std::max(out.highest, leaf);
    }
    pages.setFreeState(out);
    return out;
}

FreeTrace traceFrom(PageDigests& pages, const char* path, const ContentDigest& whole)
{
    FreeTrace trace;
    trace.before = pages.freeState(whole);
    if (!trace.before)
        trace.before = keptFreeState(path, whole);
    if (trace.before)
        pages.keepOnly(trace.before->trunks);
    return trace;
}

void traceTouch(FreeTrace& trace, PageDigests& pages, const BlockReader& read, quint32 from, quint32 to)
{
    if (!trace.before)
        return;
    const std::vector<quint32>& trunks = trace.before->trunks;
    for (quint32 p = from; p < to; ++p)
        if ((p == 1 || std::find(trunks.begin(), trunks.end(), p) != trunks.end()) && !trace.way.count(p))
            trace.way[p] = pages.page(p, read);
}

PageDigests::EachPage traceDigests(FreeTrace& trace)
{
    if (!trace.before)
        return {};
    return [&trace](quint32 page, const ContentDigest& d) { trace.old.emplace(page, d); };
}

std::optional<FreeState> freeStateAfter(const FreeTrace& trace, const std::vector<quint32>& touched,
                                        PageDigests& pages, const char* path, const BlockReader& read,
                                        const ContentDigest& whole, quint32 count)
{
    const int pageSize = pages.pageSize();
    if (!trace.before || pageSize == 0)
        return std::nullopt;
    const FreeState& before = *trace.before;
    const auto written = [&](quint32 p) { return std::binary_search(touched.begin(), touched.end(), p); };
    const QByteArray first = pages.page(1, read);
    if (first.size() < 100)
        return std::nullopt;
    const auto* head = reinterpret_cast<const uchar*>(first.constData());
    FreeState after{whole, before.leaves, be32(head + 36), before.highest, {}};
    // The list after: a trunk the write left alone is as it was, with the leaves and the next trunk it had;
    // the others are read as they are now.
    std::map<quint32, size_t> at;
    for (size_t i = 0; i < before.trunks.size(); ++i)
        at.emplace(before.trunks[i], i);
    std::vector<quint32> added;
    std::set<quint32> seen;
    for (quint32 t = be32(head + 32); t != 0;) {
        if (t > count || !seen.insert(t).second || seen.size() > after.count)
            return std::nullopt;
        after.trunks.push_back(t);
        const auto was = at.find(t);
        if (was != at.end() && !written(t)) {
            t = was->second + 1 < before.trunks.size() ? before.trunks[was->second + 1] : 0;
            continue;
        }
        const std::optional<Trunk> trunk = trunkOf(pages.page(t, read), count);
        if (!trunk)
            return std::nullopt;
        added.insert(added.end(), trunk->leaves.begin(), trunk->leaves.end());
        t = trunk->next;
    }
    // The list before: the trunks the write changed or dropped, as they were.
    std::vector<quint32> removed;
    for (const quint32 t : before.trunks) {
        if (!written(t) && seen.count(t))
            continue;
        const auto was = trace.way.find(t);
        if (written(t) && was == trace.way.end())
            return std::nullopt;
        const std::optional<Trunk> trunk =
            trunkOf(written(t) ? was->second : pages.page(t, read), ~quint32(0));
        if (!trunk)
            return std::nullopt;
        removed.insert(removed.end(), trunk->leaves.begin(), trunk->leaves.end());
    }
    std::sort(added.begin(), added.end());
    std::sort(removed.begin(), removed.end());
    std::vector<quint32> out;
    std::vector<quint32> in;
    std::set_difference(removed.begin(), removed.end(), added.begin(), added.end(), std::back_inserter(out));
    std::set_difference(added.begin(), added.end(), removed.begin(), removed.end(), std::back_inserter(in));
    if (std::adjacent_find(added.begin(), added.end()) != added.end() ||
        quint64(after.count) !=
            after.trunks.size() + (before.count - before.trunks.size()) - out.size() + in.size())
        return std::nullopt;
    // The leaves that left the list less, as they were; those that joined plus, as they are.
    const quint64 perPage = quint64(pageSize / kDigestBlock);
    for (const quint32 p : out) {
        const auto was = trace.old.find(p);
        if (written(p) && was == trace.old.end())
            return std::nullopt;
        const std::optional<ContentDigest> d = written(p) ? was->second : pageNow(pages, read, p, perPage);
        if (!d)
            return std::nullopt;
        after.leaves -= *d;
    }
    for (const quint32 p : in) {
        const std::optional<ContentDigest> d = pageNow(pages, read, p, perPage);
        if (!d)
            return std::nullopt;
        after.leaves += *d;
        after.highest = std::max(after.highest, p);
    }
    pages.setFreeState(after);
    pages.keepOnly(after.trunks);
    if (after.count > 0) // an empty list is known from the first page, which SQLite reads anyway
        keepFreeState(path, after);
    return after;
}

} // namespace jet::detail::originvfs
