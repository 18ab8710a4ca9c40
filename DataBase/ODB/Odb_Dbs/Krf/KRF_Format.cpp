// Header record, page and key layouts of a record file.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <algorithm>

namespace KRF {

namespace {

// Signature words: offset and letter.
constexpr struct {
    int offset;
    char letter;
} kSignature[] = {{4, 'V'}, {16, 'A'}, {20, 'L'}, {24, 'I'}, {32, 'D'}, {40, 'A'}, {48, 'T'}, {56, '1'}};

// Length of one compound-key segment within `remaining` bytes; -1 when the
// key runs out first.
int segmentLength(int type, const std::uint8_t* p, int remaining)
{
    if (remaining <= 0) {
        return -1;
    }
    int len = 0;
    if (isStringType(type & 31)) {
        // The zero must lie within the key.
        const void* zero = std::memchr(p, 0, std::size_t(remaining));
        if (zero == nullptr) {
            return -1;
        }
        len = int(static_cast<const std::uint8_t*>(zero) - p) + 1;
    } else {
        len = keyLength(type, p);
    }
    return len <= remaining ? len : -1;
}

}  // namespace

void encodeHeader(const Header& h, std::uint8_t* out)
{
    std::memset(out, 0, kHeaderRecordSize);
    setI32(out + 0, h.changeCounter == 0 ? 1 : h.changeCounter);
    for (const auto& s : kSignature) {
        setI32(out + s.offset, s.letter);
    }
    setI32(out + 8, h.byteOrder);
    setI32(out + 12, h.treeRoot[0]);
    setI32(out + 28, h.treeHeight[0]);
    setI32(out + 36, h.pagesInUse);
    setI32(out + 44, h.nextRecord);
    setI32(out + 52, h.pagesPresent);
    setI32(out + 60, h.freeHead);
    setI32(out + 64, h.freeNumbers);
    setI32(out + 68, h.recordCount);
    setI32(out + 72, h.customLength);
    std::memcpy(out + 92, h.custom, std::size_t(h.customLength));
    std::memcpy(out + 335, h.keyTypes, sizeof h.keyTypes);
    for (int i = 1; i <= kIndexCount; ++i) {
        out[363 + i] = h.treeOf[i];
        out[385 + i] = std::uint8_t(h.treeHeight[i]);
        setI32(out + 408 + 4 * (i - 1), h.treeRoot[i]);
    }
    setI16(out + 384, h.reserved384);
    setI32(out + 488, -1);
    setI32(out + 492, -1);
}

int decodeHeader(const std::uint8_t* in, Header& h)
{
    for (const auto& s : kSignature) {
        if (getI32(in + s.offset) != s.letter) {
            return KRF_NOT_A_RECORD_FILE;
        }
    }
    h.changeCounter = getI32(in + 0);
    h.byteOrder = getI32(in + 8);
    h.treeRoot[0] = getI32(in + 12);
    h.treeHeight[0] = getI32(in + 28);
    h.pagesInUse = getI32(in + 36);
    h.nextRecord = getI32(in + 44);
    h.pagesPresent = getI32(in + 52);
    h.freeHead = getI32(in + 60);
    h.freeNumbers = getI32(in + 64);
    h.recordCount = getI32(in + 68);
    h.customLength = getI32(in + 72);
    if (h.customLength < 1 || h.customLength > kCustomHeaderMax) {
        h.customLength = 0;
    }
    std::memset(h.custom, 0, sizeof h.custom);
    std::memcpy(h.custom, in + 92, std::size_t(h.customLength));
    std::memcpy(h.keyTypes, in + 335, sizeof h.keyTypes);
    for (int i = 1; i <= kIndexCount; ++i) {
        h.treeOf[i] = in[363 + i];
        h.treeHeight[i] = in[385 + i];
        h.treeRoot[i] = getI32(in + 408 + 4 * (i - 1));
    }
    h.reserved384 = getI16(in + 384);
    return 0;
}

void initPage(std::uint8_t* p, int level, std::int32_t leftChild)
{
    std::memset(p, 0, kPageSize + kPageOverflow);
    setI32(p, leftChild);
    setI32(p + 4, -1);
    setI32(p + 8, -1);
    setI16(p + 12, level);
    setI16(p + 14, 0);
    setI16(p + 16, kEntryAreaSize);
}

bool entryOffsets(const std::uint8_t* p, EntryOffset* offsets, int room)
{
    const int count = pageCount(p);
    // A page may hold one entry past its limit between insert and split.
    if (count < 0 || count > kMaxEntries + kPageOverflow / 7) {
        return false;
    }
    int off = kEntriesOffset;
    for (int i = 0; i < count; ++i) {
        if (off >= room - 1 || p[off] < 6 || p[off + 1] < 1 || p[off + 1] > kIndexCount) {
            return false;
        }
        offsets[i] = EntryOffset(off);
        off += p[off] + 1;
    }
    offsets[count] = EntryOffset(off);
    return off <= room && pageFree(p) == kEntryAreaSize - (off - kEntriesOffset);
}

void EntryIndex::walk(const std::uint8_t* page, int room)
{
    valid = entryOffsets(page, at, room);
    count = pageCount(page);
    free = pageFree(page);
    known = true;
}

void EntryIndex::copyFrom(const EntryIndex& other)
{
    // Only sound offsets pass: buffers of different room may judge a
    // corrupt page differently.
    known = other.known && other.valid;
    if (known) {
        valid = true;
        count = other.count;
        free = other.free;
        std::memcpy(at, other.at, sizeof(EntryOffset) * std::size_t(count + 1));
    }
}

namespace {

// What a key of each type is as long as: its fixed length, or a length its
// first byte counts (kCountedKey) or a zero ends (kTextKey).
constexpr std::int8_t kCountedKey = -1;
constexpr std::int8_t kTextKey = -2;
constexpr std::array<std::int8_t, 32> kKeyLengths = [] {
    std::array<std::int8_t, 32> lengths{};
    for (int type = 0; type < 32; ++type) {
        const bool unused = (type >= 11 && type <= 15) || type >= 24;
        lengths[std::size_t(type)] = isCountedType(type) || type == 8 ? kCountedKey : unused ? 0 : 4;
    }
    lengths[0] = lengths[1] = kTextKey;
    lengths[4] = lengths[10] = 2;
    lengths[7] = 8;
    lengths[9] = 6;
    lengths[21] = lengths[22] = 1;
    return lengths;
}();

}  // namespace

[[gnu::hot]] int keyLength(int keyType, const std::uint8_t* key)
{
    if (key == nullptr) {
        return 0;
    }
    // One load: a search lands on keys of several types in turn (an index's
    // and the record index's), which a jump on the type would mispredict.
    const int length = kKeyLengths[std::size_t(keyType & 31)];
    if (length >= 0) {
        return length;
    }
    if (length == kCountedKey) {
        return key[0] + 1;
    }
    return key[0] == 0 ? 1 : int(::strnlen(reinterpret_cast<const char*>(key), kMaxKeyLength + 1)) + 1;
}

int compareCompoundKeys(const KRF_Context* ctx, int index, const std::uint8_t* a, const std::uint8_t* b)
{
    if (index < 1 || index > 15 || ctx->priv->segments[index].empty()) {
        return compareCounted(a, b);
    }
    const std::uint8_t* pa = a + 1;
    const std::uint8_t* pb = b + 1;
    int ra = a[0];
    int rb = b[0];
    for (const KRF_KeySegment& seg : ctx->priv->segments[index]) {
        const int la = segmentLength(seg.keyType, pa, ra);
        const int lb = segmentLength(seg.keyType, pb, rb);
        if (la < 0 || lb < 0) {
            return 0;  // a key ran out: the shorter one is a prefix
        }
        int c = compareScalar(seg.keyType, pa, pb);
        if (c != 0) {
            return seg.descending ? -c : c;
        }
        pa += la;
        pb += lb;
        ra -= la;
        rb -= lb;
    }
    return 0;
}

int compareEntries(const KRF_Context* ctx, const std::uint8_t* a, const std::uint8_t* b)
{
    if (entryIndex(a) != entryIndex(b)) {
        return entryIndex(a) < entryIndex(b) ? -1 : 1;
    }
    const int index = entryIndex(a);
    const int byKey = compareKeys(ctx, index, indexKeyType(ctx, index), entryKey(a), entryKey(b));
    if (byKey != 0) {
        return byKey;
    }
    if (entryRecord(a) != entryRecord(b)) {
        return entryRecord(a) < entryRecord(b) ? -1 : 1;
    }
    const int ca = entryChunk(a) & 0x7F;
    const int cb = entryChunk(b) & 0x7F;
    return ca < cb ? -1 : ca > cb ? 1 : 0;
}

[[gnu::hot]] std::int16_t imageChecksum(const std::uint8_t* image, int length, bool signedBytes)
{
    // Each step doubles the sum in 16 bits, so a byte 16 or more places
    // before the end has been doubled out of it: the last 15 bytes decide.
    constexpr int kWeighedBytes = 15;
    std::uint16_t s = 0;
    const auto step = [&](int i) {
        const int b = signedBytes ? int(std::int8_t(image[i])) : int(image[i]);
        s = std::uint16_t(2 * (int(s) + b));
    };
    if (length - kWeighedBytes >= 4) {
        // Every image but the smallest: a loop of known length, unrolled.
        const int from = length - kWeighedBytes;
        for (int k = 0; k < kWeighedBytes; ++k) {
            step(from + k);
        }
        return std::int16_t(s);
    }
    for (int i = 4; i < length; ++i) {
        step(i);
    }
    return std::int16_t(s);
}

std::int16_t fieldListSignature(const KRF_FieldDesc* fields)
{
    std::uint16_t h = 0;
    for (const KRF_FieldDesc* f = fields; f->type != 'E'; ++f) {
        const int c = f->type & 0x7F;
        const int t = std::int8_t(f->keyCode);
        const int d = std::int8_t(f->duplicateCode);
        const int x = std::int8_t(f->indexNumber);
        h = std::uint16_t(16 * (c + std::int16_t(h)) + 8 * t + 4 * d + 2 * x);
    }
    return std::int16_t(h);
}

std::int16_t listSignature(const KRF_Context* ctx, const KRF_FieldDesc* fields)
{
    const FieldListShape& shape = ctx->priv->fieldShape;
    return shape.handed == fields ? shape.signature : fieldListSignature(fields);
}

}  // namespace KRF
