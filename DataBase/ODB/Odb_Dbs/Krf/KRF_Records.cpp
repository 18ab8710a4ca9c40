// Records: field lists, record images, key maintenance, record numbers.
#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

namespace KRF {

namespace {

constexpr int kMaxFieldLength = 0x7A00;
// The bytes at the end of an image that its checksum weighs (imageChecksum).
constexpr int kChecksumBytes = 15;

FieldValue valueFromList(const KRF_FieldDesc& f)
{
    FieldValue v;
    if (f.value == nullptr || (f.type & 0x7F) == 'X') {
        return v;
    }
    v.data = static_cast<const std::uint8_t*>(f.value);
    v.present = true;
    const int w = valueWidth(f.type);
    if ((f.type & 0x7F) == 'B') {
        v.length = f.length > 0 ? f.length : 0;
    } else if ((f.type & 0x7F) == 'S') {
        v.length = int(::strnlen(static_cast<const char*>(f.value), f.length > 0 ? std::size_t(f.length) : 0));
    } else {
        v.length = w;
    }
    return v;
}

int fieldCount(const KRF_FieldDesc* fields)
{
    int n = 0;
    while (fields[n].type != 'E') {
        ++n;
    }
    return n;
}

bool isEmptyValue(const KRF_FieldDesc& f)
{
    if (f.value == nullptr) {
        return (f.type & 0x7F) != 'X';
    }
    const auto* v = static_cast<const std::uint8_t*>(f.value);
    switch (f.type & 0x7F) {
    case 'B':
        return f.length <= 0;
    case 'S':
        return v[0] == 0;
    case 'D': {
        double d;
        std::memcpy(&d, v, 8);
        return d == 0.0;
    }
    case 'F': {
        float fl;
        std::memcpy(&fl, v, 4);
        return fl == 0.0f;
    }
    case 'X':
        return false;
    default: {
        const int w = valueWidth(f.type);
        for (int i = 0; i < w; ++i) {
            if (v[i] != 0) {
                return false;
            }
        }
        return true;
    }
    }
}

// The kinds of value an item holds, as its descriptor's type gives them.
enum class ValueKind : std::uint8_t { Fixed, Bytes, Text, Compound };

// One item of a stored image: the descriptor it holds the value of, the kind
// of that value, where the value lies and its length (a text's without its
// zero). The stepper decides the kind once; the readers of the item go by it.
struct ImageItem {
    int field = -1;
    ValueKind kind = ValueKind::Fixed;
    int valueAt = 0;
    int length = 0;
};

// The one reader of a stored image's layout. After the image's 5 bytes of
// head come its items in ascending field order, each a 2-byte descriptor
// position followed by its value: for a byte field a 2-byte length and the
// bytes, for a text its characters and a zero, for a compound key nothing,
// else the type's fixed width; a position of -1 ends the image. `known`
// bytes are there to read: the whole image, or as much as has been taken.
class ItemStepper {
public:
    enum Outcome { Item, End, Short, Bad };

    ItemStepper(const std::uint8_t* image, int known, const KRF_FieldDesc* fields, int count, int at = 5,
                int previous = -1)
        : m_image(image), m_known(known), m_fields(fields), m_count(count), m_at(at), m_previous(previous)
    {
    }

    // The next item handed to `take` (which answers whether the item reads
    // well), the stepper then past it. Short when the known bytes end inside
    // the item's position, length or text (the stepper stays on the item);
    // Bad for a damaged item or one `take` refuses. A value's bytes may lie
    // beyond the known ones, but for a `whole` image, where such an item is
    // Bad. Inlined, `take` with it, once for each kind of value: the reader
    // of an item goes by a kind known where the item is found.
    template <bool whole, class Take>
    [[gnu::always_inline]] Outcome next(Take&& take)
    {
        if (m_at + 2 > m_known) {
            return whole ? Bad : Short;
        }
        const int pos = getI16(m_image + m_at);
        if (pos == -1) {
            return End;
        }
        if (pos <= m_previous || pos >= m_count) {
            return Bad;
        }
        const std::uint8_t letter = m_fields[pos].type & 0x7F;
        const int valueAt = m_at + 2;
        // Most items hold a value of fixed width; the other kinds have none.
        if (const int width = valueWidth(letter); width > 0) {
            return found<whole>(ImageItem{pos, ValueKind::Fixed, valueAt, width}, 0, take);
        }
        if (letter == 'B') {
            if (valueAt + 2 > m_known) {
                return whole ? Bad : Short;
            }
            const int length = getI16(m_image + valueAt);
            return length < 0 ? Bad : found<whole>(ImageItem{pos, ValueKind::Bytes, valueAt + 2, length}, 0, take);
        }
        if (letter == 'S') {
            const void* zero = std::memchr(m_image + valueAt, 0, std::size_t(m_known - valueAt));
            if (zero == nullptr) {
                return whole ? Bad : Short;
            }
            const int length = int(static_cast<const std::uint8_t*>(zero) - (m_image + valueAt));
            return found<whole>(ImageItem{pos, ValueKind::Text, valueAt, length}, 1, take);
        }
        if (letter == 'X') {
            return found<whole>(ImageItem{pos, ValueKind::Compound, valueAt, 0}, 0, take);
        }
        return Bad;
    }

    // The next item into `item` (see next above).
    Outcome next(ImageItem& item)
    {
        return next<false>([&item](const ImageItem& found) {
            item = found;
            return true;
        });
    }

    // Where the next item begins, and the descriptor of the last one.
    int at() const { return m_at; }
    int previous() const { return m_previous; }

private:
    // The item found, `after` bytes following its value (a text's zero).
    template <bool whole, class Take>
    [[gnu::always_inline]] Outcome found(const ImageItem& item, int after, Take& take)
    {
        if (whole && item.valueAt + item.length > m_known) {
            return Bad;
        }
        if (!take(item)) {
            return Bad;
        }
        m_previous = item.field;
        m_at = item.valueAt + item.length + after;
        return Item;
    }

    const std::uint8_t* m_image;
    int m_known;
    const KRF_FieldDesc* m_fields;
    int m_count;
    int m_at;
    int m_previous;
};

// The items of a whole image; values[i] receives the item of descriptor i.
// The image is checked whole before the caller uses any value.
int imageValues(const std::uint8_t* image, int length, const KRF_FieldDesc* fields, std::vector<FieldValue>& values)
{
    const int count = fieldCount(fields);
    values.assign(std::size_t(count), FieldValue{});
    ItemStepper items(image, length, fields, count);
    const auto take = [&](const ImageItem& item) {
        values[std::size_t(item.field)] =
            FieldValue{item.kind == ValueKind::Compound ? nullptr : image + item.valueAt, item.length, true};
        return true;
    };
    ItemStepper::Outcome step;
    while ((step = items.next<true>(take)) == ItemStepper::Item) {
    }
    return step == ItemStepper::End ? 0 : KRF_BAD_IMAGE;
}

int compoundKey(const KRF_Context* ctx, const KRF_FieldDesc* fields, int position, const std::vector<FieldValue>& values,
                bool missingIsError, std::uint8_t* out)
{
    const int index = fields[position].indexNumber;
    if (index < 1 || index > 15 || ctx->priv->segments[index].empty()) {
        return KRF_BAD_COMPOUND_KEY;
    }
    const int n = int(values.size());
    int off = 1;
    for (const KRF_KeySegment& seg : ctx->priv->segments[index]) {
        const int type = seg.keyType;
        if ((type >= 11 && type <= 15) || type > 23 || type == 8 || seg.fieldPosition < 0 ||
            seg.fieldPosition >= n) {
            return KRF_BAD_COMPOUND_KEY;
        }
        const FieldValue& v = values[std::size_t(seg.fieldPosition)];
        if (!v.present && missingIsError) {
            return KRF_MISSING_KEY_VALUE;
        }
        const int maxLen = seg.maxLength == 0 ? kMaxKeyLength : seg.maxLength;
        std::uint8_t piece[kMaxKeyLength + 2];
        int pieceLen = 0;
        if (isStringType(type) || isCountedType(type)) {
            const int len = v.present ? (v.length < maxLen ? v.length : maxLen) : 0;
            if (isCountedType(type)) {
                piece[pieceLen++] = std::uint8_t(len);
            }
            if (len > 0) {
                std::memcpy(piece + pieceLen, v.data, std::size_t(len));
            }
            pieceLen += len;
            if (isStringType(type)) {
                piece[pieceLen++] = 0;
            }
        } else {
            pieceLen = keyLength(type, piece); // a fixed width: the bytes are not looked at
            std::memset(piece, 0, std::size_t(pieceLen));
            if (v.present && v.data != nullptr) {
                std::memcpy(piece, v.data, std::size_t(v.length < pieceLen ? v.length : pieceLen));
            }
        }
        if (off - 1 + pieceLen > kMaxKeyLength - 1) {
            return KRF_VALUE_TOO_LONG;
        }
        std::memcpy(out + off, piece, std::size_t(pieceLen));
        off += pieceLen;
    }
    out[0] = std::uint8_t(off - 1);
    return off;
}

// The key that field `position` enters into its index; its length, or a
// negative code. A missing value gives -14, or 0 when `missingIsError` is off.
int fieldKey(const KRF_Context* ctx, const KRF_FieldDesc* fields, int position, const std::vector<FieldValue>& values,
             bool missingIsError, std::uint8_t* out)
{
    const KRF_FieldDesc& f = fields[position];
    if ((f.type & 0x7F) == 'X') {
        return compoundKey(ctx, fields, position, values, missingIsError, out);
    }
    const FieldValue& v = values[std::size_t(position)];
    if (!v.present) {
        return missingIsError ? KRF_MISSING_KEY_VALUE : 0;
    }
    const int keyCode = f.keyCode == 'S' ? 0 : f.keyCode;
    if (isCountedType(keyCode) || (f.type & 0x7F) == 'B') {
        const int len = v.length < kMaxKeyLength - 1 ? v.length : kMaxKeyLength - 1;
        out[0] = std::uint8_t(len);
        std::memcpy(out + 1, v.data, std::size_t(len));
        return len + 1;
    }
    if ((f.type & 0x7F) == 'S') {
        if (v.length + 1 > kMaxKeyLength) {
            return KRF_VALUE_TOO_LONG;
        }
        std::memcpy(out, v.data, std::size_t(v.length));
        out[v.length] = 0;
        return v.length + 1;
    }
    std::memcpy(out, v.data, std::size_t(v.length));
    if (keyCode == 0 || keyCode == 1) {
        // A value of fixed width keyed as text ends at its first zero or at
        // its width: what follows it in memory is none of its key.
        const auto chars = int(std::find(out, out + v.length, 0) - out);
        out[chars] = 0;
        return chars + 1;
    }
    return v.length;
}

std::vector<FieldValue> listValues(const KRF_FieldDesc* fields)
{
    std::vector<FieldValue> values;
    for (const KRF_FieldDesc* f = fields; f->type != 'E'; ++f) {
        values.push_back(valueFromList(*f));
    }
    return values;
}

int checkImage(KRF_Context* ctx, const std::uint8_t* image, int length, const KRF_FieldDesc* fields)
{
    if (length < 7) {
        return KRF_BAD_IMAGE;
    }
    const std::int16_t stored = getI16(image + 2);
    if (stored != imageChecksum(image, length, true) && stored != imageChecksum(image, length, false)) {
        return KRF_BAD_CHECKSUM;
    }
    if (ctx->validate && getI16(image) != listSignature(ctx, fields)) {
        return KRF_BAD_IMAGE;
    }
    return 0;
}

// Adds one key entry with the duplicate rule of its field.
int addKey(KRF_Context* ctx, const KRF_FieldDesc& f, const std::uint8_t* key, std::int32_t record)
{
    if (f.duplicateCode == 'D') {
        return writeEntry(ctx, f.indexNumber, key, record, nullptr, 0, 4);
    }
    int outcome = 0;
    InsertPoint at;
    const int rc = search(ctx, f.indexNumber, key, 0, 0, Override::None, outcome, &at);
    if (rc != 0) {
        return rc;
    }
    if ((outcome == 0 || outcome == 1) && position(ctx, f.indexNumber)->entryIndex == f.indexNumber) {
        return -1;
    }
    // The entry goes where the search for the key's first record stopped.
    return writeEntry(ctx, f.indexNumber, key, record, nullptr, 0, 3, record >= 0 ? &at : nullptr);
}

int removeKey(KRF_Context* ctx, int index, const std::uint8_t* key, std::int32_t record)
{
    return deleteKey(ctx, index, key, record);
}

bool hasCompoundField(const KRF_FieldDesc* fields)
{
    for (const KRF_FieldDesc* f = fields; f->type != 'E'; ++f) {
        if ((f->type & 0x7F) == 'X') {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

int lengthRule(const KRF_FieldDesc& f)
{
    if (f.length < 0 || f.length > kMaxFieldLength || (f.keyCode != 'N' && f.length > kMaxKeyLength)) {
        return KRF_BAD_FIELD_LENGTH;
    }
    if ((f.type & 0x7F) == 'S' && f.value != nullptr &&
        f.length < int(::strnlen(static_cast<const char*>(f.value), kMaxFieldLength + 1)) + 1) {
        return KRF_VALUE_TOO_LONG;
    }
    return 0;
}

// Every rule, field by field; a list that passes has its shape remembered.
int checkEveryRule(KRF_Context* ctx, const KRF_FieldDesc* fields, bool lengthRules)
{
    FieldListShape& shape = ctx->priv->fieldShape;
    shape.known = false;
    shape.fields.clear();
    for (const KRF_FieldDesc* f = fields; f->type != 'E'; ++f) {
        const std::uint8_t letter = f->type & 0x7F;
        const bool hidden = (f->type & 0x80) != 0;
        bool anyForm = false;
        switch (letter) {
        case 'B': case 'D': case 'E': case 'F': case 'H': case 'I': case 'L': case 'M': case 'S': case 'U': case 'X':
            anyForm = true;
            break;
        default:
            break;
        }
        const bool plainOnly = !hidden && (letter == 'C' || letter == 'N' || letter == 'P');
        if (!anyForm && !plainOnly) {
            return KRF_BAD_FIELD_TYPE;
        }
        const int fileType = f->indexNumber <= 21 ? ctx->priv->hdr.keyTypes[f->indexNumber] : -1;
        if (!(f->keyCode == 'N' || f->keyCode == fileType || (f->keyCode == 'S' && fileType == 0))) {
            return KRF_KEY_TYPE_MISMATCH;
        }
        if (f->duplicateCode != 'D' && f->duplicateCode != 'N' && f->duplicateCode != 'U') {
            return KRF_BAD_DUPLICATE_CODE;
        }
        if (lengthRules) {
            const int rc = lengthRule(*f);
            if (rc != 0) {
                return rc;
            }
        }
        if (f->indexNumber > 15) {
            return KRF_BAD_INDEX_NUMBER;
        }
        shape.fields.push_back(shapeWord(*f));
    }
    std::memcpy(shape.keyTypes, ctx->priv->hdr.keyTypes, sizeof shape.keyTypes);
    shape.signature = fieldListSignature(fields);
    shape.known = true;
    return 0;
}

}  // namespace

int checkFieldList(KRF_Context* ctx, const KRF_FieldDesc* fields, bool lengthRules, bool remembered)
{
    if (remembered) {
        for (const KRF_FieldDesc* f = fields; lengthRules && f->type != 'E'; ++f) {
            if (const int rc = lengthRule(*f); rc != 0) {
                return rc;
            }
        }
        return 0;
    }
    return checkEveryRule(ctx, fields, lengthRules);
}

int fieldKeyFromList(KRF_Context* ctx, const KRF_FieldDesc* fields, int position, std::uint8_t* out)
{
    return fieldKey(ctx, fields, position, listValues(fields), true, out);
}

int buildRecordImage(KRF_Context* ctx, std::uint8_t* image, const KRF_FieldDesc* fields, std::uint8_t status,
                     int bufferSize, DivertedValue* apart, std::vector<FieldValue>* items)
{
    (void)ctx;
    if (bufferSize < 7) {
        return -1;
    }
    // A compound key may be made of any field's value.
    bool mayLeaveOut = apart != nullptr && !hasCompoundField(fields);
    if (apart != nullptr) {
        *apart = DivertedValue{};
    }
    setI16(image, listSignature(ctx, fields));
    setI16(image + 2, 0);
    image[4] = status;
    if (items != nullptr) {
        items->assign(std::size_t(fieldCount(fields)), FieldValue{});
    }
    int off = 5;
    for (int i = 0; fields[i].type != 'E'; ++i) {
        const KRF_FieldDesc& f = fields[i];
        if ((f.type & 0x80) || (f.value == nullptr && (f.type & 0x7F) != 'X') ||
            (f.keyCode == 'N' && isEmptyValue(f))) {
            continue;
        }
        const FieldValue v = valueFromList(f);
        const std::uint8_t letter = f.type & 0x7F;
        const int valueBytes = letter == 'X' ? 0 : letter == 'B' ? 2 + v.length : letter == 'S' ? v.length + 1 : v.length;
        if (off + 2 + valueBytes + 2 > bufferSize) {
            return -1;
        }
        setI16(image + off, i);
        off += 2;
        if (letter == 'B') {
            setI16(image + off, v.length);
            off += 2;
        }
        if (items != nullptr) {
            // A compound key's item carries no value of its own.
            (*items)[std::size_t(i)] =
                letter == 'X' ? FieldValue{nullptr, 0, true} : FieldValue{image + off, v.length, true};
        }
        if (mayLeaveOut && letter == 'B' && f.keyCode == 'N' && v.length >= kPageSize) {
            *apart = DivertedValue{i, off, v.length};
            mayLeaveOut = false;
        } else if (v.length > 0) {
            std::memcpy(image + off, v.data, std::size_t(v.length));
        }
        off += v.length;
        if (letter == 'S') {
            image[off++] = 0;
        }
    }
    setI16(image + off, -1);
    off += 2;
    if (apart != nullptr && apart->field >= 0) {
        fillApart(image, fields, *apart, off - kChecksumBytes, off);
    }
    setI16(image + 2, imageChecksum(image, off, true));
    return off;
}

void fillApart(std::uint8_t* image, const KRF_FieldDesc* fields, const DivertedValue& apart, int from, int to)
{
    if (apart.field < 0) {
        return;
    }
    from = std::max(from, apart.from);
    to = std::min(to, apart.from + apart.length);
    if (to > from) {
        const auto* value = static_cast<const std::uint8_t*>(fields[apart.field].value);
        std::memcpy(image + from, value + (from - apart.from), std::size_t(to - from));
    }
}

[[gnu::hot]] ImageReader::ImageReader(const KRF_FieldDesc* fields, std::uint8_t* image, int room)
    : m_fields(fields), m_image(image), m_room(room)
{
}

ImageReader::ImageReader(const KRF_FieldDesc* fields, std::uint8_t* image, int room, const std::uint8_t* replacement,
                         int length, const DivertedValue& apart, ChunkChanges& changes)
    : ImageReader(fields, image, room)
{
    m_replacement = replacement;
    m_replacementLength = length;
    m_apart = apart;
    m_apartValue = apart.field >= 0 ? static_cast<const std::uint8_t*>(fields[apart.field].value) : nullptr;
    m_changes = &changes;
    // A compound key may be made of any field's value.
    m_looking = !hasCompoundField(fields);
}

// Whether the stored bytes at `offset` differ from the replacement's (its
// value set apart compared where it lies).
bool ImageReader::differs(const std::uint8_t* data, int offset, int length) const
{
    const int end = offset + length;
    if (end > m_replacementLength) {
        return true;
    }
    if (m_apart.field >= 0 && offset >= m_apart.from && end <= m_apart.from + m_apart.length) {
        // Most chunks of a large record.
        return std::memcmp(data, m_apartValue + (offset - m_apart.from), std::size_t(length)) != 0;
    }
    const int from = m_apart.field >= 0 ? m_apart.from : end;
    const int to = m_apart.field >= 0 ? m_apart.from + m_apart.length : end;
    const int before = std::min(end, from);
    if (before > offset && std::memcmp(data, m_replacement + offset, std::size_t(before - offset)) != 0) {
        return true;
    }
    const int in = std::max(offset, from);
    const int inEnd = std::min(end, to);
    if (inEnd > in && std::memcmp(data + (in - offset), m_apartValue + (in - from), std::size_t(inEnd - in)) != 0) {
        return true;
    }
    const int after = std::max(offset, to);
    return end > after && std::memcmp(data + (after - offset), m_replacement + after, std::size_t(end - after)) != 0;
}

void ImageReader::toImage(const std::uint8_t* data, int from, int to)
{
    to = std::min(to, m_room);
    if (to > from) {
        std::memcpy(m_image + from, data, std::size_t(to - from));
    }
}

// The bytes from `from` to `to` of the image, inside the value set apart.
void ImageReader::takeApart(const std::uint8_t* data, int from, int to, bool changed)
{
    if (m_target != nullptr) {
        std::memcpy(m_target + (from - m_diverted.from), data, std::size_t(to - from));
        return;
    }
    // An update keeps of the value the chunks it changes and the bytes the
    // checksum weighs.
    const int keep = changed ? from : std::max(from, m_replacementLength - kChecksumBytes);
    if (to > keep) {
        toImage(data + (keep - from), keep, to);
    }
}

[[gnu::hot]] void ImageReader::take(const std::uint8_t* data, int offset, int length, std::int32_t leaf, int slot)
{
    const int end = offset + length;
    if (offset >= m_fastFrom && end <= m_fastTo) {
        // Most chunks of a large record: taken as takeAnyChunk would, without
        // its range checks; a chunk an update changes goes the general way.
        if (m_target != nullptr) {
            std::memcpy(m_target + (offset - m_diverted.from), data, std::size_t(length));
            m_taken = end;
            return;
        }
        if (std::memcmp(data, m_apartValue + (offset - m_apart.from), std::size_t(length)) == 0) {
            m_taken = end;
            return;
        }
    }
    if (offset == 0 && m_changes == nullptr) {
        // The first chunk of a read: to the image as it is (see takeAnyChunk).
        toImage(data, 0, end);
        m_taken = end;
        return;
    }
    takeAnyChunk(data, offset, length, leaf, slot);
}

// A run of chunks inside the bytes of the short way is taken as take would
// take each of them, in one copy, or for an update in one comparison; a run
// that differs is taken again chunk by chunk. A run holds at most kRun
// chunks: an update's comparison then finds a change among few, and a copy
// stays below the length where the C library copies byte by byte (rep movsb).
int ImageReader::takeChunks(const std::uint8_t* image, const RecordMemory::Chunk* chunks, int count)
{
    constexpr int kRun = 16;
    const int most = std::min(count, kRun);
    int n = 0;
    while (n < most && chunks[n].length > 0 && chunks[n].offset >= m_fastFrom &&
           chunks[n].offset + chunks[n].length <= m_fastTo) {
        ++n;
    }
    if (n < 2) {
        return GroupSink::takeChunks(image, chunks, count);
    }
    const int from = chunks[0].offset;
    const int end = chunks[n - 1].offset + chunks[n - 1].length;
    if (m_target != nullptr) {
        std::memcpy(m_target + (from - m_diverted.from), image + from, std::size_t(end - from));
        m_taken = end;
        return n;
    }
    if (std::memcmp(image + from, m_apartValue + (from - m_apart.from), std::size_t(end - from)) == 0) {
        m_taken = end;
        return n;
    }
    for (int i = 0; i < n; ++i) {
        take(image + chunks[i].offset, chunks[i].offset, chunks[i].length, chunks[i].leaf, chunks[i].slot);
    }
    return n;
}

// Kept out of take, so that its short way saves no registers for this one.
[[gnu::noinline]] void ImageReader::takeAnyChunk(const std::uint8_t* data, int offset, int length, std::int32_t leaf,
                                                 int slot)
{
    const int end = offset + length;
    const bool changed = m_changes != nullptr && differs(data, offset, length);
    if (changed) {
        m_changes->chunks.push_back(ChunkChange{offset, length, leaf, slot});
    }
    const int from = m_diverted.from;
    const int to = from + m_diverted.length;
    if (m_diverted.field < 0) {
        toImage(data, offset, end);
    } else if (offset >= from && end <= to) {
        // Most chunks of a large record.
        takeApart(data, offset, end, changed);
    } else {
        toImage(data, offset, std::min(end, from));
        const int in = std::max(offset, from);
        const int inEnd = std::min(end, to);
        if (inEnd > in) {
            takeApart(data + (in - offset), in, inEnd, changed);
        }
        const int after = std::max(offset, to);
        if (end > after) {
            toImage(data + (after - offset), after, end);
        }
    }
    m_taken = end;
    // A value set apart spans chunks (kPageSize bytes or more): a record of
    // one chunk has none, and its items are not walked for one.
    static_assert(kChunkRoom < kPageSize);
    if (m_looking && offset > 0) {
        lookForValue();
    }
}

// Steps over the items taken so far up to the first large byte field that
// fits its caller's buffer. The end word or a damaged item ends the looking:
// the image is then taken whole.
void ImageReader::lookForValue()
{
    if (m_fieldCount < 0) {
        m_fieldCount = fieldCount(m_fields);
    }
    ItemStepper items(m_image, std::min(m_taken, m_room), m_fields, m_fieldCount, m_next, m_previous);
    ImageItem item;
    for (;;) {
        const ItemStepper::Outcome step = items.next(item);
        if (step == ItemStepper::Short) {
            // More of the image to come.
            m_next = items.at();
            m_previous = items.previous();
            return;
        }
        if (step != ItemStepper::Item) {
            m_looking = false;
            return;
        }
        if (item.kind != ValueKind::Bytes || item.length < kPageSize) {
            continue;
        }
        const KRF_FieldDesc& f = m_fields[item.field];
        const bool setApart = m_changes != nullptr ? f.keyCode == 'N' : f.value != nullptr && item.length <= f.length;
        if (setApart) {
            m_looking = false;
            m_diverted = DivertedValue{item.field, item.valueAt, item.length};
            if (m_changes == nullptr) {
                m_target = static_cast<std::uint8_t*>(f.value);
                // The value's first bytes came with its item.
                const int had = std::min(std::min(m_taken, m_room), item.valueAt + item.length) - item.valueAt;
                if (had > 0) {
                    std::memcpy(m_target, m_image + item.valueAt, std::size_t(had));
                }
            }
            setFastWindow();
            return;
        }
    }
}

void ImageReader::setFastWindow()
{
    int from = m_diverted.from;
    int to = m_diverted.from + m_diverted.length;
    if (m_changes != nullptr) {
        if (m_apart.field < 0) {
            return;
        }
        from = std::max(from, m_apart.from);
        to = std::min({to, m_apart.from + m_apart.length, m_replacementLength - kChecksumBytes});
    }
    if (to > from) {
        m_fastFrom = from;
        m_fastTo = to;
    }
}

void ImageReader::finish(int length)
{
    if (m_target == nullptr) {
        return;
    }
    const int from = std::max(m_diverted.from, length - kChecksumBytes);
    const int to = std::min({m_diverted.from + m_diverted.length, length, m_room});
    if (to > from) {
        std::memcpy(m_image + from, m_target + (from - m_diverted.from), std::size_t(to - from));
    }
}

// The value of a field of fixed width that reads empty.
constexpr std::uint8_t kEmptyFixedValue[8] = {};

// A value of fixed width (1 to 8 bytes) from `v`; each width the types have
// copied without a call.
void putFixedValue(std::uint8_t* out, const std::uint8_t* v, int width)
{
    switch (width) {
    case 1:
        out[0] = v[0];
        break;
    case 2:
        std::memcpy(out, v, 2);
        break;
    case 4:
        std::memcpy(out, v, 4);
        break;
    case 8:
        std::memcpy(out, v, 8);
        break;
    default:
        if (width > 0 && width <= 8) {
            std::memcpy(out, v, std::size_t(width));
        }
        break;
    }
}

namespace {

// A field the image holds no item of reads empty; a byte field keeps what it
// had, a value set apart reads as none.
void clearValue(KRF_FieldDesc& f, bool diverted)
{
    auto* out = static_cast<std::uint8_t*>(f.value);
    if (out == nullptr) {
        return;
    }
    const std::uint8_t letter = f.type & 0x7F;
    if (diverted) {
        f.length = 0;
    } else if (const int width = valueWidth(letter); width > 0) {
        putFixedValue(out, kEmptyFixedValue, width);
    } else if (letter == 'S' && f.length > 0) {
        out[0] = 0;
    }
}

}  // namespace

[[gnu::hot]] int parseRecordImage(const std::uint8_t* image, KRF_FieldDesc* fields, KRF_Context* ctx, int length,
                     const DivertedValue& diverted)
{
    int rc = checkImage(ctx, image, length, fields);
    if (rc != 0) {
        return rc;
    }
    // The list the operation checked has its length in the remembered shape.
    const FieldListShape& shape = ctx->priv->fieldShape;
    const int n = shape.handed == fields ? int(shape.fields.size()) : fieldCount(fields);
    // One walk of the items, which come in field order, each value taken into
    // its field as its item is reached and the fields between read empty. A
    // damaged image stops the walk with the fields before the damage read.
    int result = 0;
    int next = 0;   // the first field not read yet
    ItemStepper items(image, length, fields, n);
    const auto take = [&](const ImageItem& item) {
        for (; next < item.field; ++next) {
            clearValue(fields[next], next == diverted.field);
        }
        KRF_FieldDesc& f = fields[next++];
        auto* out = static_cast<std::uint8_t*>(f.value);
        const std::uint8_t* value = image + item.valueAt;
        switch (item.kind) {
        case ValueKind::Bytes:
            if (item.field == diverted.field && out != nullptr) {
                // In the caller's buffer already: it must be this item.
                if (item.valueAt != diverted.from || item.length != diverted.length) {
                    return false;
                }
            } else if (out != nullptr) {
                // Never past the caller's buffer, whatever length the file
                // claims; the length is the stored one, so that a caller whose
                // buffer was too small learns how much to allocate (without a
                // buffer too, to allocate and read again).
                const int room = f.length > 0 ? f.length : 0;
                std::memcpy(out, value, std::size_t(std::min(item.length, room)));
                if (item.length > room) {
                    result = KRF_BUFFER_TOO_SMALL;
                }
            }
            f.length = std::int16_t(item.length);
            break;
        case ValueKind::Text:
            if (out != nullptr && f.length > 0) {
                const int chars = std::min(item.length, f.length - 1);
                std::memcpy(out, value, std::size_t(chars));
                out[chars] = 0;
            }
            break;
        case ValueKind::Compound:
            break;
        case ValueKind::Fixed:
            if (out != nullptr) {
                putFixedValue(out, value, item.length);
            }
            break;
        }
        return true;
    };
    ItemStepper::Outcome step;
    while ((step = items.next<true>(take)) == ItemStepper::Item) {
    }
    if (step != ItemStepper::End) {
        return KRF_BAD_IMAGE;
    }
    for (; next < n; ++next) {
        clearValue(fields[next], next == diverted.field);
    }
    ctx->statusByte = image[4];
    return result;
}

int addRecordKeys(KRF_Context* ctx, const KRF_FieldDesc* fields, const std::vector<FieldValue>& values,
                  std::int32_t record)
{
    // The keys of fields [0, count) as `values` give them to `step`.
    auto eachKey = [&](std::size_t count, auto&& step) {
        for (std::size_t i = 0; i < count; ++i) {
            const KRF_FieldDesc& f = fields[i];
            if (!values[i].present || f.keyCode == 'N') {
                continue;
            }
            std::uint8_t key[kMaxKeyLength + 2];
            const int len = fieldKey(ctx, fields, int(i), values, false, key);
            const int rc = len < 0 ? len : step(f, key);
            if (rc != 0) {
                return std::pair{i, rc};
            }
        }
        return std::pair{count, 0};
    };
    const auto [failed, rc] =
        eachKey(values.size(), [&](const KRF_FieldDesc& f, const std::uint8_t* key) { return addKey(ctx, f, key, record); });
    if (rc != 0) {
        // Only the entries this add made go: the key that failed may be the
        // very entry of a record already stored under the same number.
        // The add's failure is the answer, whatever a removal answers.
        (void)eachKey(failed, [&](const KRF_FieldDesc& f, const std::uint8_t* key) {
            (void)removeKey(ctx, f.indexNumber, key, record);
            return 0;
        });
    }
    return rc;
}

int removeRecordKeys(KRF_Context* ctx, const KRF_FieldDesc* fields, const std::uint8_t* image, int length,
                     std::int32_t record)
{
    int rc = checkImage(ctx, image, length, fields);
    if (rc != 0) {
        return rc;
    }
    std::vector<FieldValue> values;
    if ((rc = imageValues(image, length, fields, values)) != 0) {
        return rc;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const KRF_FieldDesc& f = fields[i];
        if (!values[i].present || f.keyCode == 'N') {
            continue;
        }
        std::uint8_t key[kMaxKeyLength + 2];
        const int len = fieldKey(ctx, fields, int(i), values, false, key);
        if (len < 0) {
            return len;
        }
        rc = removeKey(ctx, f.indexNumber, key, record);
        if (rc != 0 && rc != -1) {
            return rc;
        }
    }
    return 0;
}

int updateRecordKeys(KRF_Context* ctx, KRF_FieldDesc* fields, const std::uint8_t* image, int length,
                     std::int32_t record, std::vector<KeyChange>& done)
{
    done.clear();
    int rc = checkImage(ctx, image, length, fields);
    if (rc != 0) {
        return rc;
    }
    std::vector<FieldValue> oldValues;
    if ((rc = imageValues(image, length, fields, oldValues)) != 0) {
        return rc;
    }
    const std::vector<FieldValue> newValues = listValues(fields);
    for (std::size_t i = 0; i < oldValues.size() && rc == 0; ++i) {
        const KRF_FieldDesc& f = fields[i];
        if (f.keyCode == 'N') {
            continue;
        }
        KeyChange ch{int(i), {}, {}};
        std::uint8_t key[kMaxKeyLength + 2];
        if (oldValues[i].present) {
            const int len = fieldKey(ctx, fields, int(i), oldValues, false, key);
            if (len < 0) {
                rc = len;
                break;
            }
            ch.oldKey.assign(key, key + len);
        }
        const bool stored = (f.type & 0x80) == 0 && !(f.value == nullptr && (f.type & 0x7F) != 'X');
        if (stored) {
            const int len = fieldKey(ctx, fields, int(i), newValues, true, key);
            if (len < 0) {
                rc = len;
                break;
            }
            ch.newKey.assign(key, key + len);
            if (!ch.oldKey.empty() &&
                compareKeys(ctx, f.indexNumber, indexKeyType(ctx, f.indexNumber), ch.oldKey.data(),
                            ch.newKey.data()) == 0) {
                continue;
            }
        }
        if (!ch.oldKey.empty()) {
            rc = removeKey(ctx, f.indexNumber, ch.oldKey.data(), record);
            if (rc == -1) {
                rc = 0;  // already gone
            }
            if (rc != 0) {
                break;
            }
            ch.removed = true;
        }
        if (stored) {
            rc = addKey(ctx, f, ch.newKey.data(), record);
            if (rc != 0) {
                done.push_back(ch);
                break;
            }
            ch.added = true;
        }
        done.push_back(ch);
    }
    if (rc != 0) {
        undoKeyChanges(ctx, fields, done, record);
    }
    return rc;
}

void undoKeyChanges(KRF_Context* ctx, const KRF_FieldDesc* fields, std::vector<KeyChange>& done, std::int32_t record)
{
    // Newest change first.
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        const int index = fields[it->field].indexNumber;
        if (it->added) {
            (void)removeKey(ctx, index, it->newKey.data(), record);
        }
        if (it->removed) {
            (void)addKey(ctx, fields[it->field], it->oldKey.data(), record);
        }
    }
    done.clear();
}

std::int32_t takeRecordNumber(KRF_Context* ctx)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (ctx->presetRecordNumber > 0) {
        const std::int32_t n = ctx->presetRecordNumber;
        ctx->presetRecordNumber = -1;
        return n;
    }
    if (ctx->recycleNumbers && p->hdr.freeNumbers > 0) {
        std::uint8_t* savedData = p->callData;
        const std::int32_t savedSize = p->callSize;
        p->callData = nullptr;
        p->callSize = 0;
        const int rc = firstEntry(ctx, kFreeNumberIndex);
        p->callData = savedData;
        p->callSize = savedSize;
        if (rc == 0) {
            const std::int32_t n = position(ctx, kFreeNumberIndex)->record;
            static const std::uint8_t empty[1] = {0};
            const int removed = removeEntries(ctx, kFreeNumberIndex, empty, n);
            if (removed != 0) {
                return removed;
            }
            // A header that could not be written fails the take: the add's
            // operation is taken back, the number still free with it.
            --p->hdr.freeNumbers;
            const int written = headerChanged(ctx);
            return written != 0 ? written : n;
        }
    }
    if (p->hdr.nextRecord == std::numeric_limits<std::int32_t>::max()) {
        return KRF_NO_MORE_NUMBERS;
    }
    // A header that could not be written leaves the counter where it
    // stood: the next add takes the same number, and none goes missing.
    const std::int32_t n = p->hdr.nextRecord++;
    const int written = headerChanged(ctx);
    if (written != 0) {
        p->hdr.nextRecord = n;
        return written;
    }
    return n;
}

int releaseRecordNumber(KRF_Context* ctx, std::int32_t record)
{
    KRF_ContextPrivate* p = ctx->priv;
    if (!ctx->recycleNumbers) {
        return 0;
    }
    static const std::uint8_t empty[1] = {0};
    const int rc = writeEntry(ctx, kFreeNumberIndex, empty, record, nullptr, 0, 4);
    if (rc != 0) {
        return rc == -1 ? 0 : rc;
    }
    ++p->hdr.freeNumbers;
    return headerChanged(ctx);
}

}  // namespace KRF

int KRF_ValueWidth(std::uint8_t type)
{
    return KRF::valueWidth(type);
}
