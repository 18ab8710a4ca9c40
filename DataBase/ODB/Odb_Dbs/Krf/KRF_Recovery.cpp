// Recovery of a file whose exclusive writer died before it wrote everything
// back and left no journal to take it back (an earlier engine's pending
// marker, or a level 4 writer that died between emptying its journal and
// clearing its marker). Pages reach the file child first (level 3), so the
// leaf chains hold every entry; at the lower levels pages reach it in any
// order, and a chain that does not hold together marks the file as damaged.
// A reader repairs in its overlay, without writing to the file.
//
// The check walks every tree's leaf chain page by page. The repair then
// removes what an interrupted operation left half done (records whose chunks
// do not run to the last one, keys of records that are not there, free
// numbers that are in use), drops empty leaves, builds the levels above the
// leaves anew on fresh pages, frees every other page and counts the records.
// The marker stays set until the repair is complete, so a repair that is
// itself interrupted runs again at the next open.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace KRF {

namespace {

using PageImage = std::array<std::uint8_t, kPageSize + kPageOverflow>;

// Entries removed from a leaf, by slot.
using SlotSet = std::set<int>;

class Recovery {
public:
    explicit Recovery(KRF_Context* ctx) : m_ctx(ctx), m_h(ctx->priv->hdr) {}

    int check()
    {
        int rc = countFilePages();
        if (rc != 0) {
            return rc;
        }
        m_trees.push_back(0);
        for (int t = 1; t <= kIndexCount; ++t) {
            if (m_h.treeRoot[t] != 0) {
                m_trees.push_back(t);
            }
        }
        for (const int tree : m_trees) {
            std::int32_t first = -1;
            if ((rc = firstLeaf(tree, first)) != 0 || (rc = walkChain(first)) != 0) {
                return rc;
            }
        }
        return collectGroups();
    }

    int repair()
    {
        decideRemovals();
        for (auto& [page, slots] : m_removals) {
            removeSlots(m_leaves.at(page), slots);
            m_changed.insert(page);
        }
        std::int32_t highest = -1;
        for (auto& chain : m_chains) {
            dropEmptyLeaves(chain);
            for (const std::int32_t n : chain) {
                highest = std::max(highest, n);
            }
        }
        Header& h = m_ctx->priv->hdr;
        // Pages the file does not hold were never written: no tree has them.
        std::int32_t nextPage = std::max(std::min(h.pagesInUse, m_filePages), highest + 1);
        for (std::size_t i = 0; i < m_trees.size(); ++i) {
            buildLevels(m_trees[i], m_chains[i], nextPage);
        }

        // Leaves, then the new upper levels, then the header that names them:
        // the old upper pages stay intact until nothing points to them.
        int rc = 0;
        for (const std::int32_t n : m_changed) {
            if ((rc = writePage(n, m_leaves.at(n))) != 0) {
                return rc;
            }
        }
        for (const auto& [n, image] : m_upper) {
            if ((rc = writePage(n, image)) != 0) {
                return rc;
            }
        }
        h.pagesInUse = nextPage;
        h.pagesPresent = std::max(m_filePages, nextPage);
        h.freeHead = -1;
        h.recordCount = std::int32_t(m_records.size());
        h.freeNumbers = m_freeNumbers;
        h.nextRecord = std::max(h.nextRecord, m_highestRecord + 1);
        ++h.changeCounter;
        if ((rc = writeHeader(m_ctx)) != 0) {
            return rc;
        }

        // Every page that no tree holds goes on the free list.
        std::set<std::int32_t> used;
        for (const auto& chain : m_chains) {
            used.insert(chain.begin(), chain.end());
        }
        for (const auto& entry : m_upper) {
            used.insert(entry.first);
        }
        std::int32_t head = -1;
        for (std::int32_t n = 0; n < nextPage; ++n) {
            if (used.count(n) != 0) {
                continue;
            }
            PageImage image{};
            initPage(image.data(), -1, -1);
            setI32(image.data() + 4, head);
            if ((rc = writePage(n, image)) != 0) {
                return rc;
            }
            head = n;
        }
        h.freeHead = head;
        if ((rc = writeHeader(m_ctx)) != 0) {
            return rc;
        }
        return settleFile(m_ctx);
    }

private:
    struct Group {
        int index = 0;
        std::int32_t record = 0;
        bool complete = false;
        std::vector<std::pair<std::int32_t, int>> entries;   // leaf page, slot
    };

    int countFilePages() { return filePageCount(m_ctx, m_filePages); }

    int readImage(std::int32_t n, PageImage& image)
    {
        if (n < 0 || n >= m_filePages) {
            return kDamagedFile;
        }
        image.fill(0);
        return readAt(m_ctx, pageOffset(n), image.data(), kPageSize);
    }

    int writePage(std::int32_t n, const PageImage& image)
    {
        return writeAt(m_ctx, pageOffset(n), image.data(), kPageSize);
    }

    // A page of `level` whose entries fill it as its counts say.
    bool sound(const PageImage& image, int level) const
    {
        EntryOffset offs[kMaxOffsets];
        if (pageLevel(image.data()) != level || pageCount(image.data()) > kMaxEntries ||
            !entryOffsets(image.data(), offs) || pageFree(image.data()) < 0) {
            return false;
        }
        for (int i = 0; i < pageCount(image.data()); ++i) {
            const std::uint8_t* e = image.data() + offs[i];
            if (entryIndex(e) < 1 || entryIndex(e) > kIndexCount ||
                e[0] < 6 + keyLength(indexKeyType(m_ctx, entryIndex(e)), entryKey(e)) + (level > 0 ? 4 : 0)) {
                return false;
            }
        }
        return true;
    }

    // Down the leftmost children to the first leaf of the tree. Tree 0 keeps
    // page 0 as its first leaf, which serves when the upper pages were lost.
    int firstLeaf(int tree, std::int32_t& first)
    {
        PageImage image;
        std::int32_t n = m_h.treeRoot[tree];
        int level = m_h.treeHeight[tree] - 1;
        bool ok = level >= 0 && level < kMaxLevels;
        for (; ok && level > 0; --level) {
            ok = readImage(n, image) == 0 && sound(image, level);
            n = pageLeftChild(image.data());
        }
        ok = ok && readImage(n, image) == 0 && sound(image, 0) && pagePrev(image.data()) == -1;
        if (!ok && tree == 0) {
            n = 0;
            ok = readImage(n, image) == 0 && sound(image, 0) && pagePrev(image.data()) == -1;
        }
        first = n;
        return ok ? 0 : kDamagedFile;
    }

    // The leaf chain from `first`: every page a sound leaf seen once, every
    // entry after the one before it. Back links are put right on the way.
    int walkChain(std::int32_t first)
    {
        std::vector<std::int32_t> chain;
        const std::uint8_t* last = nullptr;
        std::int32_t prev = -1;
        for (std::int32_t n = first; n != -1;) {
            if (!m_seen.insert(n).second) {
                return kDamagedFile;
            }
            PageImage& image = m_leaves[n];
            const int rc = readImage(n, image);
            if (rc != 0) {
                return rc == KRF_SHORT_READ ? kDamagedFile : rc;
            }
            if (!sound(image, 0)) {
                return kDamagedFile;
            }
            if (pagePrev(image.data()) != prev) {
                setI32(image.data() + 8, prev);
                m_changed.insert(n);
            }
            EntryOffset offs[kMaxOffsets];
            entryOffsets(image.data(), offs);
            for (int i = 0; i < pageCount(image.data()); ++i) {
                const std::uint8_t* e = image.data() + offs[i];
                if (last != nullptr && compareEntries(m_ctx, last, e) >= 0) {
                    return kDamagedFile;
                }
                last = e;
            }
            chain.push_back(n);
            prev = n;
            n = pageNext(image.data());
        }
        m_chains.push_back(std::move(chain));
        return 0;
    }

    // Runs of entries with one index, key and record: a record image, a key,
    // a free number. Complete when its chunks run 0, 1, ... to the last one.
    int collectGroups()
    {
        for (const auto& chain : m_chains) {
            Group* g = nullptr;
            const std::uint8_t* previous = nullptr;
            for (const std::int32_t n : chain) {
                const std::uint8_t* page = m_leaves.at(n).data();
                EntryOffset offs[kMaxOffsets];
                entryOffsets(page, offs);
                for (int i = 0; i < pageCount(page); ++i) {
                    const std::uint8_t* e = page + offs[i];
                    if (g == nullptr || !sameRun(previous, e)) {
                        m_groups.emplace_back();
                        g = &m_groups.back();
                        g->index = entryIndex(e);
                        g->record = entryRecord(e);
                        g->complete = true;
                    }
                    const int chunk = entryChunk(e) & 0x7F;
                    const bool closed = !g->entries.empty() && (previous[2] & 0x80) != 0;
                    if (chunk != int(g->entries.size()) || closed) {
                        g->complete = false;
                    }
                    g->entries.emplace_back(n, i);
                    previous = e;
                }
            }
        }
        // A run must end with its last chunk.
        for (Group& g : m_groups) {
            const auto [n, slot] = g.entries.back();
            const std::uint8_t* page = m_leaves.at(n).data();
            EntryOffset offs[kMaxOffsets];
            entryOffsets(page, offs);
            if ((entryChunk(page + offs[slot]) & 0x80) == 0) {
                g.complete = false;
            }
            if (g.index == kRecordIndex && g.complete) {
                m_records.insert(g.record);
            }
        }
        return 0;
    }

    bool sameRun(const std::uint8_t* a, const std::uint8_t* b) const
    {
        if (entryIndex(a) != entryIndex(b) || entryRecord(a) != entryRecord(b)) {
            return false;
        }
        const int type = indexKeyType(m_ctx, entryIndex(a));
        const int k = keyLength(type, entryKey(a));
        return k == keyLength(type, entryKey(b)) && std::memcmp(entryKey(a), entryKey(b), std::size_t(k)) == 0;
    }

    void decideRemovals()
    {
        for (const Group& g : m_groups) {
            bool remove = false;
            if (g.index == kRecordIndex) {
                remove = !g.complete;
            } else if (g.index == kFreeNumberIndex) {
                remove = !g.complete || m_records.count(g.record) != 0;
                m_freeNumbers += remove ? 0 : 1;
            } else if (g.index <= 15) {
                remove = !g.complete || m_records.count(g.record) == 0;
            }
            if (remove) {
                for (const auto& [n, slot] : g.entries) {
                    m_removals[n].insert(slot);
                }
            } else if (g.index == kRecordIndex || g.index == kFreeNumberIndex) {
                m_highestRecord = std::max(m_highestRecord, g.record);
            }
        }
    }

    static void removeSlots(PageImage& image, const SlotSet& slots)
    {
        std::uint8_t* page = image.data();
        EntryOffset offs[kMaxOffsets];
        entryOffsets(page, offs);
        const int count = pageCount(page);
        PageImage kept{};
        std::memcpy(kept.data(), page, kEntriesOffset);
        int at = kEntriesOffset;
        for (int i = 0; i < count; ++i) {
            if (slots.count(i) == 0) {
                const int size = offs[i + 1] - offs[i];
                std::memcpy(kept.data() + at, page + offs[i], std::size_t(size));
                at += size;
            }
        }
        setI16(kept.data() + 14, count - int(slots.size()));
        setI16(kept.data() + 16, kEntryAreaSize - (at - kEntriesOffset));
        image = kept;
    }

    // Keeps the first leaf of the chain and every leaf with entries, linked
    // in chain order.
    void dropEmptyLeaves(std::vector<std::int32_t>& chain)
    {
        std::vector<std::int32_t> kept;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (i == 0 || pageCount(m_leaves.at(chain[i]).data()) > 0) {
                kept.push_back(chain[i]);
            }
        }
        for (std::size_t i = 0; i < kept.size(); ++i) {
            std::uint8_t* page = m_leaves.at(kept[i]).data();
            const std::int32_t prev = i == 0 ? -1 : kept[i - 1];
            const std::int32_t next = i + 1 == kept.size() ? -1 : kept[i + 1];
            if (pagePrev(page) != prev || pageNext(page) != next) {
                setI32(page + 4, next);
                setI32(page + 8, prev);
                m_changed.insert(kept[i]);
            }
        }
        chain = std::move(kept);
    }

    // Bytes 1 .. 6 + k of an entry: what an upper entry copies of it.
    std::vector<std::uint8_t> keyPart(const std::uint8_t* e) const
    {
        const int k = keyLength(indexKeyType(m_ctx, entryIndex(e)), entryKey(e));
        return {e + 1, e + 7 + k};
    }

    const std::uint8_t* entryAt(std::int32_t leaf, bool last) const
    {
        const std::uint8_t* page = m_leaves.at(leaf).data();
        EntryOffset offs[kMaxOffsets];
        entryOffsets(page, offs);
        return page + offs[last ? pageCount(page) - 1 : 0];
    }

    // The levels above the leaves of `tree`, on pages from `nextPage` on:
    // each child but the first of a level is named by the last entry of the
    // child before it, and a page that fills up hands the child of its last
    // entry on as the next page's leftmost child.
    void buildLevels(int tree, const std::vector<std::int32_t>& leaves, std::int32_t& nextPage)
    {
        Header& h = m_ctx->priv->hdr;
        std::vector<std::int32_t> kids = leaves;
        std::vector<std::vector<std::uint8_t>> seps(kids.size());
        for (std::size_t i = 1; i < kids.size(); ++i) {
            const bool leftEmpty = pageCount(m_leaves.at(kids[i - 1]).data()) == 0;
            seps[i] = keyPart(leftEmpty ? entryAt(kids[i], false) : entryAt(kids[i - 1], true));
        }
        int level = 1;
        while (kids.size() > 1) {
            std::vector<std::int32_t> upKids;
            std::vector<std::vector<std::uint8_t>> upSeps;
            std::size_t i = 0;
            for (;;) {
                const std::int32_t no = nextPage++;
                PageImage& image = m_upper[no];
                initPage(image.data(), level, kids[i]);
                if (!upKids.empty()) {
                    upSeps.push_back(seps[i]);
                }
                upKids.push_back(no);
                std::size_t j = i + 1;
                int used = 0;
                for (; j < kids.size(); ++j) {
                    const int size = int(seps[j].size()) + 5;
                    if (used + size > kEntryAreaSize) {
                        break;
                    }
                    std::uint8_t* e = image.data() + kEntriesOffset + used;
                    e[0] = std::uint8_t(size - 1);
                    std::memcpy(e + 1, seps[j].data(), seps[j].size());
                    setI32(e + 1 + seps[j].size(), kids[j]);
                    used += size;
                }
                setI16(image.data() + 14, int(j - i - 1));
                setI16(image.data() + 16, kEntryAreaSize - used);
                if (j == kids.size()) {
                    break;
                }
                i = j - 1;
            }
            for (std::size_t k = 0; k < upKids.size(); ++k) {
                std::uint8_t* page = m_upper.at(upKids[k]).data();
                setI32(page + 4, k + 1 < upKids.size() ? upKids[k + 1] : -1);
                setI32(page + 8, k > 0 ? upKids[k - 1] : -1);
            }
            kids = std::move(upKids);
            upSeps.insert(upSeps.begin(), std::vector<std::uint8_t>{});
            seps = std::move(upSeps);
            ++level;
        }
        h.treeRoot[tree] = kids.front();
        h.treeHeight[tree] = level;
    }

    KRF_Context* m_ctx;
    const Header m_h;   // as read from the file
    std::int32_t m_filePages = 0;
    std::vector<int> m_trees;
    std::vector<std::vector<std::int32_t>> m_chains;   // per tree, in m_trees order
    std::set<std::int32_t> m_seen;
    std::map<std::int32_t, PageImage> m_leaves;
    std::set<std::int32_t> m_changed;
    std::vector<Group> m_groups;
    std::set<std::int32_t> m_records;
    std::map<std::int32_t, SlotSet> m_removals;
    std::int32_t m_freeNumbers = 0;
    std::int32_t m_highestRecord = 0;
    std::map<std::int32_t, PageImage> m_upper;
};

}  // namespace

int recoverFile(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (!p->exclusive && !p->readOnly) {
        return KRF_NEEDS_REPAIR;
    }
    if (p->readOnly && p->overlay == nullptr) {
        // A reader repairs in memory: the file is not written.
        std::uint64_t length = 0;
        if (p->file.size(length) != 0) {
            return -1;
        }
        p->overlay = std::make_unique<FileOverlay>();
        p->overlay->length = std::int64_t(length);
    }
    Recovery recovery(ctx);
    const int rc = recovery.check();
    return rc != 0 ? rc : recovery.repair();
}

}  // namespace KRF
