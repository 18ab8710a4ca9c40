#pragma once
// Engine-private layout: header and page images, the pool, positions and the
// private part of a context. Only the engine's own sources include this.

#include "ODB/Odb_Dbs/Krf/KRF_Engine.h"
#include "os/ByteOrder.h"
#include "os/LockedFile.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace KRF {

constexpr int kPageSize = 1024;
constexpr int kHeaderRecordSize = 496;
constexpr int kEntryAreaSize = 1006;       // page bytes 18..1023
constexpr int kEntriesOffset = 18;
constexpr int kMaxEntries = 143;
constexpr int kPageOverflow = 288;         // room for an entry before the split
constexpr int kMaxKeyLength = 242;
constexpr int kChunkRoom = 244;            // data of one entry: 244 - key length
constexpr int kCustomHeaderMax = 243;
constexpr int kIndexCount = 20;
constexpr int kFreeNumberIndex = 18;
constexpr int kRecordIndex = 19;
// The key of every entry of the record-number index: the number alone orders them.
inline constexpr std::uint8_t kEmptyKey[1] = {0};
constexpr int kLockIndex = 20;
constexpr int kSlotCount = 161;
constexpr int kSlotByte = 497;
constexpr int kOperationByte = 658;
constexpr int kWriterByte = 819;
constexpr int kMarkerOffset = 1010;
constexpr std::uint16_t kUpdateMarker = 13245;
// Marker word of an exclusive writer at levels 0..3 from its first write
// until everything is written back (flush, close): a file that still
// carries it was left by a writer that died, and is checked at open.
constexpr std::uint16_t kPendingMarker = 13246;
// A file left by a dead writer whose pages cannot be put together again.
constexpr int kDamagedFile = KRF_DAMAGED_FILE;
constexpr int kMaxLevels = 32;

// Byte offset of page `page` in the file: the pages follow the header block.
inline std::int64_t pageOffset(std::int32_t page) { return std::int64_t(kPageSize) * (std::int64_t(page) + 1); }

// The engine's fields are little-endian and read and written in place.
inline std::uint16_t getU16(const std::uint8_t* p) { return std::uint16_t(OS::inUnsigned(p, 2, OS::ByteOrderT::LITTLE)); }
inline std::int16_t getI16(const std::uint8_t* p) { return std::int16_t(getU16(p)); }
inline std::int32_t getI32(const std::uint8_t* p)
{
    return std::int32_t(std::uint32_t(OS::inUnsigned(p, 4, OS::ByteOrderT::LITTLE)));
}
inline void setI16(std::uint8_t* p, std::int32_t v) { OS::outUnsigned(p, std::uint16_t(v), 2, OS::ByteOrderT::LITTLE); }
inline void setI32(std::uint8_t* p, std::int32_t v) { OS::outUnsigned(p, std::uint32_t(v), 4, OS::ByteOrderT::LITTLE); }

// The 496-byte header record, decoded.
struct Header {
    std::int32_t changeCounter = 1;
    std::int32_t byteOrder = 1;
    std::int32_t pagesInUse = 1;
    std::int32_t nextRecord = 1;
    std::int32_t pagesPresent = 10;
    std::int32_t freeHead = -1;
    std::int32_t freeNumbers = 0;
    std::int32_t recordCount = 0;
    std::int32_t customLength = 0;
    std::uint8_t custom[kCustomHeaderMax] = {};
    std::uint8_t keyTypes[22] = {};
    std::uint8_t treeOf[kIndexCount + 1] = {};       // [i] tree of index i (1..20)
    std::int16_t reserved384 = 0;
    std::int32_t treeHeight[kIndexCount + 1] = {};   // [0] tree 0 (int32), [t] byte
    std::int32_t treeRoot[kIndexCount + 1] = {};     // [0] tree 0
    bool operator==(const Header&) const = default;
};

void encodeHeader(const Header& h, std::uint8_t* out);
int decodeHeader(const std::uint8_t* in, Header& h);  // 0, or -5 without signature

// Page header fields.
inline std::int32_t pageLeftChild(const std::uint8_t* p) { return getI32(p); }
inline std::int32_t pageNext(const std::uint8_t* p) { return getI32(p + 4); }
inline std::int32_t pagePrev(const std::uint8_t* p) { return getI32(p + 8); }
inline int pageLevel(const std::uint8_t* p) { return getI16(p + 12); }
inline int pageCount(const std::uint8_t* p) { return getI16(p + 14); }
inline int pageFree(const std::uint8_t* p) { return getI16(p + 16); }
void initPage(std::uint8_t* p, int level, std::int32_t leftChild);
// The byte offset of an entry within a page buffer (at most
// kPageSize + kPageOverflow): 16 bits hold it.
using EntryOffset = std::uint16_t;
static_assert(kPageSize + kPageOverflow <= 0xFFFF);
// Byte offsets of the entries of a page whose buffer holds `room` bytes;
// false when the page is corrupt. Also false when the free bytes disagree
// with the entries (a page of zeros).
bool entryOffsets(const std::uint8_t* p, EntryOffset* offsets, int room = kPageSize + kPageOverflow);
constexpr int kMaxOffsets = kMaxEntries + kPageOverflow / 7 + 2;

// The entry offsets of a page buffer, kept beside its bytes so that a page
// visited again is not walked again. The page operations that move entries
// keep them up to date; a buffer whose entry count or free bytes differ
// from those the offsets were taken at is walked again all the same.
struct EntryIndex {
    bool known = false;
    bool valid = false;   // the walk found the entries sound
    int count = 0;
    int free = 0;
    EntryOffset at[kMaxOffsets];
    void forget() { known = false; }
    // The offsets of `page` (null when it is corrupt), walked when not known.
    [[gnu::always_inline]] const EntryOffset* of(const std::uint8_t* page, int room)
    {
        if (!known || count != pageCount(page) || free != pageFree(page)) {
            walk(page, room);
        }
        return valid ? at : nullptr;
    }
    void walk(const std::uint8_t* page, int room);
    // Takes another buffer's offsets for the same bytes.
    void copyFrom(const EntryIndex& other);
};

// Entry fields.
inline int entryIndex(const std::uint8_t* e) { return e[1]; }
inline std::uint8_t entryChunk(const std::uint8_t* e) { return e[2]; }
inline std::int32_t entryRecord(const std::uint8_t* e) { return getI32(e + 3); }
inline const std::uint8_t* entryKey(const std::uint8_t* e) { return e + 7; }

struct PageIdentity {
    const KRF_Context* owner = nullptr;
    int handle = -1;
    std::int32_t page = -1;
    // The page number first: the buffers mostly hold pages of the same file,
    // so it is the field that tells them apart.
    bool matches(const KRF_Context* c, int h, std::int32_t n) const { return page == n && owner == c && handle == h; }
    void clear() { *this = PageIdentity{}; }
};

// A page buffer with room for a page that overflows before its split.
struct WorkPage {
    std::uint8_t b[kPageSize + kPageOverflow];
    PageIdentity id;
    EntryIndex entries;
    // The bytes past the page are all zero (a page read in need not clear
    // them again); an entry inserted past the page's end makes it false.
    bool overflowClear = false;
};
// The entry offsets of a working page; null when the page is corrupt.
inline const EntryOffset* pageEntries(WorkPage& wp) { return wp.entries.of(wp.b, kPageSize + kPageOverflow); }

// The bytes of one page, on the heap: the pool and the spare tier hand a
// page over by exchanging their blocks instead of copying the bytes. Null
// when the memory could not be had.
class PageBytes {
public:
    PageBytes() : m_block(new (std::nothrow) std::uint8_t[kPageSize]()) {}
    std::uint8_t* get() const { return m_block.get(); }
    void swap(PageBytes& other) noexcept { m_block.swap(other.m_block); }

private:
    std::unique_ptr<std::uint8_t[]> m_block;
};

constexpr std::size_t kCacheLine = 64;

// Allocates each object (a list's node) at the start of a cache line, so that
// the fields at its start share one line.
template <class T>
struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kCacheLine})); }
    void deallocate(T* at, std::size_t) noexcept { ::operator delete(at, std::align_val_t{kCacheLine}); }
    template <class U>
    bool operator==(const CacheLineAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Pool buffers form a list from the most recently used (head) to the least
// (tail), which a miss hands out. What a look-up and a read of the page touch
// (identity, links, the bytes' address, the offsets' counts) lie in the
// buffer's first cache line.
struct alignas(kCacheLine) PoolBuffer {
    const KRF_Context* owner = nullptr;
    int handle = -1;
    std::int32_t page = -1;
    PoolBuffer* next = nullptr;
    PoolBuffer* prev = nullptr;
    PageBytes data;
    std::int32_t stamp = 0;
    bool dirty = false;
    EntryIndex entries;
};
static_assert(offsetof(PoolBuffer, entries) + offsetof(EntryIndex, at) <= kCacheLine);

// The page a pool buffer holds: file context, open handle, page number.
struct PoolKey {
    const KRF_Context* owner;
    int handle;
    std::int32_t page;
    bool operator==(const PoolKey&) const = default;
};

// The pool buffer of each page the pool holds, so that a look-up does not
// walk the pool: open addressing with linear probing over a table kept at
// most half full.
class PoolIndex {
public:
    PoolBuffer* find(const PoolKey& key) const;
    void insert(const PoolKey& key, PoolBuffer* pb);
    // Takes the key out when it names `pb`.
    void erase(const PoolKey& key, const PoolBuffer* pb);
    void clear();

private:
    struct Slot {
        PoolKey key;
        PoolBuffer* buffer;   // null: empty
    };
    std::size_t home(const PoolKey& key) const;
    void grow();

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    int m_bits = 0;
};

// Stored images of large records as an exclusive opener last read or wrote
// them, with the leaf and slot of each chunk: a read or an update of such a
// record hands its chunks on from here instead of walking its leaves again.
// An image holds while none of its leaves was stored since it was taken (each
// page's store stamp); a leaf stored since is read again, and each of the
// record's chunks on it must still lie there with the same bytes, else the
// record is walked. Dropping the file's pages or undoing an operation
// forgets every image.
// It keeps an image for every kPagesPerImage pages of the spare tier's bound
// (KRF_SetSparePages): a record is at most 128 chunks of 244 bytes, four to
// a leaf, so a tier full of the largest records holds 32 pages of each, and
// every large record the tier holds can be remembered (records looked at
// all over a large file, as the leaf lists of a spatial index are, are
// otherwise walked leaf by leaf at most reads). An image takes some 33 KB
// with its chunks' places, so the images take at most about two thirds of
// the memory the tier may (some 1.5 KB a page): 64 images, about 2 MB, at
// the bound of a file just opened, 2048, about 66 MB, at the largest bound.
struct RecordMemory {
    static constexpr std::size_t kPagesPerImage = 32;
    static constexpr std::size_t kLeastChunks = 8;   // records of fewer chunks are walked
    struct Chunk {
        int offset;
        int length;
        std::int32_t leaf;
        int slot;
    };
    struct Image {
        std::int32_t record = -1;
        bool held = false;
        std::uint64_t stamp = 0;   // the page stores when it was taken
        std::vector<std::uint8_t> bytes;
        std::vector<Chunk> chunks;
    };
    using List = std::list<Image>;
    std::size_t mostImages = KRF_DEFAULT_SPARE_PAGES / kPagesPerImage;
    List images;   // the one used last first, those no longer held last
    // By record number, hashed: records are looked up all over the file,
    // where a search tree's nodes are each a cache miss.
    std::unordered_map<std::int32_t, List::iterator> byRecord;
    Image walked;   // the image a walk takes, kept once it is whole
    std::vector<std::uint64_t> storedAt;   // per page: the page stores at its last store

    void pageStored(std::int32_t page, std::uint64_t stamp)
    {
        if (std::size_t(page) >= storedAt.size()) {
            storedAt.resize(std::size_t(page) + 1024, 0);
        }
        storedAt[std::size_t(page)] = stamp;
    }
    std::uint64_t lastStored(std::int32_t page) const
    {
        return std::size_t(page) < storedAt.size() ? storedAt[std::size_t(page)] : 0;
    }
    Image* find(std::int32_t record)
    {
        const auto at = byRecord.find(record);
        return at != byRecord.end() && at->second->held ? &*at->second : nullptr;
    }
    // `image` (of find) was used: it is the last to be given up.
    void used(Image& image) { images.splice(images.begin(), images, byRecord.at(image.record)); }
    // `image` (of find) no longer holds: it is the first to be given up.
    void release(Image& image)
    {
        image.held = false;
        images.splice(images.end(), images, byRecord.at(image.record));
    }
    // Starts taking the image of `record` as a walk hands its chunks on.
    Image& startWalk(std::int32_t record)
    {
        walked.record = record;
        walked.bytes.clear();
        walked.chunks.clear();
        return walked;
    }
    // Keeps the image the walk took, as of the page stores `stamp`: in place
    // of the record's own, else in a new one while fewer than mostImages are
    // kept, else in place of the last (one no longer held, or the one used
    // least recently).
    void keepWalk(std::uint64_t stamp)
    {
        auto at = byRecord.find(walked.record);
        if (at == byRecord.end()) {
            if (images.size() < mostImages) {
                images.emplace_back();
            } else {
                byRecord.erase(images.back().record);
            }
            at = byRecord.emplace(walked.record, std::prev(images.end())).first;
        }
        Image& slot = *at->second;
        std::swap(slot.bytes, walked.bytes);
        std::swap(slot.chunks, walked.chunks);
        slot.record = walked.record;
        slot.stamp = stamp;
        slot.held = true;
        used(slot);
    }
    // Keeps at most `most` images from now on, giving up the last ones.
    void bound(std::size_t most)
    {
        mostImages = most;
        while (images.size() > mostImages) {
            byRecord.erase(images.back().record);
            images.pop_back();
        }
    }
    // Forgets every image and gives back their memory.
    void forget()
    {
        images.clear();
        byRecord.clear();
        walked = Image{};
        storedAt = {};
    }
};

// The leaf of the record-number index where this opener last saw each
// record's first entry, and the entry's slot there, so that a read of a
// record by its number (after a look-up by another key) goes to that leaf
// instead of descending the index, and to that slot instead of searching the
// leaf. Only a hint: it is taken where that leaf, as the file holds it now,
// is a leaf holding the entry, and no page but the record's leaf can (a freed
// page is no leaf, a page past the pages in use is not read, and an entry
// lies in one leaf); the slot where the entry there is the record's first,
// else the leaf is searched. Kept as positions land on entries and as splits
// move them, so that it mostly holds; forgotten with the file's pages and by
// an undo. Numbers far beyond the file's records are not kept (a preset
// number may be any), so it takes at most a few bytes a record.
struct RecordLeaves {
    std::vector<std::int32_t> leafOf;   // by record number; -1 not known
    std::vector<std::uint8_t> slotOf;   // by record number, beside leafOf
    static_assert(kMaxOffsets <= 0x100);   // any slot of a page's entries

    std::int32_t find(std::int32_t record) const
    {
        return record >= 0 && std::size_t(record) < leafOf.size() ? leafOf[std::size_t(record)] : -1;
    }
    // The slot of a record that find knows.
    int slot(std::int32_t record) const { return slotOf[std::size_t(record)]; }
    // `recordCount`: the file's records, which bound the numbers kept.
    void note(std::int32_t record, std::int32_t leaf, int slot, std::int32_t recordCount)
    {
        if (record < 0) {
            return;
        }
        const auto at = std::size_t(record);
        if (at >= leafOf.size()) {
            const std::size_t most = 2 * std::size_t(std::max(recordCount, 0)) + 4096;
            if (at >= most) {
                return;
            }
            leafOf.resize(std::min(most, at + 1 + at / 2), -1);
            slotOf.resize(leafOf.size(), 0);
        }
        leafOf[at] = leaf;
        slotOf[at] = std::uint8_t(slot);
    }
    void forget()
    {
        leafOf = {};
        slotOf = {};
    }
};

// Where the pool or the spare tier held each page of the file when a read
// that only looks at it last found it: its bytes and their entry offsets as
// that read found them, valid while nothing the pool or the tiers hold has
// changed since (see EngineState::placeChanges), so that reading the page
// again makes neither look-up, nor checks the offsets again.
struct PagePlaces {
    struct Place {
        std::uint8_t* bytes = nullptr;
        const EntryOffset* entries = nullptr;   // null: the page's entries are not sound
        std::uint64_t seen = 0;   // the engine's placeChanges when found; 0 none
    };
    std::vector<Place> at;   // by page number

    const Place* find(std::int32_t page, std::uint64_t now) const
    {
        const auto i = std::size_t(page);
        return i < at.size() && at[i].seen == now ? &at[i] : nullptr;
    }
    // `pagesInUse` bounds the pages kept.
    void note(std::int32_t page, std::uint8_t* bytes, const EntryOffset* entries, std::uint64_t now,
              std::int32_t pagesInUse)
    {
        const auto i = std::size_t(page);
        if (i >= at.size()) {
            at.resize(std::size_t(std::max(pagesInUse, page + 1)));
        }
        at[i] = Place{bytes, entries, now};
    }
};

// The second tier below the pool: pages of one exclusive opener that the
// pool let go of, kept in memory (a dirty one unwritten below level 3) until
// the pool takes them back, the tier is full or the file is written back.
// It holds at most `mostPages` pages (KRF_SetSparePages), and never more than
// the file has.
struct SpareTier {
    static constexpr std::size_t kMostPages = KRF_DEFAULT_SPARE_PAGES;   // the bound of a file just opened
    std::size_t mostPages = kMostPages;
    // A page looked at in place touches the node's list links, its bytes'
    // address, `placed`, `page` and the offsets' counts: with the links
    // before them (the list's node) they fill the node's first cache line.
    struct Spare {
        PageBytes data;
        std::uint64_t placed = 0;   // `placements` when it last came to the front
        std::int32_t page = -1;
        bool dirty = false;
        EntryIndex entries;
    };
    static_assert(2 * sizeof(void*) + offsetof(Spare, entries) + offsetof(EntryIndex, at) <= kCacheLine);
    using List = std::list<Spare, CacheLineAllocator<Spare>>;
    using Iterator = List::iterator;
    // Most recently let go of or looked at first; a full tier gives up the
    // last. A page looked at in place comes to the front only once it may
    // have fallen behind the first quarter: the list stays in the order of
    // use but for the pages near its front, and a page looked at again and
    // again costs no relinking (its neighbours' links mostly lie in memory
    // the cache does not hold).
    List used;
    std::size_t dirtyCount = 0;   // pages of `used` marked dirty
    std::uint64_t placements = 0;   // nodes put at the front so far

    // `s` came to the tier dirty, or was changed there: its page is listed
    // for the next write-back, which then looks at the listed pages instead
    // of walking the whole tier (at its most pages the walk missed the
    // processor's cache on every node).
    void markDirty(Spare& s)
    {
        if (s.dirty) {
            return;
        }
        s.dirty = true;
        ++dirtyCount;
        const auto at = std::size_t(s.page);
        if (at >= listed.size()) {
            listed.resize(at + 1 + at / 2, 0);
        }
        if (listed[at] == 0) {
            listed[at] = 1;
            dirtied.push_back(s.page);
        }
    }
    // `s` was written back: the file holds its bytes again. Its page stays
    // listed (see listedDirty).
    void markWritten(Spare& s)
    {
        if (s.dirty) {
            s.dirty = false;
            --dirtyCount;
        }
    }
    // Every page marked dirty since the list was last emptied, each once; a
    // page since written back or taken out of the tier is listed still.
    const std::vector<std::int32_t>& listedDirty() const { return dirtied; }
    // Once no page of the tier is dirty any more.
    void forgetListed()
    {
        for (const std::int32_t page : dirtied) {
            listed[std::size_t(page)] = 0;
        }
        dirtied.clear();
    }

    // The front node came to the front.
    void placedFront() { used.front().placed = ++placements; }
    // The page of `it` was looked at.
    void lookedAt(Iterator it)
    {
        // No more nodes lie before it than came to the front after it:
        // within the first quarter it stays where it is.
        if (placements - it->placed > used.size() / 4) {
            used.splice(used.begin(), used, it);
            placedFront();
        }
    }

    // The spare of a page, or used.end(). The index is a table by page
    // number: a look-up costs no hashing and an entry no allocation.
    Iterator find(std::int32_t page)
    {
        return std::size_t(page) < byPage.size() ? byPage[std::size_t(page)] : used.end();
    }
    void remember(Iterator it)
    {
        const auto at = std::size_t(it->page);
        if (at >= byPage.size()) {
            byPage.resize(at + 1 + at / 2, used.end());
        }
        byPage[at] = it;
    }
    void forget(std::int32_t page) { byPage[std::size_t(page)] = used.end(); }
    void forgetAll()
    {
        byPage.clear();
        forgetListed();
    }

private:
    std::vector<Iterator> byPage;   // used.end(): the tier does not hold the page
    std::vector<std::int32_t> dirtied;   // see markDirty
    std::vector<std::uint8_t> listed;   // per page: 1 while `dirtied` holds it
};

struct EngineState {
    std::int32_t bufferSetting = 50;
    std::int32_t poolReady = 0;
    // Counts every change of what the pool and the spare tiers hold, or of
    // the bytes of a page they hold: a page's place seen before the last
    // change is void (see PagePlaces).
    std::uint64_t placeChanges = 1;
    PoolBuffer* head = nullptr;
    PoolBuffer* tail = nullptr;
    PoolBuffer* cursor = nullptr;
    PoolBuffer* predecessor = nullptr;
    PoolIndex held;
    // Nodes of the spare tiers not in use, kept for the next file's tier
    // (at most a full tier's worth, also across a reset of the engine) so that
    // a file does not allocate them anew.
    SpareTier::List spareNodes;
};
// The process-wide engine state. Inline, so that the page reads and the
// start of every operation reach it without a call. Never destroyed:
// libraries reset the engine from their own exit code, which may run after
// the engine's statics are gone.
inline EngineState& engine()
{
    static EngineState& state = *new EngineState;
    return state;
}
WorkPage& leafBuffer();
// The rightmost leaves that ascending targets were last appended to, each in
// an append buffer of its own, kept apart from the leaf buffer so that the
// searches in between (another index's keys) do not take them out: the trees
// a record's keys and record entry append to in turn each keep theirs.
constexpr int kAppendBuffers = 4;
// The append buffer to read a rightmost leaf into: the one that took a leaf
// longest ago.
WorkPage& takeAppendBuffer();
// Every working buffer: leaf, scratch, new page and the append buffers.
std::span<WorkPage> workingBuffers();
// The append buffer that holds page `page` of the context's file, else the
// leaf buffer.
WorkPage& leafHolder(const KRF_Context* ctx, std::int32_t page);
WorkPage& scratchBuffer();
WorkPage& newPageBuffer();

struct Position {
    std::uint8_t key[kChunkRoom] = {};
    std::int32_t record = 0;
    std::uint8_t chunk = 0;
    std::int32_t slot = 0;
    std::int32_t leaf = -1;
    std::int32_t entryIndex = -1;
    std::uint8_t removed = 0;
    std::uint8_t stale = 1;
    // Leaf links followed in one direction since the last search: more than
    // the file has pages means the chain loops.
    std::int32_t hops = 0;
    std::int8_t hopDirection = 0;
};

enum class Override { None, BeforeAll, AfterAll };

// The rollback journal of a writer, a hidden file beside the record file
// (".<name>.jnl"). A transaction runs from the writer's first write after
// the file was last complete on disk until it is complete again: one
// operation at levels 3 and 4 and for a shared writer (which holds the
// writer lock and keeps the journal open for that operation only), from
// flush to flush below. Before a block
// of the file (the header block, a page) that existed when the transaction
// began is first overwritten, its bytes go to the journal; when the
// transaction is complete the journal is emptied. A journal that still holds
// a transaction when the file is opened again puts back every block it
// holds and cuts the file to its length before the transaction: the file is
// as it was when last complete.
struct JournalWriter {
    OS::LockedFileC file;
    bool active = false;           // a transaction has begun
    bool unsynced = false;         // blocks saved since the journal was last synced
    std::int64_t length = 0;       // of the record file when the transaction began
    std::uint32_t nonce = 0;
    std::int64_t entries = 0;
    std::vector<std::uint8_t> saved;   // by block: saved in this transaction
    std::vector<std::int64_t> savedBlocks;
    // A member of a group writes the longer header, which names the group's
    // transaction once its commit file is there (0 until then).
    int headerSize = 0;
    std::uint64_t group = 0;
    std::uint64_t device = 0;      // of the record file, as the header names it
    std::uint64_t inode = 0;
    // A shared writer's take-back found no journal, under the writer lock
    // it still holds: none can be made meanwhile, and the transaction that
    // follows makes it without looking again.
    bool foundMissing = false;
};

// What the outermost write operation of a context changed, so that an
// operation that fails on a file-changing call leaves the pool, the file and
// the header as they were when it began: the header, and each page as it
// stood before the operation first stored it (a page past the pages then in
// use has nothing to put back). Kept from the operation's start to its end.
struct OperationUndo {
    struct Saved {
        std::int32_t page;
        bool fresh;            // past the pages in use when the operation began
        std::size_t image;     // of its bytes in `images` (none when fresh)
    };
    bool active = false;
    bool callFailed = false;   // a write or sync of the file or its journal failed
    Header hdr;
    std::vector<Saved> pages;
    // A block a page kept, the first `imagesUsed` this operation's; the
    // blocks stay for the next operation.
    std::vector<PageBytes> images;
    std::size_t imagesUsed = 0;
    std::vector<std::uint8_t> savedByPage;   // [page] != 0: in `pages`

    bool holds(std::int32_t page) const
    {
        return std::size_t(page) < savedByPage.size() && savedByPage[std::size_t(page)] != 0;
    }
    void forget()
    {
        for (const Saved& s : pages) {
            savedByPage[std::size_t(s.page)] = 0;
        }
        pages.clear();
        imagesUsed = 0;
        active = false;
        callFailed = false;
    }
};

// Blocks that stand in for the file's own (and the file's length): a reader
// of a file that needs repair repairs it here, without writing to the file.
struct FileOverlay {
    std::int64_t length = 0;
    // The nonce of the dead writer's journal whose blocks these are (1 for
    // a nonce of 0), 0 for an overlay of a reader's own repair.
    std::uint32_t journalNonce = 0;
    std::map<std::int64_t, std::vector<std::uint8_t>> blocks;   // by block number
};

}  // namespace KRF

namespace KRF {
// Longest name of a group's commit file, with its terminator: the journal
// of a member names it.
constexpr int kCommitNameSize = 64;

// The shape of the field list an opener checked last (type letter, key and
// duplicate codes and index of each field), with the file's key types it was
// checked against and its signature. A list of the same shape passes those
// checks without running them again; the length rules run every time.
struct FieldListShape {
    std::vector<std::uint64_t> fields;   // one word a field (see shapeWord), the end not included
    std::uint8_t keyTypes[22] = {};
    std::int16_t signature = 0;
    bool known = false;
    // The list checked by the entry operation that runs: the record images it
    // builds and checks take `signature` (see CheckedFieldList).
    const KRF_FieldDesc* handed = nullptr;
};

// A field's value: raw bytes (a string without its zero) and presence.
struct FieldValue {
    const std::uint8_t* data = nullptr;
    int length = 0;
    bool present = false;
};
// What the record layer works in, kept with each opener from one call to
// the next: its record adds allocate nothing once it has grown, and no two
// openers share it (each may be used by a thread of its own).
struct RecordScratch {
    std::vector<FieldValue> values;  // the values of a record being added
};
}  // namespace KRF

// A group of files with one transaction (see KRF_Group).
struct KRF_GroupPrivate {
    std::string commitFile;
    std::string directory;          // of the commit file and the members
    std::uint64_t transaction = 0;  // the name the commit file gives the running transaction
    bool commitFileMade = false;
    // The commit file this group made, open until the group removes it or
    // ends: while it is open here, nobody else opens it without sharing
    // reads (see removeAbandonedCommitFile), and a dead process's is free.
    OS::LockedFileC commitFileHold;
    bool committing = false;        // members' journals are emptied for real
    std::function<int()> beforeCommitFile;  // KRF_FinishBeforeCommitFile
    // A member left the running transaction without its part on disk under
    // a journal that names it (see groupDetach): the transaction cannot
    // commit whole any more, and every commit fails, keeping the commit file.
    bool broken = false;
    KRF_Context* leaving = nullptr; // a closing member whose commit failed while the transaction went on
    // The transaction of the shared members runs (KRF_BeginGroupTransaction
    // to the commit), under their writer locks.
    bool sharedTransaction = false;
    std::vector<KRF_Context*> members;
    std::vector<KRF_Context*> writers;   // members whose journal holds the transaction
};

struct KRF_ContextPrivate {
    OS::LockedFileC file;
    // Nothing written to the file since this opener last synced it: a sync
    // would change nothing (false until the first sync after an open).
    bool syncedSinceWrite = false;
    std::int64_t filePos = 0;
    KRF::Header hdr;
    bool exclusive = true;
    bool readOnly = false;
    bool noChangeDetection = false;   // letter 'D' opener
    int level = 3;
    bool headerDirty = false;
    bool flushPending = false;
    bool markerWritten = false;
    bool markerOnDisk = false;
    bool pendingOnDisk = false;   // kPendingMarker written, not yet cleared
    std::int32_t changeSeen = 0;
    KRF::SpareTier spares;
    // The last page an exclusive opener read from the file: a miss on the
    // page after it reads ahead (see readMissing). Only a hint of where a
    // walk goes: reading ahead never reads a page the pool or the tier holds,
    // so a page put back by an undo is not read over, and an exclusive
    // opener drops its pages only when it closes (an open starts anew).
    std::int32_t lastFileRead = -2;
    std::unique_ptr<KRF::Position> positions[22];
    std::uint32_t positionsInUse = 0;   // bit i: positions[i] is allocated
    // Calls `fn` with each allocated position, without walking the empty slots.
    template <typename Fn>
    void forEachPosition(Fn&& fn)
    {
        for (std::uint32_t m = positionsInUse; m != 0; m &= m - 1) {
            fn(*positions[std::countr_zero(m)]);
        }
    }
    std::int32_t path[KRF::kMaxLevels] = {};   // page visited per level by the last descent
    // Per tree, the path of the last descent that ended in the tree's
    // rightmost leaf: a target behind that leaf's last entry goes there
    // without a descent, whatever was searched in between (a record's keys
    // and its record entry each append to a tree of their own). A tree's
    // path is forgotten when one of its pages splits; every path when a page
    // is reclaimed (it may serve another tree next) and when the file's pages
    // are dropped.
    struct RightmostPaths {
        std::uint32_t known = 0;   // bit t: path[t] holds
        std::int32_t path[KRF::kIndexCount + 1][KRF::kMaxLevels] = {};
        bool holds(int tree) const { return (known >> tree) & 1u; }
        void remember(int tree, const std::int32_t (&from)[KRF::kMaxLevels])
        {
            std::memcpy(path[tree], from, sizeof from);
            known |= std::uint32_t(1) << tree;
        }
        void forget(int tree) { known &= ~(std::uint32_t(1) << tree); }
        void forget() { known = 0; }
    } rightmost;
    std::uint64_t pageStores = 0;   // pages stored or dropped: an insert point older than that is void
    KRF::RecordMemory records;        // exclusive openers only
    KRF::RecordLeaves recordLeaves;
    KRF::PagePlaces places;

    int slot = -1;
    int operationLock = 0;   // 0 none, 1 shared, 2 exclusive
    bool writerLock = false;
    int readNesting = 0;
    int writeNesting = 0;
    // A shared writer's transaction across operations runs (see
    // KRF_BeginTransaction): its outermost operation is the transaction.
    bool transaction = false;
    char lockLetter[22];
    bool recordOperation = false;
    std::vector<KRF_KeySegment> segments[16];

    // The stored image an update or delete replaces (see storedImageBuffer).
    std::vector<std::uint8_t> storedImage;

    // Call fields of the entry operations.
    std::uint8_t* callData = nullptr;
    std::int32_t callSize = 0;
    std::int32_t memoryError = 0;

    // The record file's own name (the context keeps a shortened copy).
    std::string filePath;
    // A read/write opener journals its writes (see JournalWriter).
    bool journaled = false;
    KRF::JournalWriter journal;
    KRF_GroupPrivate* group = nullptr;   // the group the file belongs to, if any
    std::unique_ptr<KRF::FileOverlay> overlay;
    KRF::OperationUndo undo;
    KRF::FieldListShape fieldShape;
    KRF::RecordScratch scratch;

    KRF_ContextPrivate() { std::memset(lockLetter, 'U', sizeof lockLetter); }
    int handle() const { return file.handle(); }
};

namespace KRF {

// The width of each type letter's fixed value, -1 for the types of no fixed
// width (and for letters that name no type).
inline constexpr std::array<std::int8_t, 128> kValueWidths = [] {
    std::array<std::int8_t, 128> widths{};
    widths.fill(-1);
    widths['C'] = widths['N'] = 1;
    widths['D'] = 8;
    widths['F'] = widths['I'] = widths['L'] = widths['P'] = 4;
    widths['H'] = widths['U'] = 2;
    widths['M'] = 6;
    return widths;
}();

// KRF_ValueWidth, inline and one load: the record walks ask it for every item.
inline int valueWidth(std::uint8_t type) { return kValueWidths[type & 0x7F]; }

inline int indexKeyType(const KRF_Context* ctx, int index) { return ctx->priv->hdr.keyTypes[index] & 31; }

// Format helpers.
int keyLength(int keyType, const std::uint8_t* key);
// Key comparison is on every step of every search: inline, but for the
// compound keys.
template <class T>
int compareValues(T a, T b)
{
    return (a < b) ? -1 : (b < a) ? 1 : 0;
}

template <class T>
T loadValue(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Floating-point keys by value (-0 equal to 0), every NaN, whatever its
// sign and payload, one key after +infinity: an index needs a total order,
// and a NaN is neither smaller nor greater than any number. A NaN-free
// index keeps the order of the plain comparison. `b` is a search's target:
// the NaN test is reached only past a greater or unordered entry, and for a
// target that is a number it is one test that is not taken.
template <class T>
inline int compareFloats(T a, T b)
{
    if (a < b) {
        return -1;
    }
    if (a == b) {
        return 0;
    }
    // Greater, or unordered: a NaN above a number, a number below a NaN.
    if (__builtin_expect(std::isnan(b), 0)) {
        return std::isnan(a) ? 0 : -1;
    }
    return 1;
}

inline int compareCounted(const std::uint8_t* a, const std::uint8_t* b)
{
    const int n = a[0] < b[0] ? a[0] : b[0];
    const int c = std::memcmp(a + 1, b + 1, std::size_t(n));
    if (c != 0) {
        return c < 0 ? -1 : 1;
    }
    return compareValues(int(a[0]), int(b[0]));
}

// Key types held as zero-terminated text, and as a count byte followed by
// that many bytes (the compound key, type 8, also begins with its count but
// is ordered segment by segment).
constexpr bool isStringType(int type) { return type == 0 || type == 1; }
constexpr bool isCountedType(int type) { return type == 2 || (type >= 16 && type <= 20); }

// Sign of a - b for keys ordered as `Order`, known when compiled: a key type
// other than the compound one, the first of those that share its order (5
// is ordered as 3, the counted types 16..20 as 2, and 11 stands for the
// unused types). A search that knows its index's key type compares without
// a dispatch on it on every step.
template <int Order>
inline int compareKeysAs(const std::uint8_t* a, const std::uint8_t* b)
{
    if constexpr (Order == 0) {
        // Keys that differ in their first byte or end there (the empty key
        // of every record entry) are ordered without a call: strcmp orders
        // by unsigned bytes too.
        if (a[0] != b[0] || a[0] == 0) {
            return compareValues(a[0], b[0]);
        }
        return compareValues(std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)), 0);
    } else if constexpr (Order == 1) {
        if ((a[0] | b[0]) == 0) {
            return 0;
        }
        return compareValues(::strcasecmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b)), 0);
    } else if constexpr (Order == 2) {
        return compareCounted(a, b);
    } else if constexpr (Order == 3) {
        return compareValues(getI32(a), getI32(b));
    } else if constexpr (Order == 4) {
        return compareValues(getI16(a), getI16(b));
    } else if constexpr (Order == 6) {
        return compareFloats(loadValue<float>(a), loadValue<float>(b));
    } else if constexpr (Order == 7) {
        return compareFloats(loadValue<double>(a), loadValue<double>(b));
    } else if constexpr (Order == 9) {
        return compareValues(std::memcmp(a, b, 6), 0);
    } else if constexpr (Order == 10) {
        return compareValues(getU16(a), getU16(b));
    } else if constexpr (Order == 21) {
        return compareValues(std::int8_t(a[0]), std::int8_t(b[0]));
    } else if constexpr (Order == 22) {
        return compareValues(a[0], b[0]);
    } else if constexpr (Order == 23) {
        return compareValues(std::uint32_t(getI32(a)), std::uint32_t(getI32(b)));
    } else {
        return 0;  // unused key types carry no order
    }
}

// Calls `f` with the order of a key type other than the compound one (see
// compareKeysAs) as a compile-time constant (std::integral_constant): one
// jump on the type's low five bits.
template <class F>
[[gnu::always_inline]] inline decltype(auto) withKeyOrder(int type, F&& f)
{
    switch (type & 31) {
    case 0: return f(std::integral_constant<int, 0>{});
    case 1: return f(std::integral_constant<int, 1>{});
    case 2:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20: return f(std::integral_constant<int, 2>{});
    case 3:
    case 5: return f(std::integral_constant<int, 3>{});
    case 4: return f(std::integral_constant<int, 4>{});
    case 6: return f(std::integral_constant<int, 6>{});
    case 7: return f(std::integral_constant<int, 7>{});
    case 9: return f(std::integral_constant<int, 9>{});
    case 10: return f(std::integral_constant<int, 10>{});
    case 21: return f(std::integral_constant<int, 21>{});
    case 22: return f(std::integral_constant<int, 22>{});
    case 23: return f(std::integral_constant<int, 23>{});
    default: return f(std::integral_constant<int, 11>{});
    }
}

// Sign of a - b for a key type other than the compound one.
inline int compareScalar(int type, const std::uint8_t* a, const std::uint8_t* b)
{
    return withKeyOrder(type, [&](auto order) { return compareKeysAs<order()>(a, b); });
}

// Compound keys (type 8), segment by segment.
int compareCompoundKeys(const KRF_Context* ctx, int index, const std::uint8_t* a, const std::uint8_t* b);

inline int compareKeys(const KRF_Context* ctx, int index, int keyType, const std::uint8_t* a, const std::uint8_t* b)
{
    return (keyType & 31) != 8 ? compareScalar(keyType, a, b) : compareCompoundKeys(ctx, index, a, b);
}
// Order of two entries (index, key, record, chunk); 0 also when the keys of a
// compound index cannot be compared for want of its segment table.
int compareEntries(const KRF_Context* ctx, const std::uint8_t* a, const std::uint8_t* b);
std::int16_t imageChecksum(const std::uint8_t* image, int length, bool signedBytes);
std::int16_t fieldListSignature(const KRF_FieldDesc* fields);
// The signature of `fields`: the one its check handed to the running entry
// operation, else worked out.
std::int16_t listSignature(const KRF_Context* ctx, const KRF_FieldDesc* fields);

// Context checks.
bool contextValid(const KRF_Context* ctx);
KRF_ContextPrivate* ensurePrivate(KRF_Context* ctx);

// File layer. Reads and writes go to the overlay when the context has one;
// writes of a journaled context save the blocks they overwrite first.
[[nodiscard]] int readAt(KRF_Context* ctx, std::int64_t offset, void* buffer, int length);
// Pages `page` on, `count` of them, each into its own block, in one read of
// the file itself (a context with an overlay reads page by page, readAt).
[[nodiscard]] int readPagesAt(KRF_Context* ctx, std::int32_t page, void* const* blocks, int count);
[[nodiscard]] int writeAt(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length);
// A write that no rollback should undo (clearing the level 4 marker after
// the transaction is complete).
int writeUnjournaled(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length);
// A new file's first image `image` under `fileName`, written in full and
// synced under a name of this call's own, held until it has moved to
// `fileName` without replacing: two creators never share that name, and a
// creator that dies leaves the file under one name only. KRF_FILE_EXISTS
// when a file has the name. `placed` tells whether `fileName` leads to the
// new file (also after a failure: its directory's flush).
[[nodiscard]] int placeNewFile(KRF_Context* ctx, const char* fileName, const std::vector<std::uint8_t>& image,
                               bool& placed);
// A new file's first image `image` written into the empty file `fileName`
// that the caller made (see KRF_CreateFileAside), just opened sharing
// nothing, unsynced; the journal an earlier file of the name left goes
// first. A file there that holds bytes already is not the caller's new one:
// refused (KRF_FAILED, systemError EEXIST) and left as it is.
[[nodiscard]] int writeFirstImage(KRF_Context* ctx, const char* fileName, const std::vector<std::uint8_t>& image);
// Syncs the file; nothing to do when this opener wrote nothing to it since
// it last synced it (a flush followed by a close syncs once).
int flushChecked(KRF_Context* ctx);
// A file-changing call's result (of the file or its journal), noted for the
// running operation when it failed: the operation is then taken back, and a
// transaction answers the failure at its commit.
[[nodiscard]] int noted(KRF_Context* ctx, int rc);
// Whole pages the file holds behind its header block.
int filePageCount(KRF_Context* ctx, std::int32_t& pages);
int lockRange(KRF_Context* ctx, int offset, int length);   // waits, bounded
int tryLockByte(KRF_Context* ctx, int offset);
int unlockRange(KRF_Context* ctx, int offset, int length);
int byteFree(KRF_Context* ctx, int offset);

// Page pool.
// Allocates the pool's buffers; ensurePool calls it while the pool is not ready.
int allocatePool();
// Called at the start of every operation, open and create: the pool's
// buffers, allocated when the pool is not ready.
inline int ensurePool() { return engine().poolReady != 0 ? 0 : allocatePool(); }
// Makes a page available in `buffer` (null: the pool's own buffer or the spare
// tier's, not to be changed, valid until the next page is read or stored);
// with `entries`, also its entry offsets (null when corrupt).
int readPage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page, std::uint8_t** out,
             const EntryOffset** entries = nullptr);
// Whether the journal's running transaction keeps block `block` as the file
// held it when the transaction began: saved already, or past the file's end
// then (nothing to keep).
inline bool journalKeeps(const JournalWriter& j, std::int64_t block)
{
    return block * kPageSize >= j.length ||
           (std::size_t(block) < j.saved.size() && j.saved[std::size_t(block)] != 0);
}
// Whether a write of `length` bytes at `offset` leaves journalSave nothing to
// do: a transaction runs (not a broken group's) and keeps every block the
// write overwrites. Inline: most writes of a transaction find it so.
inline bool journalKeepsBlocks(const KRF_ContextPrivate* p, std::int64_t offset, std::int64_t length)
{
    const JournalWriter& j = p->journal;
    if (!j.active || (p->group != nullptr && p->group->broken)) {
        return false;
    }
    for (std::int64_t block = offset / kPageSize; block * kPageSize < offset + length; ++block) {
        if (!journalKeeps(j, block)) {
            return false;
        }
    }
    return true;
}
// Whether a page read first looks for another opener's change of the file:
// only a shared context that holds no lock at the moment does (the others
// see every change as it is made, or keep it out while they hold the lock).
inline bool changeCheckDue(const KRF_ContextPrivate* p)
{
    return !(p->exclusive || p->writerLock || p->operationLock != 0 || p->noChangeDetection);
}
// readPage's part for a page only looked at, after its checks and the look
// for the page's place.
int readToLookAt(KRF_Context* ctx, std::int32_t page, std::uint8_t** out, const EntryOffset** entries);
// readPage of a page only looked at (no buffer), its first steps inline: a
// page found where it was last seen (see PagePlaces), the common case of a
// descent's reads, makes no call, and one that is not makes one.
[[gnu::always_inline]] inline int lookAtPage(KRF_Context* ctx, std::int32_t page, std::uint8_t** out,
                                             const EntryOffset** entries)
{
    const KRF_ContextPrivate* p = ctx->priv;
    if (page < 0 || page >= p->hdr.pagesInUse || changeCheckDue(p)) {
        return readPage(ctx, nullptr, page, out, entries);
    }
    // A place is seen only while the pool stays ready (every change of the
    // pool's setting or state counts as a change of what it holds).
    if (const PagePlaces::Place* seen = p->places.find(page, engine().placeChanges); seen != nullptr) {
        *out = seen->bytes;
        *entries = seen->entries;
        return 0;
    }
    return readToLookAt(ctx, page, out, entries);
}
// The pool's copy of a page it holds, without counting a use and without
// reading the file (null when the pool does not hold it); its entry offsets
// in `entries` (null when corrupt). Not to be changed.
const std::uint8_t* peekPage(KRF_Context* ctx, std::int32_t page, const EntryOffset** entries);
int storePage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page);
// A page changed where the pool (or its spare tier) holds it, without its
// copy into a working buffer and back: `bytes` (a page's, no room past it)
// and their entry offsets, which the change keeps up to date.
struct PoolChange {
    PoolBuffer* pool = nullptr;
    SpareTier::Spare* spare = nullptr;   // when the tier holds the page
    std::uint8_t* bytes = nullptr;
    EntryIndex* entries = nullptr;
};
// changeInPool's answer when the page has fewer than `room` free bytes: the
// change takes a working buffer (a split may follow), and nothing was done.
constexpr int kNoRoomInPlace = 1;
// Starts a change of page `page` in the pool's buffer (the spare tier's when
// the tier holds the page, else the page is read into the pool) for a change
// that needs `room` free bytes: the page is kept for the running operation's
// undo and counted as stored, as a store does. Nothing else may read or store
// a page until endPoolChange, which marks the page changed (and writes it at
// the levels that write a page as it is stored).
[[nodiscard]] int changeInPool(KRF_Context* ctx, std::int32_t page, int room, PoolChange& change);
[[nodiscard]] int endPoolChange(KRF_Context* ctx, const PoolChange& change);
int allocatePage(KRF_Context* ctx, std::int32_t& page);
int freePage(KRF_Context* ctx, WorkPage* buffer, std::int32_t page);
int extendFile(KRF_Context* ctx, int pagesAhead);
int writeHeader(KRF_Context* ctx);
int headerChanged(KRF_Context* ctx);
int writeBackFile(KRF_Context* ctx);
// Pages of the context changed in memory and not yet written.
bool hasDirtyPages(const KRF_Context* ctx);
// Whether the file holds changes of this opener not yet complete on disk:
// a transaction's journal, a header or pages not written back.
inline bool holdsUnsettledChanges(const KRF_Context* ctx)
{
    const KRF_ContextPrivate* p = ctx->priv;
    return p->journal.active || p->headerDirty || hasDirtyPages(ctx);
}
int endOperationDurability(KRF_Context* ctx);
// The outermost write operation begins: its changes are kept to be undone.
void beginOperationUndo(KRF_Context* ctx);
// The outermost write operation failed on a file-changing call, or its end
// did not get its changes to the file: every page it stored and the header
// are put back (the pages dirty, to be written again as the level asks),
// the working buffers, positions and insert points of the file forgotten.
// 0, or the code of a write that put a page back.
[[nodiscard]] int undoOperation(KRF_Context* ctx);
int closeFilePages(KRF_Context* ctx);
int settleFile(KRF_Context* ctx);
void dropFileBuffers(KRF_Context* ctx);
// -40 when an update at level 4 was interrupted; `pending` when a writer at
// another level died before it wrote everything back.
int checkUpdateMarker(KRF_Context* ctx, bool& pending);

// Recovery of a file left by a dead writer without a journal (marker
// kPendingMarker of an earlier engine, or the level 4 marker of a writer that
// died after its transaction was complete): checks every leaf chain, then
// repairs the file, in the overlay for a reader. 0, kDamagedFile,
// KRF_NEEDS_REPAIR for a shared writer, or a file-layer code.
int recoverFile(KRF_Context* ctx);

// Journal (KRF_Journal.cpp).
// Saves the blocks of [offset, offset + length) not yet saved in this
// transaction, beginning one when none runs.
int journalSave(KRF_Context* ctx, std::int64_t offset, std::int64_t length);
// Saves the blocks named (block 0 the header block, page n block n + 1) not
// yet saved, in the order given; neighbouring blocks are read together and
// the entries written together.
[[nodiscard]] int journalSaveBlocks(KRF_Context* ctx, const std::int64_t* blocks, std::size_t count);
// Syncs the saved blocks to disk (before the record file is overwritten, at
// level 4).
int journalSync(KRF_Context* ctx);
// The transaction is complete (the record file written and synced).
int journalCommit(KRF_Context* ctx);
// Closes the journal of a context whose file is complete, removing it.
void journalClose(KRF_Context* ctx);
// At open, before the header is read: takes up a journal left by a writer
// that died. An exclusive writer rolls the file back, or removes a journal
// that holds no transaction (its writer died between two); either way
// `leftByWriter` is set. A reader takes the blocks into its overlay, a shared
// writer is refused with KRF_NEEDS_REPAIR. A plain opener (not `forRepair`)
// of a file whose level 4 marker is set is refused with -40 and the journal
// left as it is.
int journalTakeUp(KRF_Context* ctx, bool forRepair, bool& leftByWriter);
// At the start of a shared writer's operation, under the writer lock and
// the exclusive operation lock: takes back the journal of a shared writer
// that died inside an operation since this one opened the file (`tookBack`
// then; the file is as before that operation). -40 when that writer worked
// at level 4: the file waits for the open for repair.
[[nodiscard]] int journalTakeBack(KRF_Context* ctx, bool& tookBack);
// At the start of a shared reader's read operation, under its share of the
// operation lock (no live writer is inside an operation then): a journal
// that holds a transaction beside a file whose marker is set was left by a
// shared writer that died inside an operation, and the reader reads the
// file through it (the blocks as before that operation) until a writer has
// taken it back; `changed` when what the reader reads changed.
[[nodiscard]] int journalFollow(KRF_Context* ctx, bool& changed);
// Removes the journal of `fileName` (a create over a leftover).
void journalRemove(const char* fileName);
// Names the group's transaction in the header of a member's running journal.
[[nodiscard]] int journalNameGroup(KRF_Context* ctx, std::uint64_t transaction);

// Groups (KRF_Group.cpp).
// Whether what the file changes now belongs to its group's transaction: an
// exclusive member's always does, a shared member's while the group's
// transaction runs (outside it each operation is a transaction of its own).
[[nodiscard]] bool inGroupTransaction(const KRF_ContextPrivate* p);
// A member's journal begins a transaction: the member becomes one of the
// group's writers; the second one makes the commit file and names it in
// the journals of the writers before it.
[[nodiscard]] int groupWriterBegins(KRF_Context* ctx);
// Whether `commitFile` is there and names `transaction` (1), so that a
// journal that names it holds a transaction that did not commit, or not (0:
// gone, torn or naming another); -1 when it is there but cannot be read,
// which tells neither.
[[nodiscard]] int groupUncommitted(const std::string& commitFile, std::uint64_t transaction);
// For tests: called by the removal of an abandoned commit file before it
// looks for the file and again between that look and the removal of what
// it found, the moments at which another process may make or remove a
// commit file of that name (none by default; one for the process).
enum class CommitFileLook { Before, After };
void watchAbandonedCommitFileRemoval(std::function<void(const std::string& commitFile, CommitFileLook at)> watch);
// A member closes: the group is committed, and the member leaves it. When
// the commit fails and the member changed something in the transaction, it
// is out of the group's lists but stays bound to it until groupDetach, so
// that the rest of its close does not end on its own what it changed in the
// group's transaction: its journal goes on naming that transaction, which a
// later commit of the group takes along and the next open takes back while
// the commit file is there. One that changed nothing leaves at once.
[[nodiscard]] int groupLeave(KRF_Context* ctx);
// The end of a member's close (`closeResult`: what writing it back
// answered), before its journal closes: it is bound to no group any more. A
// member that leaves a transaction still running with its changes in it
// breaks it when its close failed or its journal names no transaction (it
// takes the file back at the next open whatever the group does).
void groupDetach(KRF_Context* ctx, int closeResult);
// The tail of a write-back: the transaction of the file's journal ends, and
// the marker is cleared (see settleFile); a member's waits for its group.
int finishTransaction(KRF_Context* ctx);
int overlayRead(KRF_Context* ctx, std::int64_t offset, void* buffer, int length);
int overlayWrite(KRF_Context* ctx, std::int64_t offset, const void* buffer, int length);

// Index trees.
// The position of index `index`, allocated on first use (null when that
// fails: the context's memory error is then -34).
Position* newPosition(KRF_Context* ctx, int index);
inline Position* position(KRF_Context* ctx, int index)
{
    Position* pos = ctx->priv->positions[index].get();
    return pos != nullptr ? pos : newPosition(ctx, index);
}

// Where a search would insert its target: leaf page and slot. `keyAlone`
// when no page on the way down held an entry of the target's index and key
// where the target goes: the same place then serves any later target of
// that index and key that is not smaller, while no page changes.
struct InsertPoint {
    std::int32_t leaf = -1;
    int slot = 0;
    bool keyAlone = false;
    std::uint64_t stores = 0;   // the context's page stores when it was found
};
int search(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, int chunk, Override ov,
           int& outcome, InsertPoint* at = nullptr);
// Receives the data of an entry group chunk by chunk, in order, from the
// pages that hold the chunks (the bytes stay valid until the next page read).
class GroupSink {
public:
    virtual ~GroupSink() = default;
    // `length` bytes of the group's data from `offset` on: the data of the
    // entry in slot `slot` of leaf page `leaf`.
    virtual void take(const std::uint8_t* data, int offset, int length, std::int32_t leaf, int slot) = 0;
    // The first of `count` remembered chunks lying one after the other in
    // `image` (see RecordMemory), or more of them at once; how many it took.
    virtual int takeChunks(const std::uint8_t* image, const RecordMemory::Chunk* chunks, int count)
    {
        (void)count;
        if (chunks->length > 0) {
            take(image + chunks->offset, chunks->offset, chunks->length, chunks->leaf, chunks->slot);
        }
        return 1;
    }
};
// A chunk of a stored group whose bytes an update changes, and where its
// entry was found; the place holds while the context's page stores are
// still `stores`.
struct ChunkChange {
    int offset;
    int length;
    std::int32_t leaf;
    int slot;
};
struct ChunkChanges {
    std::vector<ChunkChange> chunks;
    std::uint64_t stores = 0;
};
// Lands on the group of `key` and `record`; its data go to `sink`, or to the
// call buffer without one.
int findEntry(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, GroupSink* sink = nullptr);
// The stored image of `record` (the group of the record-number index), as
// findEntry; where that index stands on the record's first entry already
// (the last search or step put it there and nothing moved it since), it is
// read from there, without a search.
int findRecordEntry(KRF_Context* ctx, std::int32_t record, GroupSink* sink = nullptr);
int firstEntry(KRF_Context* ctx, int index);
int lastEntry(KRF_Context* ctx, int index);
int nextEntry(KRF_Context* ctx, int index);
int previousEntry(KRF_Context* ctx, int index);
// `at`: where the first chunk goes, when a search of the same index and key
// found a place that is `keyAlone` and no page changed since.
int writeEntry(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record, const std::uint8_t* data,
               int size, int mode, const InsertPoint* at = nullptr);
// Overwrites the `changes` chunks of the entry group of `key` and `record`
// (`size` bytes, as long as it is stored) with their bytes in `data`, in
// place; `stored` holds their bytes as read in the same operation, put back
// should a store fail. A chunk is looked for again when pages were stored
// since it was found; no entry moves. -30 when a chunk is laid out otherwise.
int rewriteEntries(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record,
                   const std::uint8_t* data, const std::uint8_t* stored, int size, const ChunkChanges& changes);
int removeEntries(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record);
int deleteKey(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record);
void markPositionsStale(KRF_Context* ctx);

// Sharing and locks.
int takeOpenerSlot(KRF_Context* ctx, int firstSlot);
void releaseOpenerSlot(KRF_Context* ctx);
int slotHasLockEntries(KRF_Context* ctx, bool& found);
int purgeSlotLocks(KRF_Context* ctx);
int lockOperation(KRF_Context* ctx, bool exclusive);
int unlockOperation(KRF_Context* ctx);
int acquireWriterLock(KRF_Context* ctx);
int releaseWriterLock(KRF_Context* ctx);
int checkChange(KRF_Context* ctx);
// Reads the header again and forgets the pages and positions of the file.
int reloadHeader(KRF_Context* ctx);
// What a writing bracket does: change the file, or only write back what
// earlier operations left in memory (an exclusive writer's close), which
// tells no other opener anything and has nothing to take back.
enum class Writing { Changes, WritesBack };
int beginOperation(KRF_Context* ctx, Writing writing = Writing::Changes);
int endOperation(KRF_Context* ctx, int result);
// Ends a write operation as endOperation does; the outermost one's changes
// are undone when `takeBack` (a failed call, an aborted transaction).
int endWriting(KRF_Context* ctx, int result, bool takeBack);
// The reading bracket (nested brackets only count). Inline: every read opens
// and closes one, and a context held exclusively, or holding a lock already,
// takes nothing more; a shared one takes its operation lock out of line.
int takeSharedReadLock(KRF_Context* ctx);
inline int beginReadOperation(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (const int rc = ensurePool(); rc != 0) {
        return rc;
    }
    if (p->readNesting == 0 && p->writeNesting == 0) {
        p->memoryError = 0;
        ctx->detailResult = 0;
    }
    if (!p->exclusive && !p->writerLock && p->operationLock == 0) {
        if (const int rc = takeSharedReadLock(ctx); rc != 0) {
            return rc;
        }
    }
    ++p->readNesting;
    return 0;
}
inline int endReadOperation(KRF_Context* ctx, int result)
{
    KRF_ContextPrivate* p = ctx->priv;
    --p->readNesting;
    int rc = 0;
    if (p->readNesting == 0 && p->writeNesting == 0 && !p->exclusive) {
        rc = unlockOperation(ctx);
    }
    if (p->memoryError != 0) {
        return p->memoryError;
    }
    return (result >= 0 && rc != 0) ? rc : result;
}
int lockEntry(KRF_Context* ctx, int index);
int unlockEntry(KRF_Context* ctx, int index);
int testEntryLock(KRF_Context* ctx, int index);
// Gives up the entry lock held through `index` (see releaseIndexLock).
int releaseHeldIndexLock(KRF_Context* ctx, int index);
// Gives up the entry lock this context holds through `index`, outside record
// operations (every search and step does first); inline, as most hold none.
inline int releaseIndexLock(KRF_Context* ctx, int index)
{
    const KRF_ContextPrivate* p = ctx->priv;
    if (p->recordOperation || p->lockLetter[index] != 'L') {
        return 0;
    }
    return releaseHeldIndexLock(ctx, index);
}
int holderAlive(KRF_Context* ctx, int slot);

// Records.
// Checks a field list (see CheckedFieldList); `remembered` tells whether it
// has the shape the opener remembered (hasRememberedShape, asked already).
int checkFieldList(KRF_Context* ctx, const KRF_FieldDesc* fields, bool lengthRules, bool remembered);

// What the shape of a field names: its type letter (hidden bit included), key
// and duplicate codes and index, as they lie in its first eight bytes (one
// load and a mask, the length and padding masked out).
static_assert(offsetof(KRF_FieldDesc, type) == 0 && offsetof(KRF_FieldDesc, keyCode) == 1 &&
              offsetof(KRF_FieldDesc, duplicateCode) == 2 && offsetof(KRF_FieldDesc, indexNumber) == 6 &&
              sizeof(KRF_FieldDesc) >= 8);
inline constexpr std::uint64_t kShapeMask =
    std::bit_cast<std::uint64_t>(std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0});
inline std::uint64_t shapeWord(const KRF_FieldDesc& f)
{
    return loadValue<std::uint64_t>(reinterpret_cast<const std::uint8_t*>(&f)) & kShapeMask;
}

// Whether `fields` has the shape the opener remembered, checked against the
// file's key types as they are now: such a list passes every rule but the
// length rules.
inline bool hasRememberedShape(const KRF_ContextPrivate* p, const KRF_FieldDesc* fields)
{
    const FieldListShape& shape = p->fieldShape;
    if (!shape.known || std::memcmp(shape.keyTypes, p->hdr.keyTypes, sizeof shape.keyTypes) != 0) {
        return false;
    }
    // The caller's list ends at its first field unlike the remembered ones:
    // the end of a list is like none of them.
    const std::size_t n = shape.fields.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (shapeWord(fields[i]) != shape.fields[i]) {
            return false;
        }
    }
    return fields[n].type == 'E';
}

// The field list of one entry operation: checked (checkFieldList) when the
// context validates, and, while the operation runs, its signature handed to
// the record images the operation builds and checks. Inline, as every read
// makes one: a read's list of the remembered shape passes at once.
class CheckedFieldList {
public:
    CheckedFieldList(KRF_Context* ctx, const KRF_FieldDesc* fields, bool lengthRules)
        : m_p(ctx->priv), m_outer(ctx->priv->fieldShape.handed)
    {
        m_p->fieldShape.handed = nullptr;
        if (ctx->validate) {
            const bool remembered = hasRememberedShape(m_p, fields);
            m_rc = remembered && !lengthRules ? 0 : checkFieldList(ctx, fields, lengthRules, remembered);
            if (m_rc == 0) {
                m_p->fieldShape.handed = fields;
            }
        }
    }
    ~CheckedFieldList() { m_p->fieldShape.handed = m_outer; }
    CheckedFieldList(const CheckedFieldList&) = delete;
    CheckedFieldList& operator=(const CheckedFieldList&) = delete;
    // 0, or the check's code.
    [[nodiscard]] int result() const { return m_rc; }

private:
    KRF_ContextPrivate* m_p;
    const KRF_FieldDesc* m_outer;
    int m_rc = 0;
};
int fieldKeyFromList(KRF_Context* ctx, const KRF_FieldDesc* fields, int position, std::uint8_t* out);
// A large byte field's value kept out of an image's buffer (read into the
// caller's buffer, or left where the caller holds it): the field, and where
// the value lies in the image.
struct DivertedValue {
    int field = -1;
    int from = 0;
    int length = 0;
};
// The record image of `fields` in `image`; its length, or -1 when it does
// not fit. With `apart`, the value of a large byte field that no key reads
// is left out of `image` but for the bytes its checksum reads (its place
// named in `apart`; fillApart writes it in where needed). With `items`, the
// value of each descriptor as the image holds it, as a walk of the image
// would find it (absent where the image holds no item for it).
int buildRecordImage(KRF_Context* ctx, std::uint8_t* image, const KRF_FieldDesc* fields, std::uint8_t status,
                     int bufferSize, DivertedValue* apart = nullptr, std::vector<FieldValue>* items = nullptr);
// Writes the bytes from `from` to `to` of an image that lie in its value
// set `apart` into `image`.
void fillApart(std::uint8_t* image, const KRF_FieldDesc* fields, const DivertedValue& apart, int from, int to);
// Takes a stored record image from its chunks into `image`. The value of the
// first byte field of a page or more that fits its caller's buffer goes
// straight to that buffer (one copy of the value instead of two); its place
// in `image` keeps older bytes, but for those the checksum reads.
class ImageReader final : public GroupSink {
public:
    ImageReader(const KRF_FieldDesc* fields, std::uint8_t* image, int room);
    // For an update: the stored image is compared with its `replacement` of
    // `length` bytes (built with its value `apart`), and each chunk that
    // differs is noted (`changes`) and taken whole. Of a large byte field's
    // value that no key reads, only those chunks and the bytes the checksum
    // reads of an image of the replacement's length are taken.
    ImageReader(const KRF_FieldDesc* fields, std::uint8_t* image, int room, const std::uint8_t* replacement,
                int length, const DivertedValue& apart, ChunkChanges& changes);
    void take(const std::uint8_t* data, int offset, int length, std::int32_t leaf, int slot) override;
    int takeChunks(const std::uint8_t* image, const RecordMemory::Chunk* chunks, int count) override;
    // Once the whole image of `length` bytes is taken: its last bytes, which
    // the checksum reads, into `image` too.
    void finish(int length);
    const DivertedValue& diverted() const { return m_diverted; }

private:
    void toImage(const std::uint8_t* data, int from, int to);
    void takeApart(const std::uint8_t* data, int from, int to, bool changed);
    bool differs(const std::uint8_t* data, int offset, int length) const;
    void takeAnyChunk(const std::uint8_t* data, int offset, int length, std::int32_t leaf, int slot);
    void lookForValue();
    void setFastWindow();

    const KRF_FieldDesc* m_fields;
    int m_fieldCount = -1;   // counted when first looked at
    std::uint8_t* m_image;
    int m_room;
    int m_taken = 0;
    // The next item of the image not yet passed, and the field of the last.
    int m_next = 5;
    int m_previous = -1;
    bool m_looking = true;
    DivertedValue m_diverted;
    std::uint8_t* m_target = nullptr;
    const std::uint8_t* m_replacement = nullptr;
    int m_replacementLength = 0;
    DivertedValue m_apart;
    const std::uint8_t* m_apartValue = nullptr;
    ChunkChanges* m_changes = nullptr;
    // The bytes of the image whose chunks take the short way: inside the
    // value diverted to the caller's buffer, or, for an update, inside the
    // values set apart on both sides and before the bytes the checksum reads.
    // Empty until a value is diverted.
    int m_fastFrom = 1;
    int m_fastTo = 0;
};
// Copies the fields of an image into the caller's buffers; a value `diverted`
// is there already.
int parseRecordImage(const std::uint8_t* image, KRF_FieldDesc* fields, KRF_Context* ctx, int length,
                     const DivertedValue& diverted = {});
// The key entries of a new record, from the items of its image as
// buildRecordImage gave them; all or none: a key that cannot be added takes
// the ones added before it away again.
int addRecordKeys(KRF_Context* ctx, const KRF_FieldDesc* fields, const std::vector<FieldValue>& items,
                  std::int32_t record);
int removeRecordKeys(KRF_Context* ctx, const KRF_FieldDesc* fields, const std::uint8_t* image, int length,
                     std::int32_t record);
// A key an update changed: what `undoKeyChanges` needs to put it back.
struct KeyChange {
    int field;
    std::vector<std::uint8_t> oldKey;
    std::vector<std::uint8_t> newKey;
    bool removed = false;
    bool added = false;
};
// Moves the keys of `record` from those of its stored `image` to those of
// `fields`; `done` receives the changes. A change that fails puts the keys
// changed before it back.
int updateRecordKeys(KRF_Context* ctx, KRF_FieldDesc* fields, const std::uint8_t* image, int length,
                     std::int32_t record, std::vector<KeyChange>& done);
// Puts the keys of `done` back, newest change first, and empties it.
void undoKeyChanges(KRF_Context* ctx, const KRF_FieldDesc* fields, std::vector<KeyChange>& done, std::int32_t record);
// A new record's number: the preset one, a freed one or the next;
// KRF_NO_MORE_NUMBERS when every number has been taken, or the failed
// call's result (the counter of next numbers then as it was).
std::int32_t takeRecordNumber(KRF_Context* ctx);
int releaseRecordNumber(KRF_Context* ctx, std::int32_t record);

}  // namespace KRF
