// Process-wide page pool, working buffers and the write-through levels.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

namespace KRF {

namespace {

// The working page buffers: leaf, scratch, new page, then the append
// buffers. Plain statics (a function's own static would be checked for its
// construction at every call); they need no destruction, so they serve
// until the process ends.
WorkPage workingPages[3 + kAppendBuffers];
WorkPage* const appendBuffers = workingPages + 3;
// The append buffer that took a leaf longest ago: the next to take one.
int nextAppend = 0;

void clearWorkingIdentities()
{
    for (WorkPage& wp : workingPages) {
        wp.id.clear();
    }
}

}  // namespace

WorkPage& leafBuffer() { return workingPages[0]; }
WorkPage& scratchBuffer() { return workingPages[1]; }
WorkPage& newPageBuffer() { return workingPages[2]; }

std::span<WorkPage> workingBuffers() { return workingPages; }

WorkPage& takeAppendBuffer()
{
    WorkPage& taken = appendBuffers[nextAppend];
    nextAppend = (nextAppend + 1) % kAppendBuffers;
    return taken;
}

WorkPage& leafHolder(const KRF_Context* ctx, std::int32_t page)
{
    const int handle = ctx->priv->handle();
    for (int i = 0; i < kAppendBuffers; ++i) {
        if (appendBuffers[i].id.matches(ctx, handle, page)) {
            return appendBuffers[i];
        }
    }
    return leafBuffer();
}

std::size_t PoolIndex::home(const PoolKey& key) const
{
    // Context address, handle and page spread by multiplicative hashing; the
    // top bits choose the slot.
    const std::uint64_t slot = (std::uint64_t(std::uint32_t(key.handle)) << 32) | std::uint32_t(key.page);
    const std::uint64_t mixed = (std::uint64_t(reinterpret_cast<std::uintptr_t>(key.owner)) >> 4) *
                                    0x9E3779B97F4A7C15ull ^
                                slot * 0xC2B2AE3D27D4EB4Full;
    return std::size_t((mixed * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
}

PoolBuffer* PoolIndex::find(const PoolKey& key) const
{
    if (m_used == 0) {
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.buffer == nullptr || s.key == key) {
            return s.buffer;
        }
    }
}

void PoolIndex::insert(const PoolKey& key, PoolBuffer* pb)
{
    if (2 * (m_used + 1) > m_slots.size()) {
        grow();
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(key);
    while (m_slots[i].buffer != nullptr && !(m_slots[i].key == key)) {
        i = (i + 1) & mask;
    }
    if (m_slots[i].buffer == nullptr) {
        ++m_used;
    }
    m_slots[i] = Slot{key, pb};
}

void PoolIndex::erase(const PoolKey& key, const PoolBuffer* pb)
{
    if (m_used == 0) {
        return;
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = home(key);
    while (m_slots[i].buffer != nullptr && !(m_slots[i].key == key)) {
        i = (i + 1) & mask;
    }
    if (m_slots[i].buffer != pb || pb == nullptr) {
        return;
    }
    // Backward shift: each later key of the run moves into the hole when its
    // home slot does not lie between the hole and its own slot.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; m_slots[j].buffer != nullptr; j = (j + 1) & mask) {
        const std::size_t h = home(m_slots[j].key);
        const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
        if (!stays) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    m_slots[hole].buffer = nullptr;
    --m_used;
}

void PoolIndex::clear()
{
    for (Slot& s : m_slots) {
        s.buffer = nullptr;
    }
    m_used = 0;
}

void PoolIndex::grow()
{
    std::vector<Slot> old;
    old.swap(m_slots);
    m_bits = m_bits == 0 ? 7 : m_bits + 1;
    m_slots.assign(std::size_t(1) << m_bits, Slot{PoolKey{nullptr, -1, -1}, nullptr});
    m_used = 0;
    for (const Slot& s : old) {
        if (s.buffer != nullptr) {
            insert(s.key, s.buffer);
        }
    }
}

namespace {

bool isWorkingBuffer(const WorkPage* wp)
{
    // One range test, however many working buffers there are (std::less
    // orders any two pointers).
    const std::less<const WorkPage*> before;
    return !before(wp, std::begin(workingPages)) && before(wp, std::end(workingPages));
}

void forgetIdentities(const KRF_Context* ctx, int handle)
{
    for (WorkPage& wp : workingPages) {
        if (wp.id.owner == ctx && wp.id.handle == handle) {
            wp.id.clear();
        }
    }
}

// Gives a buffer the page it now holds (none: owner null), in the pool's
// index too.
void setIdentity(PoolBuffer* pb, const KRF_Context* owner, int handle, std::int32_t page)
{
    EngineState& e = engine();
    ++e.placeChanges;
    if (pb->owner != nullptr) {
        e.held.erase(PoolKey{pb->owner, pb->handle, pb->page}, pb);
    }
    pb->owner = owner;
    pb->handle = handle;
    pb->page = page;
    if (owner != nullptr) {
        e.held.insert(PoolKey{owner, handle, page}, pb);
    }
}

void freeBuffer(PoolBuffer* pb)
{
    setIdentity(pb, nullptr, -1, -1);
    pb->dirty = false;
    pb->stamp = 0;
    pb->entries.forget();
}

// Back links, tail and index of a pool list taken over as it stands.
void relink(EngineState& e)
{
    e.held.clear();
    e.tail = nullptr;
    for (PoolBuffer* pb = e.head; pb != nullptr; pb = pb->next) {
        pb->prev = e.tail;
        e.tail = pb;
        if (pb->owner != nullptr) {
            e.held.insert(PoolKey{pb->owner, pb->handle, pb->page}, pb);
        }
    }
}

void moveToFront(EngineState& e, PoolBuffer* pb)
{
    if (pb == nullptr || pb == e.head) {
        return;
    }
    pb->prev->next = pb->next;
    (pb->next != nullptr ? pb->next->prev : e.tail) = pb->prev;
    pb->prev = nullptr;
    pb->next = e.head;
    e.head->prev = pb;
    e.head = pb;
}

// The marker word, synced when `sync`: a marker that is set must be on disk
// before any write it covers. It is cleared only once everything it covers
// is complete, outside the journal's transaction, which would set it again.
int writeMarkerWord(KRF_Context* ctx, std::uint16_t value, bool sync = true)
{
    std::uint8_t word[2];
    setI16(word, value);
    const int rc = value != 0 ? writeAt(ctx, kMarkerOffset, word, 2) : writeUnjournaled(ctx, kMarkerOffset, word, 2);
    return rc == 0 && sync ? flushChecked(ctx) : rc;
}

// The marker's write that writeUpdateMarker finds due, out of line.
[[gnu::noinline]] int writeDueMarker(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->level != 4) {
        const int rc = writeMarkerWord(ctx, kPendingMarker);
        p->pendingOnDisk = rc == 0;
        return rc;
    }
    if (!p->exclusive && p->operationLock != 2 && lockOperation(ctx, true) != 0) {
        return KRF_LOCK_TIMEOUT;
    }
    const int rc = writeMarkerWord(ctx, kUpdateMarker);
    if (rc == 0) {
        p->markerWritten = true;
        p->markerOnDisk = true;
        p->pendingOnDisk = false;
    }
    return rc;
}

// The marker word goes to disk before the first write that it covers: at
// level 4 before the first write of every operation, so an interrupted
// operation is refused at the next plain open; for a writer at the other
// levels before its first write since the file was last written back (a
// shared writer's file is written back at the end of each operation), so
// that the next open knows that the writer died (its journal takes the file
// back; a copy of the file made without the journal is checked). The test
// is inline: most writes find the marker written or not due.
[[gnu::always_inline]] inline int writeUpdateMarker(KRF_Context* ctx)
{
    const KRF_ContextPrivate* p = ctx->priv;
    if (p->level == 4 ? p->markerWritten : !p->journaled || p->pendingOnDisk) {
        return 0;
    }
    return writeDueMarker(ctx);
}

// Writes one page's bytes, the marker first when one is due, and clears the
// dirty mark of the copy they came from.
int writePageBytes(KRF_Context* ctx, std::int32_t page, const std::uint8_t* data, bool& dirty)
{
    int rc = writeUpdateMarker(ctx);
    if (rc == 0) {
        rc = writeAt(ctx, pageOffset(page), data, kPageSize);
    }
    if (rc == 0) {
        dirty = false;
    }
    return rc;
}

int writeBack(PoolBuffer* pb)
{
    return writePageBytes(const_cast<KRF_Context*>(pb->owner), pb->page, pb->data.get(), pb->dirty);
}

// The most pages one write takes. Below level 3 the order of page writes
// promises nothing, and neighbouring pages go out in one write; from level 3
// on each page is written alone, in the order its level asks for.
std::size_t longestRun(const KRF_ContextPrivate* p)
{
    return p->level <= 2 ? 64 : 1;
}

// Writes pages `first` .. `first + count - 1` in one write, page `first + k`
// with the bytes `bytesOf(k)` gives.
template <class BytesOf>
int writePageRun(KRF_Context* ctx, std::int32_t first, std::size_t count, BytesOf bytesOf)
{
    if (count == 1) {
        return writeAt(ctx, pageOffset(first), bytesOf(0), kPageSize);
    }
    // Kept from one run to the next, like the working buffers. Never
    // destroyed: a library closes the files it still holds from its own exit
    // code, after this file's statics may be gone.
    static std::vector<std::uint8_t>& run = *new std::vector<std::uint8_t>;
    run.resize(count * kPageSize);
    for (std::size_t k = 0; k < count; ++k) {
        std::memcpy(run.data() + k * kPageSize, bytesOf(k), kPageSize);
    }
    return writeAt(ctx, pageOffset(first), run.data(), int(count * kPageSize));
}

// Writes the changed page `oldest` of the context's spare tier back, the
// marker first when one is due, together with the changed pages of the tier
// next to it in the file where its level lets neighbours go out in one
// write: a full tier lets go of the pages an append filled in about the
// order it filled them, so the pages it lets go of next are then unchanged
// and go without a write. Every page written is unchanged afterwards; none
// is when the write fails.
int writeSpareRun(KRF_Context* owner, SpareTier::Spare& oldest)
{
    KRF_ContextPrivate* p = owner->priv;
    SpareTier& t = p->spares;
    const std::size_t most = longestRun(p);
    const auto changedSpare = [&t](std::int32_t page) -> SpareTier::Spare* {
        const SpareTier::Iterator it = page >= 0 ? t.find(page) : t.used.end();
        return it != t.used.end() && it->dirty ? &*it : nullptr;
    };
    static std::vector<SpareTier::Spare*>& pages = *new std::vector<SpareTier::Spare*>;
    pages.assign(1, &oldest);
    std::int32_t first = oldest.page;
    for (SpareTier::Spare* s = nullptr; pages.size() < most && (s = changedSpare(first - 1)) != nullptr; --first) {
        pages.insert(pages.begin(), s);
    }
    for (SpareTier::Spare* s = nullptr;
         pages.size() < most && (s = changedSpare(first + std::int32_t(pages.size()))) != nullptr;) {
        pages.push_back(s);
    }
    int rc = writeUpdateMarker(owner);
    if (rc == 0) {
        rc = writePageRun(owner, first, pages.size(), [](std::size_t k) -> const std::uint8_t* {
            return pages[k]->data.get();
        });
    }
    if (rc == 0) {
        for (SpareTier::Spare* s : pages) {
            t.markWritten(*s);
        }
    }
    return rc;
}

// Pages one read of a missing page brings in at most.
constexpr int kReadAhead = 16;

// What takeTierNode answers, without leave to write, for a node that only
// a write could free.
constexpr int kNodeNeedsWrite = 1;

// Moves the node of the page the context's spare tier let go of longest ago
// into `to`, before `at`, writing the page back first when dirty - or,
// unless `mayWrite`, refusing then (kNodeNeedsWrite). Changes nothing when
// it fails.
[[nodiscard]] int takeOldestNode(KRF_Context* owner, SpareTier::List& to,
                                 SpareTier::Iterator at, bool mayWrite)
{
    SpareTier& t = owner->priv->spares;
    SpareTier::Spare& oldest = t.used.back();
    if (oldest.dirty && !mayWrite) {
        return kNodeNeedsWrite;
    }
    ++engine().placeChanges;
    if (oldest.dirty) {
        const int rc = writeSpareRun(owner, oldest);
        if (rc != 0) {
            return rc;
        }
    }
    t.forget(oldest.page);
    to.splice(at, t.used, std::prev(t.used.end()));
    return 0;
}

// Takes a node for one more page of the context's spare tier into `to`,
// before `at`: a free node, or, when the tier holds its most pages with the
// `pending` nodes taken for it already, the node of the page it let go of
// longest ago (see takeOldestNode). Changes nothing when it fails.
[[nodiscard]] int takeTierNode(KRF_Context* owner, SpareTier::List& to,
                               SpareTier::Iterator at, std::size_t pending, bool mayWrite)
{
    SpareTier& t = owner->priv->spares;
    if (!t.used.empty() && t.used.size() + pending >= t.mostPages) {
        return takeOldestNode(owner, to, at, mayWrite);
    }
    SpareTier::List& nodes = engine().spareNodes;
    if (nodes.empty()) {
        nodes.emplace_front();
    }
    if (nodes.front().data.get() == nullptr) {
        nodes.pop_front();
        return KRF_OUT_OF_MEMORY;
    }
    ++engine().placeChanges;
    to.splice(at, nodes, nodes.begin());
    return 0;
}

// The pool lets go of the page in `pb` before the buffer takes another: the
// page of an exclusive opener goes to its spare tier (written first when
// dirty from level 3 on, whose writes follow every change); any other page
// is written back when dirty.
int letGo(PoolBuffer* pb)
{
    if (pb->owner == nullptr) {
        return 0;
    }
    auto* owner = const_cast<KRF_Context*>(pb->owner);
    KRF_ContextPrivate* p = owner->priv;
    const bool spare = p->exclusive && pb->handle == p->handle();
    if (pb->dirty && (!spare || p->level >= 3)) {
        const int rc = writeBack(pb);
        if (rc != 0) {
            return rc;
        }
    }
    if (!spare) {
        return 0;
    }
    SpareTier& t = p->spares;
    if (const int rc = takeTierNode(owner, t.used, t.used.begin(), 0, true); rc != 0) {
        return rc;
    }
    SpareTier::Spare& s = t.used.front();
    s.page = pb->page;
    s.dirty = false;
    if (pb->dirty) {
        t.markDirty(s);
    }
    s.data.swap(pb->data);   // pb's bytes are not looked at again before it takes another page
    s.entries.copyFrom(pb->entries);
    t.remember(t.used.begin());
    t.placedFront();
    return 0;
}

// Reads page `page`, which neither the pool nor the spare tier holds, into
// `pb`. When an exclusive opener misses the page after the one it last read
// from the file, the pages that follow come in the same read, up to the
// first one the pool or the tier holds (their copies may be newer than the
// file's), straight into nodes of the spare tier, as if the pool had let go
// of them: the chunks of a record and the leaves of a walk mostly lie in
// pages that follow each other, and one read of several pages costs about
// what one read of a page costs. A miss elsewhere (a keyed look-up) reads the
// one page, and so does a file repaired in memory, whose overlay is read
// block by block: reading ahead would save no read there. Reading ahead
// writes nothing: it stops at the first node the tier could give only by
// writing a dirty page back (a read would otherwise put changes on disk that
// the writer has not flushed), or when there is no memory. The page asked
// for is read all the same.
int readMissing(KRF_Context* ctx, std::int32_t page, PoolBuffer* pb)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int handle = p->handle();
    int run = 1;
    if (p->exclusive && p->overlay == nullptr && page == p->lastFileRead + 1) {
        const std::int32_t end = std::min<std::int32_t>(p->hdr.pagesInUse, page + kReadAhead);
        while (page + run < end && engine().held.find(PoolKey{ctx, handle, page + run}) == nullptr &&
               p->spares.find(page + run) == p->spares.used.end()) {
            ++run;
        }
    }
    SpareTier::List incoming;
    void* blocks[kReadAhead] = {pb->data.get()};
    int taken = 1;
    while (taken < run && takeTierNode(ctx, incoming, incoming.end(), incoming.size(), false) == 0) {
        blocks[taken++] = incoming.back().data.get();
    }
    if (taken > 1) {
        const int rc = readPagesAt(ctx, page, blocks, taken);
        if (rc == 0) {
            p->lastFileRead = page + taken - 1;
            SpareTier& t = p->spares;
            for (std::int32_t next = page + 1; !incoming.empty(); ++next) {
                SpareTier::Spare& s = incoming.front();
                s.page = next;
                s.dirty = false;
                s.entries.forget();
                t.used.splice(t.used.begin(), incoming, incoming.begin());
                t.remember(t.used.begin());
                t.placedFront();
            }
            return 0;
        }
        SpareTier::List& nodes = engine().spareNodes;
        nodes.splice(nodes.begin(), incoming);
        // A run that reaches past the file's end (pages counted, not yet
        // written) is read as the one page asked for; a read that failed
        // keeps its answer.
        if (rc != KRF_SHORT_READ) {
            return rc;
        }
    }
    p->lastFileRead = page;
    return readAt(ctx, pageOffset(page), pb->data.get(), kPageSize);
}

// Takes page `page` out of the context's spare tier, into `pb` when given
// (bytes, offsets, dirty mark); false when the tier does not hold it.
bool takeSpare(KRF_Context* ctx, std::int32_t page, PoolBuffer* pb)
{
    SpareTier& t = ctx->priv->spares;
    const SpareTier::Iterator it = t.find(page);
    if (it == t.used.end()) {
        return false;
    }
    ++engine().placeChanges;
    SpareTier::Spare& s = *it;
    if (pb != nullptr) {
        pb->data.swap(s.data);
        pb->entries.copyFrom(s.entries);
        pb->dirty = s.dirty;
    }
    t.dirtyCount -= s.dirty ? 1 : 0;
    SpareTier::List& nodes = engine().spareNodes;
    nodes.splice(nodes.begin(), t.used, it);
    t.forget(page);
    return true;
}

// The pool buffer that holds the page, or null. A page stored right after it
// was read is still the most recent one, and the pages of a descent (root,
// inner pages, leaf) are among the last few used: those are looked at before
// the index.
PoolBuffer* findHeld(const EngineState& e, const KRF_Context* ctx, std::int32_t page)
{
    const PoolKey key{ctx, ctx->priv->handle(), page};
    constexpr int kRecentLooks = 4;
    int looks = 0;
    for (PoolBuffer* pb = e.head; pb != nullptr && looks < kRecentLooks; pb = pb->next, ++looks) {
        if (pb->page == page && pb->owner == ctx && pb->handle == key.handle) {
            return pb;
        }
    }
    return looks == kRecentLooks ? e.held.find(key) : nullptr;
}

// Keeps the bytes page `page` has before the running operation first stores
// it: the pool's copy, the spare tier's, or else the file's. A store, which
// replaces the pool's copy next, has the pool buffer give its block to the
// undo and take the undo's spare block instead of the bytes being copied
// (the store then fills it, or, should the pool drop the page first, nothing
// reads it); a change in the pool's own buffer (`inPlace`) copies them.
[[nodiscard]] int keepPageBefore(KRF_Context* ctx, std::int32_t page, bool inPlace)
{
    KRF_ContextPrivate* p = ctx->priv;
    OperationUndo& u = p->undo;
    const bool fresh = page >= u.hdr.pagesInUse;
    const std::size_t image = u.imagesUsed;
    if (!fresh) {
        if (image == u.images.size()) {
            u.images.emplace_back();
            if (u.images.back().get() == nullptr) {
                u.images.pop_back();
                return KRF_OUT_OF_MEMORY;
            }
        }
        PageBytes& kept = u.images[image];
        if (PoolBuffer* pb = findHeld(engine(), ctx, page); pb != nullptr) {
            if (inPlace) {
                std::memcpy(kept.get(), pb->data.get(), kPageSize);
            } else {
                kept.swap(pb->data);
            }
        } else if (const SpareTier::Iterator spare = p->spares.find(page); spare != p->spares.used.end()) {
            std::memcpy(kept.get(), spare->data.get(), kPageSize);
        } else if (const int rc = readAt(ctx, pageOffset(page), kept.get(), kPageSize); rc != 0) {
            return rc;
        }
        ++u.imagesUsed;
    }
    u.pages.push_back(OperationUndo::Saved{page, fresh, image});
    if (std::size_t(page) >= u.savedByPage.size()) {
        u.savedByPage.resize(std::size_t(page) + 1 + std::size_t(page) / 2, 0);
    }
    u.savedByPage[std::size_t(page)] = 1;
    return 0;
}

// Most-recently-used lookup; a miss hands out the last buffer. `hit` tells which.
PoolBuffer* lookup(EngineState& e, const KRF_Context* ctx, std::int32_t page, bool& hit)
{
    PoolBuffer* found = findHeld(e, ctx, page);
    hit = found != nullptr;
    PoolBuffer* pb = hit ? found : e.tail;
    e.cursor = pb;
    e.predecessor = pb != nullptr ? pb->prev : nullptr;
    moveToFront(e, pb);
    return pb;
}

// Frees the nodes not in use beyond a default tier's worth, kept for the
// next file's tier.
void trimFreeNodes()
{
    SpareTier::List& nodes = engine().spareNodes;
    while (nodes.size() > SpareTier::kMostPages) {
        nodes.pop_back();
    }
}

// Change check of a shared context that holds no lock at the moment. Kept
// out of line: the page reads of the other contexts only test their flags.
[[gnu::noinline]] void checkChangeNow(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    std::uint8_t counter[4];
    if (readAt(ctx, 0, counter, 4) != 0) {
        dropFileBuffers(ctx);
        return;
    }
    if (getI32(counter) != p->changeSeen) {
        // Re-reading the header with the pages keeps roots and counts in
        // step with the pages that will now be read from disk.
        std::uint8_t raw[kHeaderRecordSize];
        dropFileBuffers(ctx);
        markPositionsStale(ctx);
        if (readAt(ctx, 0, raw, kHeaderRecordSize) == 0 && decodeHeader(raw, p->hdr) == 0) {
            p->changeSeen = p->hdr.changeCounter;
        }
    }
}

inline void checkChangeUnlocked(KRF_Context* ctx)
{
    if (changeCheckDue(ctx->priv)) {
        checkChangeNow(ctx);
    }
}

}  // namespace

void dropFileBuffers(KRF_Context* ctx)
{
    const int handle = ctx->priv->handle();
    for (PoolBuffer* pb = engine().head; pb != nullptr; pb = pb->next) {
        if (pb->owner == ctx && pb->handle == handle) {
            freeBuffer(pb);
        }
    }
    SpareTier& spares = ctx->priv->spares;
    SpareTier::List& nodes = engine().spareNodes;
    nodes.splice(nodes.begin(), spares.used);
    trimFreeNodes();
    spares.forgetAll();
    spares.dirtyCount = 0;
    ctx->priv->rightmost.forget();
    ++ctx->priv->pageStores;
    ++engine().placeChanges;
    ctx->priv->records.forget();
    ctx->priv->recordLeaves.forget();
    forgetIdentities(ctx, handle);
}

int allocatePool()
{
    EngineState& e = engine();
    clearWorkingIdentities();
    if (e.bufferSetting <= 0) {
        return KRF_NO_RESOURCE;
    }
    PoolBuffer* last = nullptr;
    for (int i = 0; i < e.bufferSetting; ++i) {
        auto* pb = new (std::nothrow) PoolBuffer;
        if (pb != nullptr && pb->data.get() == nullptr) {
            delete pb;
            pb = nullptr;
        }
        if (pb == nullptr) {
            while (e.head != nullptr) {
                PoolBuffer* next = e.head->next;
                delete e.head;
                e.head = next;
            }
            return KRF_OUT_OF_MEMORY;
        }
        (last ? last->next : e.head) = pb;
        last = pb;
    }
    relink(e);
    ++e.placeChanges;
    e.cursor = nullptr;
    e.predecessor = nullptr;
    e.poolReady = 1;
    return 0;
}

namespace {

// Fills the pool buffer `pb` a look-up missed with page `page`, from the
// spare tier or the file. Out of line: the look-up's hit, the common case,
// makes no call for it.
[[gnu::noinline]] int fillMissed(KRF_Context* ctx, std::int32_t page, PoolBuffer* pb)
{
    int rc = letGo(pb);
    if (rc != 0) {
        return rc;
    }
    freeBuffer(pb);
    if (!takeSpare(ctx, page, pb) && (rc = readMissing(ctx, page, pb)) != 0) {
        return rc;
    }
    setIdentity(pb, ctx, ctx->priv->handle(), page);
    return 0;
}

// The pool buffer of page `page` in `pb`, filled from the spare tier or the
// file where the look-up missed. Inline, so that a hit makes no call.
[[gnu::always_inline]] inline int holdInPool(EngineState& e, KRF_Context* ctx, std::int32_t page, PoolBuffer*& pb)
{
    bool hit = false;
    pb = lookup(e, ctx, page, hit);
    return hit ? 0 : fillMissed(ctx, page, pb);
}

// What every store of a page notes before its bytes change: the page kept
// for the running operation's undo, the header to be written, the store
// counted, and no working buffer holding the page any more (a store from a
// working buffer names it again).
int noteStore(KRF_Context* ctx, std::int32_t page, bool inPlace)
{
    KRF_ContextPrivate* p = ctx->priv;
    ++engine().placeChanges;
    if (p->undo.active && !p->undo.holds(page)) {
        const int rc = keepPageBefore(ctx, page, inPlace);
        if (rc != 0) {
            return rc;
        }
    }
    p->headerDirty = true;
    ++p->pageStores;
    p->records.pageStored(page, p->pageStores);
    const int handle = p->handle();
    for (WorkPage& wp : workingPages) {
        if (wp.id.matches(ctx, handle, page)) {
            wp.id.clear();
        }
    }
    return 0;
}

// Whether the file's level writes a page as it is stored (level 2: its
// leaves).
bool writesWhenStored(const KRF_ContextPrivate* p, const std::uint8_t* page)
{
    return p->level == 3 || (p->level == 2 && pageLevel(page) == 0);
}

// The end of every store of a page's bytes, in the pool or the spare tier:
// the page is dirty, and written now at the levels that write a page as it
// is stored (`dirty` false once it is).
int endStore(KRF_Context* ctx, std::int32_t page, const std::uint8_t* data, bool& dirty)
{
    KRF_ContextPrivate* p = ctx->priv;
    dirty = true;
    if (writesWhenStored(p, data)) {
        const int rc = writePageBytes(ctx, page, data, dirty);
        if (rc != 0) {
            return rc;
        }
    }
    return page > p->hdr.pagesPresent ? KRF_CORRUPT_PAGE : 0;
}

// The pool buffer `pb` holds the page as stored.
int finishStore(KRF_Context* ctx, PoolBuffer* pb)
{
    pb->stamp = 0;
    return endStore(ctx, pb->page, pb->data.get(), pb->dirty);
}

}  // namespace

// The rest of a read of a page only looked at, its place not seen (see
// lookAtPage): where the spare tier holds it, else the pool's buffer.
[[gnu::hot]] int readToLookAt(KRF_Context* ctx, std::int32_t page, std::uint8_t** out, const EntryOffset** entries)
{
    EngineState& e = engine();
    if (e.bufferSetting == 0 || !e.poolReady) {
        return KRF_NO_RESOURCE;
    }
    KRF_ContextPrivate* p = ctx->priv;
    // A page only looked at is read where the spare tier holds it (the pool
    // then does not): taking it into the pool would move a pool page to the
    // tier and this one back, for every leaf of a record's chunks.
    SpareTier& t = p->spares;
    const EntryOffset* offsets = nullptr;
    if (const SpareTier::Iterator spare = t.find(page); spare != t.used.end()) {
        t.lookedAt(spare);
        *out = spare->data.get();
        offsets = spare->entries.of(*out, kPageSize);
    } else {
        PoolBuffer* pb = nullptr;
        if (const int rc = holdInPool(e, ctx, page, pb); rc != 0) {
            return rc;
        }
        *out = pb->data.get();
        offsets = pb->entries.of(*out, kPageSize);
    }
    p->places.note(page, *out, offsets, e.placeChanges, p->hdr.pagesInUse);
    if (entries != nullptr) {
        *entries = offsets;
    }
    return 0;
}

[[gnu::hot]] int readPage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page, std::uint8_t** out, const EntryOffset** entries)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (page < 0) {
        return KRF_PAGE_BEFORE_FILE;
    }
    if (page >= p->hdr.pagesInUse) {
        return KRF_PAGE_PAST_END;
    }
    if (buffer != nullptr && buffer->id.matches(ctx, p->handle(), page) && isWorkingBuffer(buffer)) {
        *out = buffer->b;
        if (entries != nullptr) {
            *entries = pageEntries(*buffer);
        }
        return 0;
    }
    EngineState& e = engine();
    if (e.bufferSetting == 0 || !e.poolReady) {
        return KRF_NO_RESOURCE;
    }
    checkChangeUnlocked(ctx);
    if (buffer == nullptr) {
        // A page looked at again where it was found, nothing held having
        // changed since, makes no look-up: that leaves the order of use of
        // the pool and the tier as it was, which only picks what goes first.
        if (const PagePlaces::Place* seen = p->places.find(page, e.placeChanges); seen != nullptr) {
            *out = seen->bytes;
            if (entries != nullptr) {
                *entries = seen->entries;
            }
            return 0;
        }
        return readToLookAt(ctx, page, out, entries);
    }
    PoolBuffer* pb = nullptr;
    if (const int rc = holdInPool(e, ctx, page, pb); rc != 0) {
        return rc;
    }
    std::memcpy(buffer->b, pb->data.get(), kPageSize);
    if (!buffer->overflowClear) {
        std::memset(buffer->b + kPageSize, 0, kPageOverflow);
        buffer->overflowClear = true;
    }
    buffer->id = PageIdentity{ctx, p->handle(), page};
    buffer->entries.copyFrom(pb->entries);
    *out = buffer->b;
    if (entries != nullptr) {
        *entries = pageEntries(*buffer);
    }
    return 0;
}

const std::uint8_t* peekPage(KRF_Context* ctx, std::int32_t page, const EntryOffset** entries)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (page < 0 || page >= p->hdr.pagesInUse || engine().bufferSetting == 0 || !engine().poolReady) {
        return nullptr;
    }
    checkChangeUnlocked(ctx);
    PoolBuffer* pb = engine().held.find(PoolKey{ctx, p->handle(), page});
    if (pb == nullptr) {
        return nullptr;
    }
    *entries = pb->entries.of(pb->data.get(), kPageSize);
    return pb->data.get();
}

int storePage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (pageFree(buffer->b) < 0 || pageCount(buffer->b) < 0) {
        return KRF_CORRUPT_PAGE;
    }
    if (const int rc = noteStore(ctx, page, false); rc != 0) {
        return rc;
    }
    buffer->id = PageIdentity{ctx, p->handle(), page};
    EngineState& e = engine();
    if (e.bufferSetting == 0 || !e.poolReady) {
        return KRF_NO_RESOURCE;
    }
    checkChangeUnlocked(ctx);
    bool hit = false;
    PoolBuffer* pb = lookup(e, ctx, page, hit);
    if (!hit) {
        const int rc = letGo(pb);
        if (rc != 0) {
            return rc;
        }
        (void)takeSpare(ctx, page, nullptr);  // an older copy of the page
        setIdentity(pb, ctx, p->handle(), page);
    }
    std::memcpy(pb->data.get(), buffer->b, kPageSize);
    pb->entries.copyFrom(buffer->entries);
    return finishStore(ctx, pb);
}

int changeInPool(KRF_Context* ctx, std::int32_t page, int room, PoolChange& change)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (page < 0 || page >= p->hdr.pagesInUse) {
        return page < 0 ? KRF_PAGE_BEFORE_FILE : KRF_PAGE_PAST_END;
    }
    EngineState& e = engine();
    if (e.bufferSetting == 0 || !e.poolReady) {
        return KRF_NO_RESOURCE;
    }
    checkChangeUnlocked(ctx);
    // A page the spare tier holds changes there: taking it into the pool
    // would move a pool page to the tier and this one back.
    SpareTier& t = p->spares;
    const SpareTier::Iterator spare = t.find(page);
    PoolChange at;
    if (spare != t.used.end() && e.held.find(PoolKey{ctx, p->handle(), page}) == nullptr) {
        t.lookedAt(spare);
        at = PoolChange{nullptr, &*spare, spare->data.get(), &spare->entries};
    } else if (const int rc = holdInPool(e, ctx, page, at.pool); rc != 0) {
        return rc;
    } else {
        at.bytes = at.pool->data.get();
        at.entries = &at.pool->entries;
    }
    if (at.entries->of(at.bytes, kPageSize) == nullptr) {
        return KRF_CORRUPT_PAGE;
    }
    if (pageFree(at.bytes) < room) {
        return kNoRoomInPlace;
    }
    if (const int rc = noteStore(ctx, page, true); rc != 0) {
        return rc;
    }
    change = at;
    return 0;
}

int endPoolChange(KRF_Context* ctx, const PoolChange& change)
{
    if (change.pool != nullptr) {
        return finishStore(ctx, change.pool);
    }
    SpareTier::Spare& s = *change.spare;
    bool dirty = true;
    const int rc = endStore(ctx, s.page, s.data.get(), dirty);
    if (dirty) {
        ctx->priv->spares.markDirty(s);
    } else {
        ctx->priv->spares.markWritten(s);
    }
    return rc;
}

namespace {

// The header record alone, in one write.
int writeHeaderRecord(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->hdr.changeCounter == 0) {
        p->hdr.changeCounter = 1;
    }
    std::uint8_t raw[kHeaderRecordSize];
    encodeHeader(p->hdr, raw);
    const int rc = writeAt(ctx, 0, raw, kHeaderRecordSize);
    if (rc == 0) {
        p->headerDirty = false;
    }
    return rc;
}

}  // namespace

bool hasDirtyPages(const KRF_Context* ctx)
{
    for (const PoolBuffer* pb = engine().head; pb != nullptr; pb = pb->next) {
        if (pb->owner == ctx && pb->handle == ctx->priv->handle() && pb->dirty) {
            return true;
        }
    }
    return ctx->priv->spares.dirtyCount != 0;
}

int writeHeader(KRF_Context* ctx)
{
    const int rc = writeUpdateMarker(ctx);
    return rc != 0 ? rc : writeHeaderRecord(ctx);
}

int headerChanged(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    p->headerDirty = true;
    // Levels 1 and 2 write it once, at the end of the operation.
    return p->level == 3 ? writeHeader(ctx) : 0;
}

int allocatePage(KRF_Context* ctx, std::int32_t& page)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (p->hdr.freeHead == -1) {
        page = p->hdr.pagesInUse++;
    } else {
        std::uint8_t* data = nullptr;
        const int rc = readPage(ctx, &scratchBuffer(), p->hdr.freeHead, &data);
        if (rc != 0) {
            return rc;
        }
        // A page that is not a free page, or a link out of the file, would
        // hand out a page still in use.
        const std::int32_t next = pageNext(data);
        if (pageLevel(data) != -1 || next < -1 || next >= p->hdr.pagesInUse) {
            return KRF_CORRUPT_PAGE;
        }
        page = p->hdr.freeHead;
        p->hdr.freeHead = next;
    }
    return headerChanged(ctx) == 0 ? 0 : -1;
}

int freePage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page)
{
    KRF_ContextPrivate* p = ctx->priv;
    setI32(buffer->b, -1);
    setI32(buffer->b + 4, p->hdr.freeHead);
    setI32(buffer->b + 8, -1);
    setI16(buffer->b + 12, -1);
    int rc = storePage(ctx, buffer, page);
    if (rc != 0) {
        return rc;
    }
    buffer->id.clear();
    p->hdr.freeHead = page;
    return headerChanged(ctx);
}

int extendFile(KRF_Context* ctx, int pagesAhead)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int missing = pagesAhead - (p->hdr.pagesPresent - p->hdr.pagesInUse);
    if (missing > 0) {
        // Zero pages go out in runs, one write each; when a run fails, its
        // pages are tried one by one so that pages present counts exactly
        // the pages that reached the file.
        constexpr int kRunPages = 16;
        static const std::uint8_t zeros[kRunPages * kPageSize] = {};
        const int count = missing > 10 ? missing : 10;
        const int rc = writeUpdateMarker(ctx);
        if (rc != 0) {
            return rc;
        }
        int run = kRunPages;
        for (int i = 0; i < count;) {
            const int pages = std::min(run, count - i);
            const int rc = writeAt(ctx, pageOffset(p->hdr.pagesPresent), zeros, pages * kPageSize);
            if (rc != 0) {
                if (pages == 1) {
                    return rc;
                }
                run = 1;
                continue;
            }
            i += pages;
            p->hdr.pagesPresent += pages;
            p->headerDirty = true;
            p->flushPending = true;
        }
    }
    // At level 3 the new pages are on disk before the header counts them;
    // levels 1 and 2 promise the file as of the last flush, which syncs.
    if (p->flushPending && p->level == 3 && p->exclusive) {
        if (flushChecked(ctx) != 0) {
            return -1;
        }
        p->flushPending = false;
        return writeHeader(ctx);
    }
    return 0;
}

int writeBackFile(KRF_Context* ctx)
{
    // Pages go out from the highest number down and the header last: a new
    // page (split half, new root) then reaches the disk before anything that
    // points to it, so a writer killed half-way leaves every committed entry
    // reachable through the leaf chain.
    KRF_ContextPrivate* p = ctx->priv;
    struct Dirty {
        std::int32_t page;
        PoolBuffer* pooled;
        SpareTier::Spare* spare;
    };
    // Kept from one write-back to the next, like the working buffers: a
    // file's last write-back then leaves no freed block for the next file to
    // take from the system again. Never destroyed: a library closes the
    // files it still holds from its own exit code, after this file's
    // statics may be gone.
    static std::vector<Dirty>& dirty = *new std::vector<Dirty>;
    static std::vector<std::int64_t>& blocks = *new std::vector<std::int64_t>;
    dirty.clear();
    for (PoolBuffer* pb = engine().head; pb != nullptr; pb = pb->next) {
        if (pb->owner == ctx && pb->handle == p->handle() && pb->dirty) {
            dirty.push_back({pb->page, pb, nullptr});
        }
    }
    SpareTier& spares = p->spares;
    if (spares.dirtyCount != 0) {
        for (const std::int32_t page : spares.listedDirty()) {
            if (const SpareTier::Iterator it = spares.find(page); it != spares.used.end() && it->dirty) {
                dirty.push_back({page, nullptr, &*it});
            }
        }
    }
    std::sort(dirty.begin(), dirty.end(), [](const Dirty& a, const Dirty& b) { return a.page > b.page; });
    auto bytes = [](const Dirty& d) -> const std::uint8_t* {
        return d.pooled != nullptr ? d.pooled->data.get() : d.spare->data.get();
    };
    auto written = [p](const Dirty& d) {
        if (d.pooled != nullptr) {
            d.pooled->dirty = false;
        } else {
            p->spares.markWritten(*d.spare);
        }
    };
    const std::size_t most = longestRun(p);
    int rc = 0;
    if (p->journaled && (!dirty.empty() || p->headerDirty)) {
        // Every block this write-back overwrites (the header block with the
        // marker too) is saved first: at level 4 one sync of the journal
        // then covers them all, before the marker's write.
        blocks.assign(1, 0);
        for (const Dirty& d : dirty) {
            blocks.push_back(pageOffset(d.page) / kPageSize);
        }
        rc = noted(ctx, journalSaveBlocks(ctx, blocks.data(), blocks.size()));
    }
    if (rc == 0 && !dirty.empty()) {
        rc = writeUpdateMarker(ctx);
    }
    for (std::size_t i = 0; rc == 0 && i < dirty.size();) {
        std::size_t n = 1;
        while (n < most && i + n < dirty.size() && dirty[i + n].page == dirty[i].page - std::int32_t(n)) {
            ++n;
        }
        // dirty[i + n - 1] holds the run's lowest page.
        rc = writePageRun(ctx, dirty[i + n - 1].page, n,
                          [&](std::size_t k) { return bytes(dirty[i + n - 1 - k]); });
        for (std::size_t k = 0; rc == 0 && k < n; ++k) {
            written(dirty[i + k]);
        }
        i += n;
    }
    if (rc != 0) {
        return rc;   // the pages not written stay listed
    }
    spares.forgetListed();
    return p->headerDirty ? writeHeader(ctx) : 0;
}

int endOperationDurability(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    int rc = 0;
    if (p->exclusive && p->level == 3) {
        // Every page went out when it was stored: with the header and a
        // sync the operation is complete on disk, and its transaction ends.
        // Pages a failed write or an undone operation left dirty go too.
        rc = hasDirtyPages(ctx) ? writeBackFile(ctx) : p->headerDirty ? writeHeader(ctx) : 0;
        if (rc == 0) {
            rc = flushChecked(ctx);
        }
        if (rc == 0) {
            p->flushPending = false;
            rc = journalCommit(ctx);
        }
    } else if (!p->exclusive || p->level == 4) {
        // A shared writer's file, and a file at level 4, is complete on disk
        // when the operation ends.
        rc = settleFile(ctx);
    } else if (p->level != 0 && p->headerDirty) {
        // Levels 1 and 2: the header as the operation left it, handed to the
        // system, which a kill of the process does not take back; the file
        // is synced at the flush or close that ends the transaction.
        rc = writeHeader(ctx);
    }
    if (p->level == 4 && p->markerOnDisk && rc == 0) {
        rc = writeMarkerWord(ctx, 0);
        if (rc == 0) {
            p->markerOnDisk = false;
        }
    }
    p->markerWritten = false;
    return rc;
}

void beginOperationUndo(KRF_Context* ctx)
{
    OperationUndo& u = ctx->priv->undo;
    u.hdr = ctx->priv->hdr;
    u.active = true;
    u.callFailed = false;
}

int undoOperation(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    OperationUndo& u = p->undo;
    // The change counter goes on, so that other openers drop what they hold,
    // and the pages present count the zero pages that reached the file.
    Header before = u.hdr;
    before.changeCounter = p->hdr.changeCounter;
    before.pagesPresent = p->hdr.pagesPresent;
    if (!u.active || (u.pages.empty() && before == p->hdr)) {
        return 0;
    }
    EngineState& e = engine();
    ++e.placeChanges;
    SpareTier& t = p->spares;
    int rc = 0;
    for (const OperationUndo::Saved& s : u.pages) {
        const std::uint8_t* bytes = s.fresh ? nullptr : u.images[s.image].get();
        PoolBuffer* pb = e.held.find(PoolKey{ctx, p->handle(), s.page});
        const SpareTier::Iterator spare = t.find(s.page);
        if (s.fresh) {
            // Past the pages in use again: nothing reads it.
            if (pb != nullptr) {
                freeBuffer(pb);
            }
            (void)takeSpare(ctx, s.page, nullptr); // false when the tier does not hold it either
        } else if (pb != nullptr) {
            std::memcpy(pb->data.get(), bytes, kPageSize);
            pb->entries.forget();
            pb->dirty = true;
        } else if (spare != t.used.end()) {
            std::memcpy(spare->data.get(), bytes, kPageSize);
            spare->entries.forget();
            t.markDirty(*spare);
        } else {
            // Written back and let go of on the way: the file holds the
            // page as the operation left it.
            bool dirty = true;
            const int written = writePageBytes(ctx, s.page, bytes, dirty);
            rc = rc != 0 ? rc : written;
        }
    }
    p->hdr = before;
    forgetIdentities(ctx, p->handle());
    p->rightmost.forget();
    ++p->pageStores;
    p->records.forget();
    p->recordLeaves.forget();
    markPositionsStale(ctx);
    const int header = headerChanged(ctx);
    return rc != 0 ? rc : header;
}

int settleFile(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    // A header that changed alone goes out in one write, which leaves the
    // old header or the new one: no marker is needed for it, unless the
    // write belongs to a group's transaction, which other writes follow.
    const bool headerOnly =
        p->level != 4 && !inGroupTransaction(p) && !p->pendingOnDisk && p->headerDirty && !hasDirtyPages(ctx);
    int rc = headerOnly ? writeHeaderRecord(ctx) : writeBackFile(ctx);
    if (rc != 0) {
        return rc;
    }
    if (flushChecked(ctx) != 0) {
        return -1;
    }
    p->flushPending = false;
    return finishTransaction(ctx);
}

int finishTransaction(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    const int rc = journalCommit(ctx);
    if (rc != 0) {
        return rc;
    }
    // A group's journal still holds the transaction: the marker stays with
    // it, or the journal would take nothing back.
    if (p->pendingOnDisk && !p->journal.active) {
        // Everything is on disk: the file needs no check at its next open.
        // The cleared word needs no sync of its own: should a power loss
        // take it, the next open checks a file that is whole. Neither does
        // a clear that fails make the change it follows a failure: the
        // change is stored, and the marker, still on disk, is cleared when
        // the file is next settled (its next operation, its flush, its
        // close); until then it only makes an open check a whole file.
        // For the same reason a flush with nothing written since but the
        // cleared word has nothing to sync.
        const bool synced = p->syncedSinceWrite;
        p->pendingOnDisk = writeMarkerWord(ctx, 0, false) != 0;
        p->syncedSinceWrite = synced;
    }
    return 0;
}

int closeFilePages(KRF_Context* ctx)
{
    const int rc = settleFile(ctx);
    dropFileBuffers(ctx);
    return rc;
}

int checkUpdateMarker(KRF_Context* ctx, bool& pending)
{
    std::uint8_t word[2];
    const int rc = readAt(ctx, kMarkerOffset, word, 2);
    if (rc != 0) {
        return rc;
    }
    pending = getU16(word) == kPendingMarker;
    // A reader leaves the marker to the writer that repairs the file.
    ctx->priv->pendingOnDisk = pending && !ctx->priv->readOnly;
    return getU16(word) == kUpdateMarker ? KRF_INTERRUPTED : 0;
}

}  // namespace KRF

using namespace KRF;

void KRF_InitEngineState()
{
    EngineState& e = engine();
    e.bufferSetting = 50;
    e.head = nullptr;
    e.tail = nullptr;
    e.held.clear();
    ++e.placeChanges;
    e.cursor = nullptr;
    e.predecessor = nullptr;
    e.poolReady = 0;
}

void KRF_GetEngineState(std::int32_t* bufferSetting, std::int32_t* poolReady, void** poolHead, void** scanCursor,
                        void** scanPredecessor)
{
    const EngineState& e = engine();
    *bufferSetting = e.bufferSetting;
    *poolReady = e.poolReady;
    *poolHead = e.head;
    *scanCursor = e.cursor;
    *scanPredecessor = e.predecessor;
}

void KRF_SetEngineState(std::int32_t bufferSetting, std::int32_t poolReady, void* poolHead, void* scanCursor,
                        void* scanPredecessor)
{
    EngineState& e = engine();
    e.bufferSetting = bufferSetting;
    e.poolReady = poolReady;
    e.head = static_cast<PoolBuffer*>(poolHead);
    relink(e);
    ++e.placeChanges;
    e.cursor = static_cast<PoolBuffer*>(scanCursor);
    e.predecessor = static_cast<PoolBuffer*>(scanPredecessor);
}

int KRF_ResetEngine()
{
    EngineState& e = engine();
    clearWorkingIdentities();
    if (e.bufferSetting == 0 || !e.poolReady) {
        return 0;
    }
    for (PoolBuffer* pb = e.head; pb != nullptr; pb = pb->next) {
        if (pb->owner != nullptr) {
            return KRF_FAILED;
        }
    }
    while (e.head != nullptr) {
        PoolBuffer* next = e.head->next;
        delete e.head;
        e.head = next;
    }
    e.tail = nullptr;
    e.held.clear();
    ++e.placeChanges;
    // The free tier nodes stay: they hold no page (whoever takes one gives it
    // its page number, offsets and bytes), and freeing them would cost a
    // forked child that resets the engine a copy of each one's memory.
    e.cursor = nullptr;
    e.predecessor = nullptr;
    e.poolReady = 0;
    return 0;
}

int KRF_SetSparePages(KRF_Context* ctx, int pages)
{
    if (!contextValid(ctx)) {
        return KRF_INVALID_CONTEXT;
    }
    if (pages < KRF_DEFAULT_SPARE_PAGES || pages > KRF_MOST_SPARE_PAGES) {
        return KRF_FAILED;
    }
    SpareTier& t = ctx->priv->spares;
    t.mostPages = std::size_t(pages);
    ctx->priv->records.bound(t.mostPages / RecordMemory::kPagesPerImage);
    while (t.used.size() > t.mostPages) {
        SpareTier::List& nodes = engine().spareNodes;
        const int rc = takeOldestNode(ctx, nodes, nodes.begin(), true);
        if (rc != 0) {
            trimFreeNodes();
            return rc;
        }
    }
    trimFreeNodes();
    return 0;
}

int KRF_SetBufferPages(int count)
{
    if (engine().poolReady && KRF_ResetEngine() != 0) {
        return KRF_FAILED;
    }
    engine().bufferSetting = count;
    return ensurePool();
}
