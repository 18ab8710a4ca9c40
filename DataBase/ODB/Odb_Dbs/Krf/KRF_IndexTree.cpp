// Index trees: search, stepping, entry data, insertion with page splits and
// removal of entries.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <array>

namespace KRF {

namespace {

struct Target {
    int index;
    const std::uint8_t* key;
    std::int32_t record;
    int chunk;
    Override ov;
};

int sign(long a) { return a < 0 ? -1 : a > 0 ? 1 : 0; }

// The order of an entry's key against the target's, whatever the key type,
// and the overrides that put the target before or after every key.
struct AnyKeyOrder {
    const KRF_Context* ctx;
    const Target& t;
    int keyType;
    int operator()(const std::uint8_t* key) const
    {
        if (t.ov == Override::BeforeAll) {
            return 1;
        }
        if (t.ov == Override::AfterAll) {
            return -1;
        }
        return compareKeys(ctx, t.index, keyType, key, t.key);
    }
};

// The same for keys ordered as `Order` (see compareKeysAs) and no override,
// known when compiled: the steps of a search need no dispatch on the key
// type.
template <int Order>
struct ScalarKeyOrder {
    const std::uint8_t* target;
    int operator()(const std::uint8_t* key) const { return compareKeysAs<Order>(key, target); }
};

// Compares an entry with the target, its key by `keyOrder`: the full result
// and the key-only result.
template <class KeyOrder>
inline void compareEntryBy(const std::uint8_t* e, const Target& t, const KeyOrder& keyOrder, int& full, int& keyOnly)
{
    if (entryIndex(e) != t.index) {
        full = keyOnly = sign(long(entryIndex(e)) - t.index);
        return;
    }
    keyOnly = keyOrder(entryKey(e));
    full = keyOnly;
    if (full == 0) {
        full = sign(long(entryRecord(e)) - long(t.record));
    }
    if (full == 0) {
        full = sign(long(entryChunk(e) & 0x7F) - long(t.chunk & 0x7F));
    }
}

void compareEntry(const KRF_Context* ctx, const std::uint8_t* e, const Target& t, int& full, int& keyOnly)
{
    compareEntryBy(e, t, AnyKeyOrder{ctx, t, indexKeyType(ctx, t.index)}, full, keyOnly);
}

int entryKeyLength(const KRF_Context* ctx, const std::uint8_t* e)
{
    return keyLength(indexKeyType(ctx, entryIndex(e)), entryKey(e));
}

// Data bytes of a leaf entry.
int entryDataLength(const KRF_Context* ctx, const std::uint8_t* e)
{
    return e[0] - 6 - entryKeyLength(ctx, e);
}

std::int32_t childOf(const std::uint8_t* e) { return getI32(e + e[0] - 3); }

// A key's length follows from its own bytes: an entry whose first keyLen key
// bytes are those of the group's key has that key, without measuring it again.
bool sameGroup(const std::uint8_t* e, int index, const std::uint8_t* key, int keyLen, std::int32_t record)
{
    // The record index's key is one byte: compared without a call.
    const std::uint8_t* k = entryKey(e);
    return entryIndex(e) == index && entryRecord(e) == record && e[0] - 6 >= keyLen &&
           (keyLen == 0 || (k[0] == key[0] && (keyLen == 1 || std::memcmp(k + 1, key + 1, std::size_t(keyLen - 1)) == 0)));
}

// First entry not smaller than the target: binary search, each step asking
// only whether the entry lies before the target; the entry found is
// compared in full once.
template <class KeyOrder>
[[gnu::always_inline]] inline int lowerBoundBy(const std::uint8_t* page, const EntryOffset* offs, int count,
                                               const Target& t, const KeyOrder& keyOrder, int& full, int& keyOnly)
{
    const int index = t.index;
    const std::int32_t record = t.record;
    const int chunk = t.chunk & 0x7F;
    const auto before = [&](const std::uint8_t* e) {
        if (entryIndex(e) != index) {
            return entryIndex(e) < index;
        }
        const int k = keyOrder(entryKey(e));
        if (k != 0) {
            return k < 0;
        }
        const std::int32_t r = entryRecord(e);
        return r != record ? r < record : (entryChunk(e) & 0x7F) < chunk;
    };
    int lo = 0;
    int n = count;
    while (n > 0) {
        const int half = n / 2;
        if (before(page + offs[lo + half])) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    full = keyOnly = 1;
    if (lo < count) {
        compareEntryBy(page + offs[lo], t, keyOrder, full, keyOnly);
    }
    return lo;
}

// Where a search lands in a page: the first entry not smaller than the
// target, and its full and key-only comparison with it.
struct PageBound {
    int slot;
    int full;
    int keyOnly;
};

// Every key type but the compound one is ordered by a comparison made for
// it, chosen once a page: out of line for the types searched less often.
// Its result comes back by value, so that the search loop's results stay
// in registers.
[[gnu::noinline]] PageBound lowerBoundByType(const KRF_Context* ctx, const std::uint8_t* page,
                                             const EntryOffset* offs, int count, const Target& t)
{
    PageBound b{0, 1, 1};
    const int keyType = indexKeyType(ctx, t.index);
    if (t.ov != Override::None || keyType == 8) {
        b.slot = lowerBoundBy(page, offs, count, t, AnyKeyOrder{ctx, t, keyType}, b.full, b.keyOnly);
        return b;
    }
    withKeyOrder(keyType, [&](auto order) {
        b.slot = lowerBoundBy(page, offs, count, t, ScalarKeyOrder<order()>{t.key}, b.full, b.keyOnly);
    });
    return b;
}

// The key types searched most, text (the record index's) and signed 32-bit
// integers (types 3 and 5), inline in each search, which it serves on every
// page: the call would save and restore the registers of the loop on each.
[[gnu::always_inline]] inline int lowerBound(const KRF_Context* ctx, const std::uint8_t* page,
                                             const EntryOffset* offs, int count, const Target& t, int& full,
                                             int& keyOnly)
{
    const int keyType = indexKeyType(ctx, t.index);
    if (t.ov == Override::None && keyType == 0) {
        return lowerBoundBy(page, offs, count, t, ScalarKeyOrder<0>{t.key}, full, keyOnly);
    }
    if (t.ov == Override::None && (keyType == 3 || keyType == 5)) {
        return lowerBoundBy(page, offs, count, t, ScalarKeyOrder<3>{t.key}, full, keyOnly);
    }
    const PageBound b = lowerBoundByType(ctx, page, offs, count, t);
    full = b.full;
    keyOnly = b.keyOnly;
    return b.slot;
}

// The position on entry `e` at `slot` of `leaf`, as setPositionFromEntry
// places it but for the note of the record's leaf.
void placeOnEntry(KRF_Context* ctx, Position* pos, std::int32_t leaf, int slot, const std::uint8_t* e)
{
    pos->leaf = leaf;
    pos->slot = slot;
    pos->entryIndex = entryIndex(e);
    const int k = entryKeyLength(ctx, e);
    // The record index's key (one byte) and a 32-bit integer are copied
    // without a call.
    if (k == 1) {
        pos->key[0] = entryKey(e)[0];
    } else if (k == 4) {
        std::memcpy(pos->key, entryKey(e), 4);
    } else if (k <= kChunkRoom) {
        std::memcpy(pos->key, entryKey(e), std::size_t(k));
    } else {
        pos->key[0] = 0;
    }
    pos->record = entryRecord(e);
    pos->chunk = entryChunk(e);
    ctx->recordNumber = pos->record;
}

[[gnu::hot]] void setPositionFromEntry(KRF_Context* ctx, Position* pos, std::int32_t leaf, int slot, const std::uint8_t* e)
{
    placeOnEntry(ctx, pos, leaf, slot, e);
    if (pos->entryIndex == kRecordIndex && (pos->chunk & 0x7F) == 0) {
        ctx->priv->recordLeaves.note(pos->record, leaf, slot, ctx->priv->hdr.recordCount);
    }
}

// How the data of an entry group is cut into chunks: every chunk but the last
// holds as many bytes as an entry has room for beside the key. Chunk numbers
// have seven bits, so a group has at most kMaxChunks chunks.
struct ChunkLayout {
    static constexpr int kMaxChunks = 128;
    ChunkLayout(int keyLen, int groupSize)
        : room(kChunkRoom - keyLen), size(groupSize), chunks(size == 0 ? 1 : (size + room - 1) / room)
    {
    }
    int offset(int c) const { return c * room; }
    int length(int c) const { return last(c) ? size - c * room : room; }
    bool last(int c) const { return c == chunks - 1; }

    int room;
    int size;
    int chunks;
};

int treeOfIndex(const KRF_ContextPrivate* p, int index) { return p->hdr.treeOf[index]; }

// Moves `page` (number `from`) to its neighbour on the same level in
// `direction` (+1 next, -1 previous), read into `buffer` (null: the pool's
// copy, not to be changed); `page` and `from` then name the neighbour. -30
// when the neighbour is on another level, is corrupt, does not link back, or
// when `hops` links were followed already and the file has no more pages
// than that: the chain then runs in a loop.
int followLink(KRF_Context* ctx, WorkPage* buffer, const std::uint8_t*& page, std::int32_t& from, int direction,
               std::int32_t& hops, const EntryOffset*& offs)
{
    // Taken before the read, which may reuse the buffer `page` is in.
    const std::int32_t link = direction > 0 ? pageNext(page) : pagePrev(page);
    const int level = pageLevel(page);
    if (++hops > ctx->priv->hdr.pagesInUse) {
        return KRF_CORRUPT_PAGE;
    }
    std::uint8_t* data = nullptr;
    const int rc = readPage(ctx, buffer, link, &data, &offs);
    if (rc != 0) {
        return rc;
    }
    const std::int32_t back = direction > 0 ? pagePrev(data) : pageNext(data);
    if (pageLevel(data) != level || back != from || offs == nullptr) {
        return KRF_CORRUPT_PAGE;
    }
    page = data;
    from = link;
    return 0;
}

int followLink(KRF_Context* ctx, WorkPage& page, std::int32_t& from, int direction, std::int32_t& hops,
               const EntryOffset*& offs)
{
    const std::uint8_t* b = page.b;
    return followLink(ctx, &page, b, from, direction, hops, offs);
}

// Inserts `entry` before entry `slot` of page bytes `b` (in a buffer of
// `room` bytes) whose entries `x` are sound (the caller found the slot
// through them); the offsets follow.
void insertAt(std::uint8_t* b, EntryIndex& x, int room, int slot, const std::uint8_t* entry)
{
    EntryOffset* offs = x.at;
    const int count = pageCount(b);
    const int size = entry[0] + 1;
    const int at = offs[slot];
    std::memmove(b + at + size, b + at, std::size_t(offs[count] - at));
    std::memcpy(b + at, entry, std::size_t(size));
    setI16(b + 14, count + 1);
    setI16(b + 16, pageFree(b) - size);
    for (int i = count; i >= slot; --i) {
        offs[i + 1] = EntryOffset(offs[i] + size);
    }
    // What a walk of the grown page would find: the new entry's own bytes,
    // and the page's end within the buffer.
    x.count = count + 1;
    x.free = pageFree(b);
    x.valid = x.count <= kMaxEntries + kPageOverflow / 7 && offs[x.count - 1] < room - 1 && entry[0] >= 6 &&
              entry[1] >= 1 && entry[1] <= kIndexCount && offs[x.count] <= room;
}

void insertAt(WorkPage& page, int slot, const std::uint8_t* entry)
{
    insertAt(page.b, page.entries, kPageSize + kPageOverflow, slot, entry);
    if (page.entries.at[page.entries.count] > kPageSize) {
        page.overflowClear = false;
    }
}

// Removes entry `slot` of a page whose entries are sound; the page's offsets
// follow.
void removeAt(WorkPage& page, int slot)
{
    EntryIndex& x = page.entries;
    EntryOffset* offs = x.at;
    const int count = pageCount(page.b);
    const int size = offs[slot + 1] - offs[slot];
    const int end = offs[count];
    std::memmove(page.b + offs[slot], page.b + offs[slot + 1], std::size_t(end - offs[slot + 1]));
    std::memset(page.b + end - size, 0, std::size_t(size));
    setI16(page.b + 14, count - 1);
    setI16(page.b + 16, pageFree(page.b) + size);
    for (int i = slot; i < count; ++i) {
        offs[i] = EntryOffset(offs[i + 1] - size);
    }
    x.count = count - 1;
    x.free = pageFree(page.b);
}

// Moves every position of this context in `leaf` at or after `slot` by `delta`.
void shiftPositions(KRF_ContextPrivate* p, std::int32_t leaf, int slot, int delta, const Position* except)
{
    p->forEachPosition([&](Position& pos) {
        if (&pos != except && pos.leaf == leaf && pos.slot >= slot) {
            pos.slot += delta;
        }
    });
}

// Splits `page` (at `pageNo`, `level` levels above the leaves) until every
// page on the way up fits, then stores it.
int storeWithSplits(KRF_Context* ctx, int index, WorkPage* page, std::int32_t pageNo, int level)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int tree = treeOfIndex(p, index);
    WorkPage parentPage;
    while (pageFree(page->b) < 0) {
        int rc = extendFile(ctx, p->hdr.treeHeight[tree] + 1);
        if (rc != 0) {
            return rc;
        }
        std::int32_t newNo = -1;
        rc = allocatePage(ctx, newNo);
        if (rc != 0) {
            return KRF_NO_RESOURCE;
        }
        if (newNo >= p->hdr.pagesInUse) {
            return KRF_BAD_NEW_PAGE;
        }
        const EntryOffset* offs = pageEntries(*page);
        if (offs == nullptr) {
            return KRF_CORRUPT_PAGE;
        }
        const int count = pageCount(page->b);
        const int limit = pageNext(page->b) == -1 ? kEntryAreaSize : kEntryAreaSize / 2;
        int kept = 0;
        while (kept < count - 1 && offs[kept + 1] - kEntriesOffset < limit) {
            ++kept;
        }
        if (kept == 0) {
            kept = 1;
        }
        const std::uint8_t* lastKept = page->b + offs[kept - 1];

        WorkPage& np = newPageBuffer();
        initPage(np.b, level, level > 0 ? childOf(lastKept) : 0);
        setI32(np.b + 4, pageNext(page->b));
        setI32(np.b + 8, pageNo);
        const int movedBytes = offs[count] - offs[kept];
        std::memcpy(np.b + kEntriesOffset, page->b + offs[kept], std::size_t(movedBytes));
        setI16(np.b + 14, count - kept);
        setI16(np.b + 16, kEntryAreaSize - movedBytes);
        np.entries.forget();

        // Separator for the parent: the last entry kept, with the new page as child.
        std::uint8_t separator[kChunkRoom + 16];
        const int k = entryKeyLength(ctx, lastKept);
        separator[0] = std::uint8_t(k + 10);
        std::memcpy(separator + 1, lastKept + 1, std::size_t(6 + k));
        setI32(separator + 7 + k, newNo);

        const std::int32_t oldNext = pageNext(page->b);
        setI32(page->b + 4, newNo);
        std::memset(page->b + offs[kept], 0, std::size_t(kPageSize + kPageOverflow - offs[kept]));
        setI16(page->b + 14, kept);
        setI16(page->b + 16, kEntryAreaSize - (offs[kept] - kEntriesOffset));
        // The kept entries stay where they were.
        page->entries.count = kept;
        page->entries.free = pageFree(page->b);
        if (level == 0) {
            p->forEachPosition([&](Position& pos) {
                if (pos.leaf == pageNo && pos.slot >= kept) {
                    pos.leaf = newNo;
                    pos.slot -= kept;
                }
            });
            const EntryOffset* moved = pageEntries(np);
            for (int i = 0; moved != nullptr && i < count - kept; ++i) {
                const std::uint8_t* e = np.b + moved[i];
                if (entryIndex(e) == kRecordIndex && (entryChunk(e) & 0x7F) == 0) {
                    p->recordLeaves.note(entryRecord(e), newNo, i, p->hdr.recordCount);
                }
            }
        }
        // Each page reaches the file before anything that points to it: the
        // new page, then the shortened page that links to it, its right
        // neighbour's back link and the parent last. A writer that dies in
        // between leaves every entry on the leaf chain.
        if ((rc = storePage(ctx, &np, newNo)) != 0 || (rc = storePage(ctx, page, pageNo)) != 0) {
            return rc;
        }
        if (oldNext != -1) {
            std::uint8_t* nb = nullptr;
            WorkPage& sb = scratchBuffer();
            if ((rc = readPage(ctx, &sb, oldNext, &nb)) != 0) {
                return rc;
            }
            setI32(sb.b + 8, newNo);
            if ((rc = storePage(ctx, &sb, oldNext)) != 0) {
                return rc;
            }
        }
        // The descent path no longer describes the tree for the shortcut.
        p->rightmost.forget(tree);

        if (pageNo == p->hdr.treeRoot[tree]) {
            std::int32_t rootNo = -1;
            if (allocatePage(ctx, rootNo) != 0) {
                return KRF_NO_RESOURCE;
            }
            initPage(parentPage.b, p->hdr.treeHeight[tree], pageNo);
            std::memcpy(parentPage.b + kEntriesOffset, separator, std::size_t(separator[0] + 1));
            setI16(parentPage.b + 14, 1);
            setI16(parentPage.b + 16, kEntryAreaSize - (separator[0] + 1));
            parentPage.entries.forget();
            p->hdr.treeRoot[tree] = rootNo;
            ++p->hdr.treeHeight[tree];
            if ((rc = storePage(ctx, &parentPage, rootNo)) != 0) {
                return rc;
            }
            return headerChanged(ctx);
        }
        const std::int32_t parentNo = p->path[level + 1];
        std::uint8_t* pb = nullptr;
        const EntryOffset* parentOffs = nullptr;
        if ((rc = readPage(ctx, &parentPage, parentNo, &pb, &parentOffs)) != 0) {
            return rc;
        }
        if (parentOffs == nullptr) {
            return KRF_CORRUPT_PAGE;
        }
        const int pc = pageCount(parentPage.b);
        int at = -1;
        if (pageLeftChild(parentPage.b) == pageNo) {
            at = 0;
        }
        for (int i = 0; i < pc && at < 0; ++i) {
            if (childOf(parentPage.b + parentOffs[i]) == pageNo) {
                at = i + 1;
            }
        }
        if (at < 0) {
            return KRF_CORRUPT_PAGE;
        }
        insertAt(parentPage, at, separator);
        page = &parentPage;
        pageNo = parentNo;
        ++level;
    }
    return storePage(ctx, page, pageNo);
}

// The rightmost leaf of the tree of `t` holds entries and `t` follows its
// last one: `leaf` then names the working buffer that holds that leaf (an
// append buffer, read into the one that took a leaf longest ago when no
// working buffer holds it) and the
// descent's path is the one remembered for it. Checked on a working
// buffer's copy or the pool's, so that a target that goes elsewhere costs no
// copy and no use of the pool.
bool appendsToRightmost(KRF_Context* ctx, const Target& t, WorkPage*& leaf, const EntryOffset*& offs)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int tree = treeOfIndex(p, t.index);
    if (!p->rightmost.holds(tree)) {
        return false;
    }
    const std::int32_t leafNo = p->rightmost.path[tree][0];
    WorkPage* holder = &leafHolder(ctx, leafNo);
    const EntryOffset* held = nullptr;
    const std::uint8_t* page = nullptr;
    if (holder->id.matches(ctx, p->handle(), leafNo)) {
        page = holder->b;
        held = pageEntries(*holder);
    } else {
        holder = nullptr;
        page = peekPage(ctx, leafNo, &held);
    }
    if (page == nullptr || held == nullptr || pageNext(page) != -1 || pageLevel(page) != 0 ||
        pageCount(page) <= 0 || pageCount(page) > kMaxEntries) {
        return false;
    }
    int f = 0;
    int k = 0;
    compareEntry(ctx, page + held[pageCount(page) - 1], t, f, k);
    if (f >= 0) {
        return false;
    }
    if (holder == nullptr) {
        holder = &takeAppendBuffer();
    }
    std::uint8_t* data = nullptr;
    if (readPage(ctx, holder, leafNo, &data, &offs) != 0 || offs == nullptr) {
        return false;
    }
    std::memcpy(p->path, p->rightmost.path[tree], sizeof p->path);
    leaf = holder;
    return true;
}

// Lands on the first entry not smaller than the target. Also reports where
// the target would be inserted; with `land` false it stops there, for a
// caller that places an entry and needs no landing (the leaves behind may be
// a long run of emptied ones). The leaves are looked at where the pool holds
// them: a caller that changes the leaf reads it into a working buffer
// itself, and a search that only reads costs no copy.
int descend(KRF_Context* ctx, const Target& t, int& outcome, InsertPoint& at, bool land = true)
{
    KRF_ContextPrivate* p = ctx->priv;
    Position* pos = position(ctx, t.index);
    if (pos == nullptr) {
        return KRF_OUT_OF_MEMORY;
    }
    WorkPage* leafPage = nullptr;
    const std::uint8_t* leaf = nullptr;
    const EntryOffset* offs = nullptr;
    int full = 1;
    int keyOnly = 1;
    int slot = -1;
    std::int32_t leafNo = -1;
    // No entry of the target's key where the target goes, on any level.
    bool keyAlone = true;

    // Appending ascending targets: the rightmost leaf, whatever was searched
    // since the descent that found it.
    if (appendsToRightmost(ctx, t, leafPage, offs)) {
        leaf = leafPage->b;
        leafNo = p->path[0];
        slot = pageCount(leaf);
    } else {
        const int tree = treeOfIndex(p, t.index);
        std::int32_t pageNo = p->hdr.treeRoot[tree];
        int level = p->hdr.treeHeight[tree] - 1;
        if (level < 0 || level >= kMaxLevels) {
            return KRF_CORRUPT_PAGE;
        }
        std::int32_t sideways = 0;
        while (level > 0) {
            std::uint8_t* page = nullptr;
            int rc = lookAtPage(ctx, pageNo, &page, &offs);
            if (rc != 0) {
                return rc;
            }
            if (pageLevel(page) != level || offs == nullptr) {
                return KRF_CORRUPT_PAGE;
            }
            const int count = pageCount(page);
            int f = 0;
            int k = 0;
            const int lo = lowerBound(ctx, page, offs, count, t, f, k);
            if (lo == count && count > 0 && pageNext(page) != -1) {
                // Every entry is smaller: try the next page of this level.
                if (++sideways > p->hdr.pagesInUse) {
                    return KRF_CORRUPT_PAGE;
                }
                pageNo = pageNext(page);
                continue;
            }
            keyAlone = keyAlone && (lo == count || k != 0);
            p->path[level] = pageNo;
            pageNo = lo == 0 ? pageLeftChild(page) : childOf(page + offs[lo - 1]);
            --level;
        }
        std::uint8_t* page = nullptr;
        int rc = lookAtPage(ctx, pageNo, &page, &offs);
        if (rc != 0) {
            return rc;
        }
        if (pageLevel(page) != 0 || pageCount(page) > kMaxEntries || offs == nullptr) {
            return KRF_CORRUPT_PAGE;
        }
        leaf = page;
        p->path[0] = pageNo;
        leafNo = pageNo;
        slot = lowerBound(ctx, leaf, offs, pageCount(leaf), t, full, keyOnly);
        keyAlone = keyAlone && (slot == pageCount(leaf) || keyOnly != 0);
        if (pageNext(leaf) == -1) {
            p->rightmost.remember(tree, p->path);
        }
    }
    at = InsertPoint{leafNo, slot, keyAlone, p->pageStores};
    pos->hops = 0;
    pos->hopDirection = 1;
    if (!land) {
        return 0;
    }

    // Past the end of the leaf: the first entry of a following non-empty leaf.
    // The landing's comparison is the leaf search's, but in another leaf.
    const bool inLeafSearched = slot < pageCount(leaf);
    while (slot >= pageCount(leaf)) {
        if (pageNext(leaf) == -1) {
            pos->leaf = leafNo < p->hdr.pagesPresent ? leafNo : -1;
            pos->slot = slot;
            pos->entryIndex = t.index + 1;
            pos->removed = 0;
            outcome = -1;
            return 0;
        }
        const int rc = followLink(ctx, nullptr, leaf, leafNo, 1, pos->hops, offs);
        if (rc != 0) {
            return rc;
        }
        if (pageCount(leaf) > kMaxEntries) {
            return KRF_CORRUPT_PAGE;
        }
        slot = 0;
    }
    const std::uint8_t* e = leaf + offs[slot];
    if (!inLeafSearched) {
        compareEntry(ctx, e, t, full, keyOnly);
    }
    setPositionFromEntry(ctx, pos, leafNo, slot, e);
    pos->removed = 0;
    outcome = full == 0 ? 0 : keyOnly == 0 ? 1 : 2;
    return 0;
}

// Reads the leaf of a position into `buffer` (null: looked at where the pool
// holds it, see readPage); its bytes in `page`, its entry offsets in `offs`.
int readPositionLeaf(KRF_Context* ctx, const Position* pos, WorkPage* buffer, const std::uint8_t*& page,
                     const EntryOffset*& offs)
{
    if (pos->leaf < 0) {
        return KRF_NO_CURRENT_RECORD;
    }
    std::uint8_t* data = nullptr;
    const int rc = readPage(ctx, buffer, pos->leaf, &data, &offs);
    if (rc != 0) {
        return rc;
    }
    if (pageLevel(data) != 0 || offs == nullptr) {
        return KRF_CORRUPT_PAGE;
    }
    page = data;
    return 0;
}

// Reads the leaf of a position into the leaf buffer; the entry offsets too.
int loadPositionLeaf(KRF_Context* ctx, const Position* pos, const EntryOffset*& offs)
{
    const std::uint8_t* page = nullptr;
    return readPositionLeaf(ctx, pos, &leafBuffer(), page, offs);
}

// One step of a position to the next (+1) or previous (-1) entry of the tree.
[[gnu::hot]] int step(KRF_Context* ctx, int index, int direction)
{
    Position* pos = position(ctx, index);
    const EntryOffset* offs = nullptr;
    int rc = loadPositionLeaf(ctx, pos, offs);
    if (rc != 0) {
        return rc;
    }
    WorkPage& leaf = leafBuffer();
    std::int32_t leafNo = pos->leaf;
    int slot = pos->slot + direction;
    // The entry stepped from, when the position rests on one (not on a
    // removed entry, nor behind the end of its index).
    const bool fromEntry = !pos->removed && pos->slot >= 0 && pos->slot < pageCount(leaf.b) &&
                           entryIndex(leaf.b + offs[pos->slot]) == pos->entryIndex;
    if (pos->hopDirection != direction) {
        pos->hops = 0;
        pos->hopDirection = std::int8_t(direction);
    }
    while (slot < 0 || slot >= pageCount(leaf.b)) {
        const std::int32_t link = direction > 0 ? pageNext(leaf.b) : pagePrev(leaf.b);
        if (link == -1) {
            pos->entryIndex += direction;
            pos->slot = direction > 0 ? pageCount(leaf.b) : -1;
            ctx->recordNumber = 0;
            return -1;
        }
        if ((rc = followLink(ctx, leaf, leafNo, direction, pos->hops, offs)) != 0) {
            return rc;
        }
        slot = direction > 0 ? 0 : pageCount(leaf.b) - 1;
    }
    // Entries out of order would let a walk come back to where it was.
    const std::uint8_t* e = leaf.b + offs[slot];
    if (fromEntry) {
        int full = 0;
        int keyOnly = 0;
        compareEntry(ctx, e, Target{pos->entryIndex, pos->key, pos->record, pos->chunk, Override::None}, full,
                     keyOnly);
        if (full * direction <= 0) {
            return KRF_CORRUPT_PAGE;
        }
    }
    setPositionFromEntry(ctx, pos, leafNo, slot, e);
    pos->removed = 0;
    return 0;
}

// Copies a group's data into a buffer, as much of it as the buffer holds.
class GroupCopy final : public GroupSink {
public:
    GroupCopy(std::uint8_t* out, int room) : m_out(out), m_room(room) {}
    void take(const std::uint8_t* data, int offset, int length, std::int32_t, int) override
    {
        const int n = std::min(length, m_room - offset);
        if (n > 0) {
            std::memcpy(m_out + offset, data, std::size_t(n));
        }
    }

private:
    std::uint8_t* m_out;
    int m_room;
};

// The remembered image of the record whose first chunk lies at `at` (see
// RecordMemory), checked against the leaves stored since it was taken; null
// when there is none or it no longer holds.
RecordMemory::Image* rememberedImage(KRF_Context* ctx, int index, const Position& at, int keyLen)
{
    KRF_ContextPrivate* p = ctx->priv;
    RecordMemory& memory = p->records;
    RecordMemory::Image* image = memory.find(at.record);
    if (image == nullptr) {
        return nullptr;
    }
    const RecordMemory::Chunk& first = image->chunks.front();
    bool holds = first.leaf == at.leaf && first.slot == at.slot;
    std::int32_t unchanged = -1;   // a leaf not stored since
    for (std::size_t c = 0; holds && c < image->chunks.size(); ++c) {
        const RecordMemory::Chunk& chunk = image->chunks[c];
        if (chunk.leaf == unchanged || memory.lastStored(chunk.leaf) <= image->stamp) {
            unchanged = chunk.leaf;
            continue;
        }
        std::uint8_t* page = nullptr;
        const EntryOffset* offs = nullptr;
        holds = readPage(ctx, nullptr, chunk.leaf, &page, &offs) == 0 && offs != nullptr && pageLevel(page) == 0 &&
                chunk.slot >= 0 && chunk.slot < pageCount(page);
        const std::uint8_t* e = holds ? page + offs[chunk.slot] : nullptr;
        holds = holds && sameGroup(e, index, at.key, keyLen, at.record) && (entryChunk(e) & 0x7F) == int(c) &&
                ((entryChunk(e) & 0x80) != 0) == (c + 1 == image->chunks.size()) &&
                e[0] - 6 - keyLen == chunk.length &&
                std::memcmp(entryKey(e) + keyLen, image->bytes.data() + chunk.offset, std::size_t(chunk.length)) == 0;
    }
    if (!holds) {
        memory.release(*image);
        return nullptr;
    }
    image->stamp = p->pageStores;
    memory.used(*image);
    return image;
}

// Hands the data of the entry group at the position to `sink`; without one
// nothing is read (the search or step that placed the position looked at
// its entry). `leaf` and `leafOffs`: the position's leaf as the caller just
// looked at it (see readPage), else it is read here.
int readGroupData(KRF_Context* ctx, int index, GroupSink* sink, const std::uint8_t* leaf = nullptr,
                  const EntryOffset* leafOffs = nullptr)
{
    ctx->dataLength = 0;
    if (sink == nullptr) {
        return 0;
    }
    Position* pos = position(ctx, index);
    // The walk keeps its own place: the position stays where it is.
    const Position& start = *pos;
    // The leaves are only read: looked at where the pool holds them, without
    // copying each into a working buffer; the leaf that the step which placed
    // the position left in the leaf buffer is looked at there, without a
    // second look-up in the pool.
    const std::uint8_t* page = leaf;
    const EntryOffset* offs = leafOffs;
    int rc = 0;
    if (page == nullptr) {
        WorkPage& stepped = leafBuffer();
        WorkPage* holder = stepped.id.matches(ctx, ctx->priv->handle(), pos->leaf) ? &stepped : nullptr;
        if ((rc = readPositionLeaf(ctx, pos, holder, page, offs)) != 0) {
            return rc;
        }
    }
    const std::uint8_t* e = page + offs[pos->slot];
    const int keyLen = entryKeyLength(ctx, e);
    int total = entryDataLength(ctx, e);
    if (total <= 0) {
        return 0;
    }
    // A record of more than one chunk, of an exclusive opener, may be
    // remembered (see RecordMemory).
    const bool rememberable = index == kRecordIndex && ctx->priv->exclusive && (entryChunk(e) & 0x80) == 0;
    if (rememberable) {
        if (const RecordMemory::Image* image = rememberedImage(ctx, index, start, keyLen)) {
            const int count = int(image->chunks.size());
            for (int c = 0; c < count;) {
                c += sink->takeChunks(image->bytes.data(), image->chunks.data() + c, count - c);
            }
            ctx->dataLength = int(image->bytes.size());
            ctx->recordNumber = start.record;
            return 0;
        }
        // The check read the leaves of the image's chunks, after which the
        // pool may hold the position's leaf elsewhere.
        if ((rc = readPositionLeaf(ctx, pos, nullptr, page, offs)) != 0) {
            return rc;
        }
        e = page + offs[pos->slot];
    }
    // The walk over the chunks is remembered when the record is large.
    RecordMemory::Image* taken = rememberable ? &ctx->priv->records.startWalk(start.record) : nullptr;
    int result = 0;
    int expected = 0;
    total = 0;
    int handed = 0;
    std::int32_t leafNo = pos->leaf;
    int slot = pos->slot;
    std::int32_t hops = 0;
    for (;;) {
        // Every chunk of the group has its key (see sameGroup).
        const int len = e[0] - 6 - keyLen;
        if (taken != nullptr) {
            taken->chunks.push_back(RecordMemory::Chunk{handed, len, leafNo, slot});
            taken->bytes.insert(taken->bytes.end(), entryKey(e) + keyLen, entryKey(e) + keyLen + std::max(len, 0));
        }
        if (len > 0) {
            sink->take(entryKey(e) + keyLen, handed, len, leafNo, slot);
            handed += len;
        }
        total += len;
        if ((entryChunk(e) & 0x7F) != expected) {
            result = KRF_BROKEN_RECORD;
        }
        if (entryChunk(e) & 0x80) {
            break;
        }
        expected = (entryChunk(e) & 0x7F) + 1;
        int walk = 0;
        while (walk == 0 && ++slot >= pageCount(page)) {
            // The group goes on at the start of the next non-empty leaf.
            walk = pageNext(page) == -1 ? KRF_BROKEN_RECORD : followLink(ctx, nullptr, page, leafNo, 1, hops, offs);
            slot = -1;
        }
        if (walk != 0) {
            result = walk;
            break;
        }
        e = page + offs[slot];
        if (!sameGroup(e, index, start.key, keyLen, start.record)) {
            result = KRF_BROKEN_RECORD;
            break;
        }
    }
    ctx->dataLength = total;
    ctx->recordNumber = start.record;
    if (taken != nullptr && result == 0 && taken->chunks.size() >= RecordMemory::kLeastChunks &&
        int(taken->bytes.size()) == total) {
        ctx->priv->records.keepWalk(ctx->priv->pageStores);
    }
    return result;
}

// The group's data into `sink`, or into the call buffer without one.
[[gnu::hot]] int copyCallData(KRF_Context* ctx, int index, int outcome, GroupSink* sink = nullptr, const std::uint8_t* leaf = nullptr,
                 const EntryOffset* leafOffs = nullptr)
{
    if (position(ctx, index)->entryIndex != index) {
        return -1;
    }
    KRF_ContextPrivate* p = ctx->priv;
    GroupCopy call(p->callData, p->callSize);
    const int rc = readGroupData(ctx, index, sink != nullptr ? sink : p->callSize > 0 ? &call : nullptr, leaf, leafOffs);
    return rc != 0 ? rc : outcome;
}

// Takes an empty page out of its level's chain and puts it on the free list.
int unlinkAndFree(KRF_Context* ctx, WorkPage& page, std::int32_t pageNo)
{
    const std::int32_t prevNo = pagePrev(page.b);
    const std::int32_t nextNo = pageNext(page.b);
    WorkPage& sb = scratchBuffer();
    std::uint8_t* data = nullptr;
    int rc = 0;
    if (prevNo != -1) {
        if ((rc = readPage(ctx, &sb, prevNo, &data)) != 0) {
            return rc;
        }
        setI32(sb.b + 4, nextNo);
        if ((rc = storePage(ctx, &sb, prevNo)) != 0) {
            return rc;
        }
    }
    if (nextNo != -1) {
        if ((rc = readPage(ctx, &sb, nextNo, &data)) != 0) {
            return rc;
        }
        setI32(sb.b + 8, prevNo);
        if ((rc = storePage(ctx, &sb, nextNo)) != 0) {
            return rc;
        }
    }
    // Positions on the page find their place again by key on their next step.
    ctx->priv->forEachPosition([&](Position& pos) {
        if (pos.leaf == pageNo) {
            pos.stale = 1;
        }
    });
    return freePage(ctx, &page, pageNo);
}

// Frees the empty page `pageNo` (`level` levels above the leaves) and removes
// the reference to it from the page above, upward while pages empty out.
int reclaimPage(KRF_Context* ctx, int index, int level, std::int32_t pageNo)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int tree = treeOfIndex(p, index);
    if (pageNo == p->hdr.treeRoot[tree] || level + 1 >= p->hdr.treeHeight[tree]) {
        return 0;
    }
    p->rightmost.forget();
    const std::int32_t parentNo = p->path[level + 1];
    WorkPage parent;
    WorkPage page;
    std::uint8_t* data = nullptr;
    const EntryOffset* offs = nullptr;
    int rc = readPage(ctx, &parent, parentNo, &data, &offs);
    if (rc == 0) {
        rc = readPage(ctx, &page, pageNo, &data);
    }
    if (rc != 0) {
        return rc;
    }
    if (offs == nullptr) {
        return KRF_CORRUPT_PAGE;
    }
    const int count = pageCount(parent.b);
    // A split keeps its last entry, whose child is also the right neighbour's
    // leftmost child. A page referenced from two parents stays where it is:
    // only one of them lies on the path.
    WorkPage neighbour;
    if (pageLeftChild(parent.b) == pageNo && pagePrev(parent.b) != -1) {
        const EntryOffset* neighbourOffs = nullptr;
        if ((rc = readPage(ctx, &neighbour, pagePrev(parent.b), &data, &neighbourOffs)) != 0 ||
            neighbourOffs == nullptr) {
            return rc != 0 ? rc : KRF_CORRUPT_PAGE;
        }
        if (pageCount(neighbour.b) > 0 &&
            childOf(neighbour.b + neighbourOffs[pageCount(neighbour.b) - 1]) == pageNo) {
            return 0;
        }
    }
    // Likewise when the page is the last child and the right neighbour's
    // leftmost child, or when taking it out would make the parent's remaining
    // only child the right neighbour's leftmost child as well.
    const bool lastChild = count > 0 && childOf(parent.b + offs[count - 1]) == pageNo;
    const bool leftmostOfOne = count == 1 && pageLeftChild(parent.b) == pageNo;
    if ((lastChild || leftmostOfOne) && pageNext(parent.b) != -1) {
        const std::int32_t remaining = lastChild ? pageNo : childOf(parent.b + offs[0]);
        if ((rc = readPage(ctx, &neighbour, pageNext(parent.b), &data)) != 0) {
            return rc;
        }
        if (pageLeftChild(neighbour.b) == remaining) {
            return 0;
        }
    }
    bool parentEmpty = false;
    if (pageLeftChild(parent.b) == pageNo) {
        if (count == 0) {
            parentEmpty = true;
        } else {
            setI32(parent.b, childOf(parent.b + offs[0]));
            removeAt(parent, 0);
        }
    } else {
        int at = -1;
        for (int i = 0; i < count && at < 0; ++i) {
            if (childOf(parent.b + offs[i]) == pageNo) {
                at = i;
            }
        }
        if (at < 0) {
            return KRF_CORRUPT_PAGE;
        }
        removeAt(parent, at);
    }
    if ((rc = unlinkAndFree(ctx, page, pageNo)) != 0) {
        return rc;
    }
    if (parentEmpty) {
        return reclaimPage(ctx, index, level + 1, parentNo);
    }
    if ((rc = storePage(ctx, &parent, parentNo)) != 0) {
        return rc;
    }
    if (parentNo == p->hdr.treeRoot[tree] && pageCount(parent.b) == 0) {
        // A root left with only its leftmost child hands the root on.
        p->hdr.treeRoot[tree] = pageLeftChild(parent.b);
        --p->hdr.treeHeight[tree];
        if ((rc = freePage(ctx, &parent, parentNo)) != 0) {
            return rc;
        }
        return headerChanged(ctx);
    }
    return 0;
}

// Places the record-number index's position on the first entry of `record`
// where the leaf this opener last saw it in holds it (see RecordLeaves), as
// a search would, the leaf as looked at in `leaf` and `offs`; false, the
// position as it was, when it does not.
bool landOnRememberedLeaf(KRF_Context* ctx, std::int32_t record, const std::uint8_t*& leaf, const EntryOffset*& offs)
{
    const std::int32_t leafNo = ctx->priv->recordLeaves.find(record);
    Position* pos = leafNo >= 0 ? position(ctx, kRecordIndex) : nullptr;
    std::uint8_t* page = nullptr;
    if (pos == nullptr || lookAtPage(ctx, leafNo, &page, &offs) != 0 || offs == nullptr ||
        pageLevel(page) != 0 || pageCount(page) > kMaxEntries) {
        return false;
    }
    leaf = page;
    const Target t{kRecordIndex, kEmptyKey, record, 0, Override::None};
    int full = 1;
    int keyOnly = 1;
    // The entry where it was last seen, else where the leaf holds it now.
    const int seen = ctx->priv->recordLeaves.slot(record);
    int slot = seen;
    if (slot < pageCount(leaf)) {
        compareEntry(ctx, leaf + offs[slot], t, full, keyOnly);
    }
    if (full != 0) {
        slot = lowerBound(ctx, leaf, offs, pageCount(leaf), t, full, keyOnly);
    }
    if (full != 0 || slot >= pageCount(leaf)) {
        return false;
    }
    // Where it was last seen is noted already.
    if (slot == seen) {
        placeOnEntry(ctx, pos, leafNo, slot, leaf + offs[slot]);
    } else {
        setPositionFromEntry(ctx, pos, leafNo, slot, leaf + offs[slot]);
    }
    pos->removed = 0;
    pos->stale = 0;
    pos->hops = 0;
    pos->hopDirection = 1;
    return true;
}

}  // namespace

Position* newPosition(KRF_Context* ctx, int index)
{
    auto& slot = ctx->priv->positions[index];
    slot.reset(new (std::nothrow) Position);
    if (!slot) {
        ctx->priv->memoryError = KRF_OUT_OF_MEMORY;
        return nullptr;
    }
    ctx->priv->positionsInUse |= std::uint32_t(1) << index;
    return slot.get();
}

void markPositionsStale(KRF_Context* ctx)
{
    ctx->priv->forEachPosition([](Position& pos) { pos.stale = 1; });
    ctx->priv->rightmost.forget();
}

int search(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, int chunk, Override ov,
           int& outcome, InsertPoint* at)
{
    InsertPoint found;
    const int rc = descend(ctx, Target{index, key, record, chunk, ov}, outcome, at != nullptr ? *at : found);
    if (rc == 0) {
        position(ctx, index)->stale = 0;
    }
    return rc;
}

int findEntry(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, GroupSink* sink)
{
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    int outcome = 0;
    const int rc = search(ctx, index, key, record, 0, Override::None, outcome);
    if (rc != 0) {
        return rc;
    }
    if (outcome == -1) {
        return -1;
    }
    return copyCallData(ctx, index, outcome, sink);
}

[[gnu::hot]] int findRecordEntry(KRF_Context* ctx, std::int32_t record, GroupSink* sink)
{
    const Position* pos = position(ctx, kRecordIndex);
    if (pos != nullptr && pos->stale == 0 && pos->removed == 0 && pos->entryIndex == kRecordIndex &&
        pos->record == record && (pos->chunk & 0x7F) == 0) {
        if (releaseIndexLock(ctx, kRecordIndex) != 0) {
            return KRF_UNLOCK_FAILED;
        }
        return copyCallData(ctx, kRecordIndex, 0, sink);
    }
    if (ctx->priv->recordLeaves.find(record) >= 0) {
        // The lock is given up where the position stands, before it moves.
        if (releaseIndexLock(ctx, kRecordIndex) != 0) {
            return KRF_UNLOCK_FAILED;
        }
        const std::uint8_t* leaf = nullptr;
        const EntryOffset* offs = nullptr;
        if (landOnRememberedLeaf(ctx, record, leaf, offs)) {
            return copyCallData(ctx, kRecordIndex, 0, sink, leaf, offs);
        }
    }
    return findEntry(ctx, kRecordIndex, kEmptyKey, record, sink);
}

int firstEntry(KRF_Context* ctx, int index)
{
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    int outcome = 0;
    const int rc = search(ctx, index, nullptr, 0, 0, Override::BeforeAll, outcome);
    if (rc != 0) {
        return rc;
    }
    return outcome == -1 ? -1 : copyCallData(ctx, index, 0);
}

int lastEntry(KRF_Context* ctx, int index)
{
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    if (releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    int outcome = 0;
    int rc = search(ctx, index, nullptr, 0, 0, Override::AfterAll, outcome);
    if (rc != 0) {
        return rc;
    }
    Position* pos = position(ctx, index);
    pos->entryIndex = index;  // step back from just behind the index
    do {
        rc = step(ctx, index, -1);
    } while (rc == 0 && (pos->chunk & 0x7F) != 0 && pos->entryIndex == index);
    if (rc != 0) {
        return rc;
    }
    return copyCallData(ctx, index, 0);
}

[[gnu::hot]] int nextEntry(KRF_Context* ctx, int index)
{
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    Position* pos = position(ctx, index);
    if (pos == nullptr) {
        return KRF_OUT_OF_MEMORY;
    }
    if (pos->entryIndex == -1) {
        return firstEntry(ctx, index);
    }
    if (releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    // The group stepped from: its record and the bytes of its key.
    const int keyType = indexKeyType(ctx, index);
    const std::int32_t fromRecord = pos->record;
    const int fromKeyLength = std::min(keyLength(keyType, pos->key), int(sizeof pos->key));
    std::uint8_t fromKey[sizeof pos->key];
    std::memcpy(fromKey, pos->key, std::size_t(fromKeyLength));
    int rc = 0;
    int previousChunk = -2;
    if (pos->stale) {
        // Land just after the remembered entry, whatever changed meanwhile.
        const Position mem = *pos;
        int outcome = 0;
        rc = search(ctx, index, mem.key, mem.record, (mem.chunk & 0x7F) + 1, Override::None, outcome);
        if (rc != 0) {
            return rc;
        }
        if (outcome == -1) {
            return -1;
        }
        previousChunk = mem.chunk & 0x7F;
    } else {
        if (pos->entryIndex != index && pos->entryIndex > index) {
            return -1;
        }
        previousChunk = pos->removed ? -2 : (pos->chunk & 0x7F);
        if ((rc = step(ctx, index, 1)) != 0) {
            return rc;
        }
    }
    // The chunks that follow belong to the group left behind, and so does
    // any other entry of its key and record (chunks out of sequence).
    const auto inGroupLeft = [&]() {
        return pos->record == fromRecord && keyLength(keyType, pos->key) == fromKeyLength &&
               std::memcmp(pos->key, fromKey, std::size_t(fromKeyLength)) == 0;
    };
    while (pos->entryIndex == index && ((pos->chunk & 0x7F) == previousChunk + 1 || inGroupLeft())) {
        previousChunk = pos->chunk & 0x7F;
        if ((rc = step(ctx, index, 1)) != 0) {
            return rc;
        }
    }
    return pos->entryIndex == index ? copyCallData(ctx, index, 0) : -1;
}

int previousEntry(KRF_Context* ctx, int index)
{
    if (index < 1 || index > kIndexCount) {
        return KRF_NO_SUCH_INDEX;
    }
    Position* pos = position(ctx, index);
    if (pos == nullptr) {
        return KRF_OUT_OF_MEMORY;
    }
    if (pos->entryIndex == -1) {
        return -1;
    }
    if (releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    int rc = 0;
    if (pos->stale) {
        const Position mem = *pos;
        int outcome = 0;
        rc = search(ctx, index, mem.key, mem.record, mem.chunk & 0x7F, Override::None, outcome);
        if (rc != 0) {
            return rc;
        }
        if (outcome == -1) {
            pos->entryIndex = index + 1;
        }
    }
    if (pos->removed && pos->slot >= 0) {
        // The slot before a removed entry holds the entry to take.
        const EntryOffset* offs = nullptr;
        if ((rc = loadPositionLeaf(ctx, pos, offs)) != 0) {
            return rc;
        }
        setPositionFromEntry(ctx, pos, pos->leaf, pos->slot, leafBuffer().b + offs[pos->slot]);
        pos->removed = 0;
    } else {
        if (pos->entryIndex < index) {
            return -1;
        }
        if ((rc = step(ctx, index, -1)) != 0) {
            return rc;
        }
    }
    while (pos->entryIndex == index && (pos->chunk & 0x7F) != 0) {
        if ((rc = step(ctx, index, -1)) != 0) {
            return rc;
        }
    }
    return pos->entryIndex == index ? copyCallData(ctx, index, 0) : -1;
}

int writeEntry(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, const std::uint8_t* data,
               int size, int mode, const InsertPoint* at)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    const int keyLen = keyLength(indexKeyType(ctx, index), key);
    if (index < 1 || index > kIndexCount || size < 0 || keyLen > kMaxKeyLength) {
        return KRF_NO_SUCH_INDEX;
    }
    const ChunkLayout layout(keyLen, size);
    if (layout.chunks > ChunkLayout::kMaxChunks) {
        return KRF_NO_SUCH_INDEX;
    }
    if (mode != 5 && releaseIndexLock(ctx, index) != 0) {
        return KRF_UNLOCK_FAILED;
    }
    int written = 0;
    int rc = 0;
    for (int c = 0; c < layout.chunks && rc == 0; ++c) {
        int outcome = 0;
        InsertPoint place;
        if (c == 0 && at != nullptr && at->keyAlone && at->stores == p->pageStores) {
            // No entry of the key where the group goes: it does not exist.
            place = *at;
            outcome = 2;
        } else {
            // Only the first chunk's landing tells whether the group exists.
            rc = descend(ctx, Target{index, key, record, c, Override::None}, outcome, place, c == 0);
            if (rc != 0) {
                break;
            }
        }
        if (c == 0) {
            const bool exists = outcome == 0;
            if ((mode == 4 && exists) || ((mode == 1 || mode == 5) && !exists)) {
                rc = -1;
                break;
            }
            if (exists && (mode == 1 || mode == 2 || mode == 5)) {
                if ((rc = removeEntries(ctx, index, key, record)) != 0) {
                    break;
                }
                if ((rc = descend(ctx, Target{index, key, record, 0, Override::None}, outcome, place)) != 0) {
                    break;
                }
            }
        }
        const int len = layout.length(c);
        std::uint8_t entry[kPageSize / 4];
        entry[0] = std::uint8_t(6 + keyLen + len);
        entry[1] = std::uint8_t(index);
        entry[2] = std::uint8_t(c | (layout.last(c) ? 0x80 : 0));
        setI32(entry + 3, record);
        if (keyLen > 0) {
            std::memcpy(entry + 7, key, std::size_t(keyLen));
        }
        if (len > 0) {
            std::memcpy(entry + 7 + keyLen, data + layout.offset(c), std::size_t(len));
        }
        // A leaf no working buffer holds takes an entry that fits in the
        // pool's own buffer; one an append buffer holds stays there for the
        // adds that follow, and one that overflows splits in the leaf buffer.
        WorkPage& leaf = leafHolder(ctx, place.leaf);
        PoolChange change;
        const int inPool = leaf.id.matches(ctx, p->handle(), place.leaf)
                               ? kNoRoomInPlace
                               : changeInPool(ctx, place.leaf, entry[0] + 1, change);
        if (inPool != 0 && inPool != kNoRoomInPlace) {
            rc = inPool;
            break;
        }
        std::uint8_t* page = change.bytes;
        const EntryOffset* offs = inPool == 0 ? change.entries->at : nullptr;
        if (inPool != 0) {
            if ((rc = readPage(ctx, &leaf, place.leaf, &page, &offs)) != 0) {
                break;
            }
            if (offs == nullptr) {
                rc = KRF_CORRUPT_PAGE;
                break;
            }
            insertAt(leaf, place.slot, entry);
        } else {
            insertAt(page, *change.entries, kPageSize, place.slot, entry);
        }
        Position* pos = position(ctx, index);
        shiftPositions(p, place.leaf, place.slot, 1, pos);
        setPositionFromEntry(ctx, pos, place.leaf, place.slot, page + offs[place.slot]);
        pos->removed = 0;
        pos->stale = 0;
        rc = inPool == 0 ? endPoolChange(ctx, change) : storeWithSplits(ctx, index, &leaf, place.leaf, 0);
        if (rc == 0) {
            ++written;
        }
    }
    if (rc == KRF_WRITE_FAILED && written > 0) {
        (void)removeEntries(ctx, index, key, record);
    }
    ctx->recordNumber = record;
    return rc;
}

int rewriteEntries(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record,
                   const std::uint8_t* data, const std::uint8_t* stored, int size, const ChunkChanges& changes)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->readOnly) {
        return KRF_READ_ONLY;
    }
    const int keyLen = keyLength(indexKeyType(ctx, index), key);
    const ChunkLayout layout(keyLen, size);
    // Every chunk whose bytes change is checked where it was found (looked
    // for again, by a search of its own, when pages were stored since)
    // before any is written: a group laid out otherwise is left as it was.
    // Entries keep their sizes, so nothing moves meanwhile.
    struct Place {
        int chunk;
        std::int32_t leaf;
        int slot;
    };
    if (layout.chunks > ChunkLayout::kMaxChunks) {
        return KRF_CORRUPT_PAGE;
    }
    std::array<Place, ChunkLayout::kMaxChunks> places;
    std::size_t changed = 0;
    const bool placesHold = changes.stores == p->pageStores;
    for (const ChunkChange& change : changes.chunks) {
        const int c = change.offset / layout.room;
        const int len = c < layout.chunks ? layout.length(c) : -1;
        if (changed == places.size() || layout.offset(c) != change.offset || len != change.length) {
            return KRF_CORRUPT_PAGE;
        }
        const std::uint8_t* e = nullptr;
        Place at{c, change.leaf, change.slot};
        if (placesHold) {
            std::uint8_t* page = nullptr;
            const EntryOffset* offs = nullptr;
            const int rc = readPage(ctx, nullptr, at.leaf, &page, &offs);
            if (rc != 0) {
                return rc;
            }
            if (offs == nullptr || pageLevel(page) != 0 || at.slot < 0 || at.slot >= pageCount(page)) {
                return KRF_CORRUPT_PAGE;
            }
            e = page + offs[at.slot];
            if (!sameGroup(e, index, key, keyLen, record) || (entryChunk(e) & 0x7F) != c) {
                return KRF_CORRUPT_PAGE;
            }
        } else {
            int outcome = 0;
            int rc = search(ctx, index, key, record, c, Override::None, outcome);
            if (rc != 0) {
                return rc;
            }
            const Position* pos = position(ctx, index);
            if (outcome != 0 || pos->entryIndex != index) {
                return KRF_CORRUPT_PAGE;
            }
            const EntryOffset* offs = nullptr;
            if ((rc = loadPositionLeaf(ctx, pos, offs)) != 0) {
                return rc;
            }
            e = leafBuffer().b + offs[pos->slot];
            at = Place{c, pos->leaf, pos->slot};
        }
        if (((entryChunk(e) & 0x80) != 0) != layout.last(c) || entryDataLength(ctx, e) != len) {
            return KRF_CORRUPT_PAGE;
        }
        places[changed++] = at;
    }
    // Writes `from`'s bytes into the chunks of places[0, end).
    const auto writeChunks = [&](const std::uint8_t* from, std::size_t end, std::size_t& written) {
        WorkPage& leaf = leafBuffer();
        for (written = 0; written < end; ++written) {
            const Place& at = places[written];
            std::uint8_t* page = nullptr;
            const EntryOffset* offs = nullptr;
            int rc = readPage(ctx, &leaf, at.leaf, &page, &offs);
            if (rc == 0 && offs == nullptr) {
                rc = KRF_CORRUPT_PAGE;
            }
            if (rc != 0) {
                return rc;
            }
            std::memcpy(page + offs[at.slot] + 7 + keyLen, from + layout.offset(at.chunk),
                        std::size_t(layout.length(at.chunk)));
            if ((rc = storePage(ctx, &leaf, at.leaf)) != 0) {
                ++written;  // the pool may hold the page's new bytes
                return rc;
            }
        }
        return 0;
    };
    std::size_t written = 0;
    const int rc = writeChunks(data, changed, written);
    if (rc != 0) {
        // The chunks written so far take their stored bytes back, so the
        // group stays whole.
        std::size_t restored = 0;
        (void)writeChunks(stored, written, restored);
        return rc;
    }
    ctx->recordNumber = record;
    return 0;
}

int removeEntries(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record)
{
    KRF_ContextPrivate* p = ctx->priv;
    int outcome = 0;
    int rc = search(ctx, index, key, record, 0, Override::None, outcome);
    if (rc != 0) {
        return rc;
    }
    Position* pos = position(ctx, index);
    if (outcome != 0 || pos->entryIndex != index) {
        return -1;
    }
    const EntryOffset* offs = nullptr;
    WorkPage& leaf = leafBuffer();
    std::int32_t leafNo = pos->leaf;
    const int slot = pos->slot;
    int expected = 0;
    bool changed = false;
    if ((rc = loadPositionLeaf(ctx, pos, offs)) != 0) {
        return rc;
    }
    // The group is the one found, by the key as it is stored: a key that
    // compares equal by the index's key type may have other bytes (text of
    // another case, a compound key's prefix, a zero of the other sign).
    if (slot < 0 || slot >= pageCount(leaf.b)) {
        return KRF_CORRUPT_PAGE;
    }
    std::uint8_t groupKey[kChunkRoom];
    const std::uint8_t* found = leaf.b + offs[slot];
    const int keyLen = entryKeyLength(ctx, found);
    if (keyLen > kChunkRoom) {
        return KRF_CORRUPT_PAGE;
    }
    std::memcpy(groupKey, entryKey(found), std::size_t(keyLen));
    key = groupKey;
    int at = slot;
    std::int32_t hops = 0;
    for (;;) {
        if (at >= pageCount(leaf.b)) {
            // The chain may go on at the start of the next non-empty leaf.
            if (changed && (rc = storePage(ctx, &leaf, leafNo)) != 0) {
                return rc;
            }
            changed = false;
            if (pageNext(leaf.b) == -1) {
                break;
            }
            if ((rc = followLink(ctx, leaf, leafNo, 1, hops, offs)) != 0) {
                return rc;
            }
            at = 0;
            continue;
        }
        const std::uint8_t* e = leaf.b + offs[at];
        if (!sameGroup(e, index, key, keyLen, record) || (entryChunk(e) & 0x7F) != expected) {
            break;
        }
        const bool last = (entryChunk(e) & 0x80) != 0;
        removeAt(leaf, at);
        shiftPositions(p, leafNo, at, -1, nullptr);
        changed = true;
        ++expected;
        if (last) {
            break;
        }
    }
    if (changed && (rc = storePage(ctx, &leaf, leafNo)) != 0) {
        return rc;
    }
    pos->removed = 1;
    if (ctx->reclaimPages == 1 && leafNo == p->path[0] && pageCount(leaf.b) == 0) {
        return reclaimPage(ctx, index, 0, leafNo);
    }
    return 0;
}

}  // namespace KRF
