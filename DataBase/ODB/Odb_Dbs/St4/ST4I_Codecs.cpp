// Packed parameter blocks and table headers.
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "os/ByteCursor.h"
#include "os/ByteSink.h"

#include <cstring>
#include <iterator>
#include <new>

namespace {

// A transformation block: its members' widths in order; in memory each
// member sits on a boundary of its own width.
struct TransformLayout {
    std::uint8_t widths[20];
    // Number of leading entries of widths in use; the loops stop there, so the unused zero entries
    // never reach the division in walkMembers.
    int count;
    // Size in memory with the padding between members and at the end: kind 5 has members of 4, 4
    // and 1 bytes, 9 in all, but fills 12.
    int blockSize;
};

// Indexed by kind, so the order of the rows is part of the format. A new row needs a blockSize of
// at most 128, the size of the local block in ST4I_UnpackTransformParams.
const TransformLayout kTransformLayouts[] = {
    {{}, 0, 0},                                                     // 0 undefined
    {{2, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 1}, 13, 96},                // 1 3D Helmert
    {{2, 8, 8, 8, 8, 8, 8, 1}, 8, 64},                              // 2 2D Helmert
    {{8, 8, 8, 8, 8, 8, 8, 8}, 8, 64},                              // 3 2D affine
    {{2, 1, 8, 8, 8, 8, 8}, 7, 48},                                 // 4 1D approximation
    {{4, 4, 1}, 3, 12},                                             // 5 hybrid 3D
    {{1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 4, 4}, 17, 128},  // 6 column-wise 3D affine
};

struct ProjectionLayout {
    int blockSize;
    // Length of the leading part of the block that is stored; the bytes from there up to blockSize
    // are left out and come back as zero.
    int packedSize;
};

// Indexed by kind like the table above; the largest blockSize, 56, is also the size of the local
// block in ST4I_UnpackMapProjectionParams.
const ProjectionLayout kProjectionLayouts[] = {
    {0, 0},   {48, 48}, {4, 3},   {48, 48}, {2, 2},   {56, 49},
    {32, 32}, {24, 24}, {48, 48}, {40, 40}, {56, 50}, {40, 40},
};

const TransformLayout* transformLayout(int kind)
{
    // Only the low byte selects the kind: 0x0101 gives kind 1, and -1 becomes 255, which is past
    // the table and yields null.
    kind &= 0xFF;
    return kind >= 1 && kind < int(std::size(kTransformLayouts)) ? &kTransformLayouts[kind] : nullptr;
}

const ProjectionLayout* projectionLayout(int kind)
{
    kind &= 0xFF;
    return kind >= 1 && kind < int(std::size(kProjectionLayouts)) ? &kProjectionLayouts[kind] : nullptr;
}

int packedSize(const TransformLayout& layout)
{
    int size = 0;
    for (int i = 0; i < layout.count; ++i) {
        size += layout.widths[i];
    }
    return size;
}

// Calls step(memory offset, packed offset, width) for each member.
template <typename Step>
void walkMembers(const TransformLayout& layout, Step step)
{
    int memory = 0;
    int packed = 0;
    for (int i = 0; i < layout.count; ++i) {
        const int w = layout.widths[i];
        // Rounds up to the next multiple of w. In kind 1 the members of 2 and 1 bytes end at 3, so
        // the first 8-byte member sits at (3 + 7) / 8 * 8 = 8 in memory but at 3 in the packed
        // form.
        memory = (memory + w - 1) / w * w;
        step(memory, packed, w);
        memory += w;
        packed += w;
    }
}

short allocate(std::uint8_t*& packed, int size)
{
    // The nothrow form turns a lack of memory into a null pointer and an error code instead of an
    // exception.
    packed = new (std::nothrow) std::uint8_t[std::size_t(size)];
    return packed == nullptr ? ST4_ERR_MEMORY : ST4_OK;
}

// Applies to the table headers only; the parameter blocks are copied byte for byte in the order
// they have in memory.
constexpr OS::ByteOrderT kHeaderOrder = OS::ByteOrderT::LITTLE;

}  // namespace

short ST4I_PackTransformParams(const std::uint8_t* params, std::uint8_t*& packed, std::uint16_t& length, int kind)
{
    const TransformLayout* layout = transformLayout(kind);
    // Leaves before the allocation, so for an unknown kind packed and length keep what the caller
    // had in them.
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    const int size = packedSize(*layout);
    if (allocate(packed, size) != ST4_OK) {
        return ST4_ERR_MEMORY;
    }
    walkMembers(*layout, [&](int memory, int at, int width) { std::memcpy(packed + at, params + memory, std::size_t(width)); });
    // Fits easily: the longest packed form is kind 6 with 1 + 14 * 8 + 2 * 4 = 121 bytes.
    length = std::uint16_t(size);
    return ST4_OK;
}

// No length is passed in: packed must hold the kind's full packed size and params at least its
// blockSize.
short ST4I_UnpackTransformParams(std::uint8_t* params, const std::uint8_t* packed, int kind)
{
    const TransformLayout* layout = transformLayout(kind);
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    // Built in a zeroed local block so that the padding between members reaches params as zeros,
    // not as leftover bytes.
    std::uint8_t block[128] = {};
    walkMembers(*layout, [&](int memory, int at, int width) { std::memcpy(block + memory, packed + at, std::size_t(width)); });
    std::memcpy(params, block, std::size_t(layout->blockSize));
    return ST4_OK;
}

short ST4I_PackMapProjectionParams(const std::uint8_t* params, std::uint8_t*& packed, std::uint16_t& length,
                                   int kind)
{
    const ProjectionLayout* layout = projectionLayout(kind);
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    if (allocate(packed, layout->packedSize) != ST4_OK) {
        return ST4_ERR_MEMORY;
    }
    // No member walk is needed here, as the packed form is simply the start of the block: kind 5
    // stores the first 49 of its 56 bytes.
    std::memcpy(packed, params, std::size_t(layout->packedSize));
    length = std::uint16_t(layout->packedSize);
    return ST4_OK;
}

short ST4I_UnpackMapProjectionParams(std::uint8_t* params, const std::uint8_t* packed, int kind)
{
    const ProjectionLayout* layout = projectionLayout(kind);
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    // The zeros supply the part that packing dropped, such as the last 7 bytes of kind 5.
    std::uint8_t block[56] = {};
    std::memcpy(block, packed, std::size_t(layout->packedSize));
    std::memcpy(params, block, std::size_t(layout->blockSize));
    return ST4_OK;
}

short ST4I_ReadTableHeader(KRF_Context* file, void* header, int layout)
{
    // Must come before the casts below, since layout alone decides which struct header is taken
    // for.
    if (layout != 0 && layout != 1) {
        return ST4_OK;
    }
    std::uint8_t buffer[ST4I_CUSTOM_HEADER_SIZE] = {};
    const short rc = KRF_GetCustomHeader(file, buffer, ST4I_CUSTOM_HEADER_SIZE) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
    if (rc != ST4_OK) {
        // A failed call may have filled part of the buffer. Parsing still goes on, over zeros, so
        // the caller gets a cleared header along with the error code.
        std::memset(buffer, 0, sizeof buffer);
    }
    // A header cut short leaves the fields behind the cut zero.
    OS::ByteCursorC r(buffer, sizeof buffer, kHeaderOrder);
    if (layout == 1) {
        auto& h = *static_cast<ST4I_TABLEHEADER*>(header);
        // Resets the whole struct first, so members that the stored header does not carry keep
        // nothing from an earlier use.
        h = ST4I_TABLEHEADER();
        // Fills the first four bytes of the release struct directly, so its leading members must
        // stay in place. The order of the reads from here on has to match the writes in
        // ST4I_WriteTableHeader.
        r.bytes(&h.stRelease, 4);
        r.bytes(h.stRelease.aucReserved2, 8);
        r.text(h.stRelease.szReleaseDate, sizeof h.stRelease.szReleaseDate);
        h.dTime = r.f64();
        h.usProjectNum = r.u16();
        for (std::uint32_t& count : h.aulCounts) {
            count = r.u32();
        }
    } else {
        auto& h = *static_cast<ST4I_CODELISTHEADER*>(header);
        h = ST4I_CODELISTHEADER();
        r.bytes(h.aucRelease, 4);
        // The order of this list is the order in the file and must equal the one in the writer.
        for (std::uint32_t* v : {&h.ulMagic, &h.ulReserved, &h.ulGroupCount, &h.ulCodeDescrCount, &h.ulAttrDescrCount,
                                 &h.ulCount4}) {
            *v = r.u32();
        }
        h.dTime = r.f64();
        r.text(h.szText1, sizeof h.szText1);
        r.text(h.szText2, sizeof h.szText2);
        h.ulValue1 = r.u32();
        h.ulValue2 = r.u32();
    }
    return rc;
}

short ST4I_WriteTableHeader(KRF_Context* file, const void* header, int layout)
{
    if (layout != 0 && layout != 1) {
        return ST4_OK;
    }
    std::uint8_t bytes[ST4I_CUSTOM_HEADER_SIZE];
    OS::ByteSinkC w(bytes, sizeof bytes, kHeaderOrder);
    if (layout == 1) {
        const auto& h = *static_cast<const ST4I_TABLEHEADER*>(header);
        w.bytes(&h.stRelease, 4);
        w.bytes(h.stRelease.aucReserved2, 8);
        // The limit is one less than the array, whose full size the reader passes, which leaves
        // room for the terminator.
        w.text(h.stRelease.szReleaseDate, sizeof h.stRelease.szReleaseDate - 1);
        w.f64(h.dTime);
        w.u16(h.usProjectNum);
        for (std::uint32_t count : h.aulCounts) {
            w.u32(count);
        }
    } else {
        const auto& h = *static_cast<const ST4I_CODELISTHEADER*>(header);
        w.bytes(h.aucRelease, 4);
        // The magic is stored as the caller set it; it is not filled in from ST4I_CODELIST_MAGIC
        // here.
        for (std::uint32_t v : {h.ulMagic, h.ulReserved, h.ulGroupCount, h.ulCodeDescrCount, h.ulAttrDescrCount,
                                h.ulCount4}) {
            w.u32(v);
        }
        w.f64(h.dTime);
        w.text(h.szText1, sizeof h.szText1 - 1);
        w.text(h.szText2, sizeof h.szText2 - 1);
        w.u32(h.ulValue1);
        w.u32(h.ulValue2);
        // A closing zero byte that ST4I_ReadTableHeader does not consume.
        w.u8(0);
    }
    // The sink is checked first, so a header that did not fit is never handed to the engine. Only
    // the w.size() bytes written are passed on, as the rest of the array is uninitialised.
    return w.ok() && KRF_SetCustomHeader(file, bytes, int(w.size())) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}
