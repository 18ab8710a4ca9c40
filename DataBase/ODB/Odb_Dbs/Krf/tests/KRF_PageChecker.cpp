/*
 * Checks the page structure of one record file and gathers its record images on the way. The
 * header block supplies the key types and tree roots; each tree is then walked level by level, and
 * its leaves are read again along their sibling links. Faults become text in a problem list
 * instead of stopping the program, so one damaged page can lead to several messages. The key types
 * must be loaded before any entry is measured, and the images can be judged only after the trees
 * have been read.
 */
#include "KRF_PageChecker.h"

#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace KrfTest {

namespace {

std::int32_t i32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned before shifting, so a high byte of 0x80 or more does not
    // overflow a signed int. The result is little-endian on any host.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}
std::int16_t i16(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | p[1] << 8)); }

// Stored key length by key type, written out here on its own.
int storedKeyLength(int type, const std::uint8_t* key, int room)
{
    // Only the low five bits select the type. A result of -1 means that no terminating zero was
    // found within the room given.
    switch (type & 31) {
    case 0:
    case 1: {
        const void* z = std::memchr(key, 0, std::size_t(room));
        return z == nullptr ? -1 : int(static_cast<const std::uint8_t*>(z) - key) + 1;
    }
    case 2:
    case 8:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
        // The first byte counts the bytes after it, so a count of 5 gives a stored length of 6.
        return key[0] + 1;
    case 4:
    case 10:
        return 2;
    case 7:
        return 8;
    case 9:
        return 6;
    case 21:
    case 22:
        return 1;
    case 3:
    case 5:
    case 6:
    case 23:
        return 4;
    default:
        return 0;
    }
}

// Holds the whole file in memory together with the results. Pointers from page() point into the
// file vector, so it must not be resized while they are in use.
struct Checker {
    std::vector<std::uint8_t> file;
    CheckedFile out;
    // Indexed by an entry's index number. entries() admits only 1 to 20, which keeps lookups
    // inside the array.
    std::uint8_t keyTypes[22] = {};
    std::int32_t pagesInUse = 0;

    void problem(const std::string& s) { out.problems.push_back(s); }

    const std::uint8_t* page(std::int32_t n)
    {
        // Page 0 follows the 1024-byte header block, so page 3 covers bytes 4096 to 5119 and needs
        // a file of at least 5120 bytes. Otherwise the result is null.
        const std::size_t off = 1024 + std::size_t(n) * 1024;
        return (n >= 0 && off + 1024 <= file.size()) ? file.data() + off : nullptr;
    }

    // Entry offsets of a page; false (with a problem noted) when it is malformed.
    bool entries(std::int32_t n, std::vector<int>& offs)
    {
        const std::uint8_t* p = page(n);
        const int count = i16(p + 14);
        const int freeBytes = i16(p + 16);
        // The smallest entry takes 7 bytes and 1024 - 18 = 1006 bytes are open to entries, so at
        // most 143 fit.
        if (count < 0 || count > 143 || freeBytes < 0) {
            problem("page " + std::to_string(n) + ": count/free out of range");
            return false;
        }
        int off = 18;
        offs.clear();
        for (int i = 0; i < count; ++i) {
            // The offset is tested before p[off] is read. The length byte does not count itself,
            // hence the + 1 when finding the entry's end.
            if (off >= 1024 || p[off] < 6 || off + p[off] + 1 > 1024) {
                problem("page " + std::to_string(n) + ": entry " + std::to_string(i) + " runs off the page");
                return false;
            }
            const int index = p[off + 1];
            if (index < 1 || index > 20) {
                problem("page " + std::to_string(n) + ": entry index " + std::to_string(index));
                return false;
            }
            offs.push_back(off);
            off += p[off] + 1;
        }
        // With length bytes 20 and 30, the entries end at 18 + 21 + 31 = 70 and the free count
        // must be 954. A mismatch is noted but the offsets are still usable, so the result stays
        // true.
        if (1024 - off != freeBytes) {
            problem("page " + std::to_string(n) + ": free bytes " + std::to_string(freeBytes) + " but entries end at " +
                    std::to_string(off));
        }
        for (int i = off; i < 1024; ++i) {
            if (p[i] != 0) {
                problem("page " + std::to_string(n) + ": bytes after the entries are not zero");
                break;
            }
        }
        return true;
    }

    // Seven bytes precede the key: length, index, chunk and a four-byte record number. That leaves
    // e[0] - 6 bytes as the room for the key and whatever follows it.
    int keyLen(const std::uint8_t* e) { return storedKeyLength(keyTypes[e[1]], e + 7, e[0] - 6); }

    // Orders entries by index, then for equal key bytes by record and chunk.
    void checkOrder(const std::uint8_t* a, const std::uint8_t* b, std::int32_t pageNo)
    {
        if (a[1] > b[1]) {
            problem("page " + std::to_string(pageNo) + ": index numbers out of order");
            return;
        }
        if (a[1] < b[1]) {
            return;
        }
        const int ka = keyLen(a);
        const int kb = keyLen(b);
        const int type = keyTypes[a[1]] & 31;
        int keyCmp = 0;
        if (type == 3) {
            // Compared as numbers because the bytes are little-endian: memcmp would put 256 (00 01
            // 00 00) before 1 (01 00 00 00).
            keyCmp = i32(a + 7) < i32(b + 7) ? -1 : i32(a + 7) > i32(b + 7) ? 1 : 0;
        } else if (ka == kb && std::memcmp(a + 7, b + 7, std::size_t(ka)) == 0) {
            keyCmp = 0;
        } else if (type == 0 || type == 2) {
            // Type 2 skips its length byte, so content decides first and length only breaks a tie.
            // For AB and ABC, ka is 3, kb is 4 and n is 2; the bytes match and 3 - 4 puts AB
            // first.
            const int n = std::min(ka, kb) - (type == 2 ? 1 : 0);
            int c = std::memcmp(a + 7 + (type == 2), b + 7 + (type == 2), std::size_t(std::max(n, 0)));
            if (c == 0) {
                c = ka - kb;
            }
            keyCmp = c < 0 ? -1 : 1;
        } else {
            return;  // other key types: order checked through the engine's own reads
        }
        if (keyCmp > 0) {
            problem("page " + std::to_string(pageNo) + ": keys out of order in index " + std::to_string(a[1]));
        } else if (keyCmp == 0) {
            const long ra = i32(a + 3);
            const long rb = i32(b + 3);
            // The high bit of the chunk byte is a flag and is masked off. Equal chunk numbers are
            // also an error, since the same key and record may not repeat a chunk.
            if (ra > rb || (ra == rb && (a[2] & 0x7F) >= (b[2] & 0x7F))) {
                problem("page " + std::to_string(pageNo) + ": records or chunks out of order");
            }
        }
    }

    // Goes breadth first, left to right, so the leaves come out in key order with the leftmost in
    // front. The root must carry level height - 1 and the leaves level 0. The seen set is shared
    // by the trees, so a page used by two of them is reported as well.
    void walkTree(std::int32_t root, int height, std::set<std::int32_t>& seen, std::vector<std::int32_t>& leaves)
    {
        std::vector<std::int32_t> level{root};
        for (int lv = height - 1; lv >= 0; --lv) {
            std::vector<std::int32_t> below;
            for (std::int32_t n : level) {
                if (n < 0 || n >= pagesInUse || page(n) == nullptr) {
                    problem("tree page " + std::to_string(n) + " outside the pages in use");
                    return;
                }
                if (!seen.insert(n).second) {
                    problem("page " + std::to_string(n) + " reached twice");
                    return;
                }
                const std::uint8_t* p = page(n);
                if (i16(p + 12) != lv) {
                    problem("page " + std::to_string(n) + " has level " + std::to_string(i16(p + 12)) + ", expected " +
                            std::to_string(lv));
                    return;
                }
                std::vector<int> offs;
                if (!entries(n, offs)) {
                    return;
                }
                for (std::size_t i = 1; i < offs.size(); ++i) {
                    checkOrder(p + offs[i - 1], p + offs[i], n);
                }
                if (lv > 0) {
                    // The first four bytes of an interior page are its leftmost child; each entry
                    // adds one more child after its key.
                    below.push_back(i32(p));
                    for (int off : offs) {
                        const std::uint8_t* e = p + off;
                        // The length byte covers 6 header bytes, the key and a 4-byte child
                        // number, which makes key length + 10. The child therefore starts at e +
                        // e[0] - 3.
                        if (e[0] != keyLen(e) + 10) {
                            problem("interior page " + std::to_string(n) + ": entry length");
                        }
                        below.push_back(i32(e + e[0] - 3));
                    }
                } else {
                    leaves.push_back(n);
                }
            }
            // A split interior page keeps its last entry, whose child is also
            // the new right page's leftmost child: neighbours share that child.
            level.clear();
            // Children 5, 9, 9, 12 become 5, 9, 12. Without this, the shared child would be
            // reported as reached twice.
            for (std::int32_t n : below) {
                if (level.empty() || level.back() != n) {
                    level.push_back(n);
                }
            }
        }
    }

    // Follows the next links from the first leaf, checks the back links, and joins the chunks of
    // index 19 into record images. A null expected set skips the comparison with the leaves found
    // by the tree walk.
    void readLeafChain(std::int32_t first, const std::set<std::int32_t>* expected)
    {
        std::set<std::int32_t> chain;
        std::int32_t prev = -1;
        std::map<std::int32_t, int> nextChunk;
        const std::uint8_t* last = nullptr;
        std::int32_t lastPage = -1;
        for (std::int32_t n = first; n != -1; n = i32(page(n) + 4)) {
            // A page met a second time ends the walk, so a looping chain cannot run forever.
            if (n < 0 || page(n) == nullptr || !chain.insert(n).second) {
                problem("leaf chain broken at page " + std::to_string(n));
                return;
            }
            const std::uint8_t* p = page(n);
            if (i32(p + 8) != prev) {
                problem("leaf " + std::to_string(n) + ": previous link " + std::to_string(i32(p + 8)) + ", expected " +
                        std::to_string(prev));
            }
            std::vector<int> offs;
            if (!entries(n, offs)) {
                return;
            }
            for (int off : offs) {
                const std::uint8_t* e = p + off;
                if (last != nullptr) {
                    // The last entry is carried over from page to page, so order is checked across
                    // page boundaries too.
                    checkOrder(last, e, n);
                }
                last = e;
                lastPage = n;
                if (e[1] != 19) {
                    continue;
                }
                const std::int32_t rec = i32(e + 3);
                const int k = keyLen(e);
                const int chunk = e[2] & 0x7F;
                // A record not met before starts at 0 in the map, so its first chunk must be
                // number 0.
                if (chunk != nextChunk[rec]) {
                    problem("record " + std::to_string(rec) + ": chunk " + std::to_string(chunk) + " out of sequence");
                }
                auto& image = out.records[rec];
                if (chunk == 0) {
                    image.clear();
                }
                // The data runs from the end of the key to the end of the entry: with e[0] = 50
                // and a key of 4 bytes, that is 40 bytes.
                image.insert(image.end(), e + 7 + k, e + e[0] + 1);
                nextChunk[rec] = chunk + 1;
                // The high bit marks the final chunk. Only then is a chunk count stored, which
                // checkImages() uses to tell complete records from cut-off ones.
                if (e[2] & 0x80) {
                    out.chunks[rec] = chunk + 1;
                    nextChunk[rec] = 0;
                }
            }
            prev = n;
        }
        (void)lastPage;
        if (expected != nullptr && chain != *expected) {
            problem("leaf chain and tree leaves differ");
        }
    }

    void checkImages()
    {
        for (const auto& [rec, img] : out.records) {
            const std::string r = "record " + std::to_string(rec);
            if (out.chunks.count(rec) == 0) {
                problem(r + ": last chunk missing");
                continue;
            }
            if (img.size() < 7) {
                problem(r + ": image too short");
                continue;
            }
            std::uint16_t sSigned = 0;
            std::uint16_t sUnsigned = 0;
            // The sum starts after the checksum word at offset 2, includes the end word, and wraps
            // at 16 bits. Bytes 1 and 2 give 2 * 1 = 2, then 2 * (2 + 2) = 8. Signed and unsigned
            // sums part at bytes from 0x80 up, and either one is accepted.
            for (std::size_t i = 4; i < img.size(); ++i) {
                sSigned = std::uint16_t(2 * (sSigned + int(std::int8_t(img[i]))));
                sUnsigned = std::uint16_t(2 * (sUnsigned + int(img[i])));
            }
            const auto stored = std::uint16_t(i16(img.data() + 2));
            if (stored != sSigned && stored != sUnsigned) {
                problem(r + ": checksum");
            }
            if (i16(img.data() + img.size() - 2) != -1) {
                problem(r + ": no end word");
            }
        }
    }
};

}  // namespace

std::string CheckedFile::report() const
{
    std::string s;
    for (const auto& p : problems) {
        s += p + "\n";
    }
    return s;
}

// With interrupted set, the marker, file size, tree structure, free list and record count are not
// checked; the header words, leaf chains and record images still are.
CheckedFile checkRecordFile(const std::string& path, bool interrupted)
{
    Checker c;
    // A missing file is reported below as one too short.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        c.file = TestSupport::readBytes(path);
    }
    // This also guarantees that every header offset read below lies inside the buffer.
    if (c.file.size() < 2048) {
        c.problem("file shorter than header block and one page");
        return c.out;
    }
    const std::uint8_t* h = c.file.data();
    const int sigOffsets[] = {4, 16, 20, 24, 32, 40, 48, 56};
    const char sigLetters[] = "VALIDAT1";
    for (int i = 0; i < 8; ++i) {
        // Each letter fills a 32-bit word of its own, so the word at offset 4 must equal 86, the
        // code of V.
        if (i32(h + sigOffsets[i]) != sigLetters[i]) {
            c.problem("signature word at " + std::to_string(sigOffsets[i]));
        }
    }
    if (i32(h) == 0) {
        c.problem("change counter stored as 0");
    }
    c.pagesInUse = i32(h + 36);
    const std::int32_t pagesPresent = i32(h + 52);
    c.out.nextRecord = i32(h + 44);
    c.out.freeNumbers = i32(h + 64);
    c.out.recordCount = i32(h + 68);
    c.out.marker = std::uint16_t(i16(h + 1010));
    // Must come before any tree is read, because keyLen() and checkOrder() depend on these types.
    std::memcpy(c.keyTypes, h + 335, 22);
    if (c.keyTypes[20] != 2) {
        c.problem("key type of index 20 is not 2");
    }
    if (i32(h + 488) != -1 || i32(h + 492) != -1) {
        c.problem("reserved words at 488/492 are not -1");
    }
    for (int i = 496; i < 1024; ++i) {
        if (i != 1010 && i != 1011 && h[i] != 0) {
            c.problem("header block byte " + std::to_string(i) + " is not zero");
            break;
        }
    }
    if (!interrupted) {
        if (c.out.marker != 0) {
            c.problem("update marker set");
        }
        if (c.file.size() != 1024 + std::size_t(pagesPresent) * 1024) {
            c.problem("file size " + std::to_string(c.file.size()) + " but pages present " +
                      std::to_string(pagesPresent));
        }
        if (c.pagesInUse > pagesPresent) {
            c.problem("pages in use beyond pages present");
        }
    }

    // The first tree has its root at 12 and height at 28. The others use a root table at 408 and
    // height bytes from 386, so t = 20 reads 484 and 405. A root of 0 means there is no such tree.
    std::vector<std::pair<std::int32_t, int>> trees{{i32(h + 12), i32(h + 28)}};
    for (int t = 1; t <= 20; ++t) {
        if (i32(h + 408 + 4 * (t - 1)) != 0) {
            trees.emplace_back(i32(h + 408 + 4 * (t - 1)), h[385 + t]);
        }
    }
    std::set<std::int32_t> seen;
    for (const auto& [root, height] : trees) {
        if (interrupted) {
            // Down the leftmost children to the first leaf, then the chain.
            std::int32_t n = root;
            // The height limits the descent: a height of 3 takes two steps down to the leaf.
            for (int lv = height - 1; lv > 0 && c.page(n) != nullptr; --lv) {
                n = i32(c.page(n));
            }
            if (c.page(n) != nullptr) {
                c.readLeafChain(n, nullptr);
            }
            continue;
        }
        std::vector<std::int32_t> leaves;
        c.walkTree(root, height, seen, leaves);
        if (!leaves.empty()) {
            std::set<std::int32_t> leafSet(leaves.begin(), leaves.end());
            c.readLeafChain(leaves.front(), &leafSet);
        }
    }
    if (!interrupted) {
        std::set<std::int32_t> freePages;
        // Free pages are linked through the same word at offset 4 that leaves use for their next
        // link, and -1 ends the list.
        for (std::int32_t n = i32(h + 60); n != -1; n = i32(c.page(n) + 4)) {
            if (n < 0 || n >= c.pagesInUse || c.page(n) == nullptr || !freePages.insert(n).second || seen.count(n)) {
                c.problem("free list broken at page " + std::to_string(n));
                break;
            }
            if (i16(c.page(n) + 12) != -1) {
                c.problem("free page " + std::to_string(n) + " without level -1");
            }
        }
        // Every page in use must be in a tree or on the free list: 12 in use could be 9 seen and 3
        // free. A tree walk that stopped early leaves seen short, so this message may follow from
        // an earlier one.
        if (std::int32_t(seen.size() + freePages.size()) != c.pagesInUse) {
            c.problem("pages in use " + std::to_string(c.pagesInUse) + " but " + std::to_string(seen.size()) +
                      " in trees and " + std::to_string(freePages.size()) + " free");
        }
        if (std::int32_t(c.out.records.size()) != c.out.recordCount) {
            c.problem("record count " + std::to_string(c.out.recordCount) + " but " +
                      std::to_string(c.out.records.size()) + " record images");
        }
    }
    // Runs last, since images are complete only once the leaf chains have been read.
    c.checkImages();
    return c.out;
}

}  // namespace KrfTest
