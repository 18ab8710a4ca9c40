// Packed parameter blocks and table headers.
#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// A transformation block: its members' widths in order; in memory each
// member sits on a boundary of its own width.
struct TransformLayout {
    std::uint8_t widths[20];
    int count;
    int blockSize;
};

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
    int packedSize;
};

const ProjectionLayout kProjectionLayouts[] = {
    {0, 0},   {48, 48}, {4, 3},   {48, 48}, {2, 2},   {56, 49},
    {32, 32}, {24, 24}, {48, 48}, {40, 40}, {56, 50}, {40, 40},
};

const TransformLayout* transformLayout(int kind)
{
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
        memory = (memory + w - 1) / w * w;
        step(memory, packed, w);
        memory += w;
        packed += w;
    }
}

short allocate(std::uint8_t*& packed, int size)
{
    packed = new (std::nothrow) std::uint8_t[std::size_t(size)];
    return packed == nullptr ? ST4_ERR_MEMORY : ST4_OK;
}

class HeaderWriter {
public:
    template <typename T>
    void value(const T& v)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof v);
    }
    void raw(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    }
    void text(const char* s, std::size_t size)
    {
        raw(s, strnlen(s, size - 1));
        bytes.push_back(0);
    }
    std::vector<std::uint8_t> bytes;
};

class HeaderReader {
public:
    explicit HeaderReader(const std::uint8_t* data) : m_data(data) {}
    template <typename T>
    void value(T& v)
    {
        raw(&v, sizeof v);
    }
    void raw(void* out, std::size_t size)
    {
        const std::size_t n = m_pos + size <= std::size_t(ST4I_CUSTOM_HEADER_SIZE) ? size : 0;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += size;
    }
    void text(char* s, std::size_t size)
    {
        const std::size_t left = m_pos < std::size_t(ST4I_CUSTOM_HEADER_SIZE) ? ST4I_CUSTOM_HEADER_SIZE - m_pos : 0;
        const std::size_t n = strnlen(reinterpret_cast<const char*>(m_data + m_pos), left);
        const std::size_t copied = std::min(n, size - 1);
        std::memcpy(s, m_data + m_pos, copied);
        s[copied] = 0;
        m_pos += n + 1;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_pos = 0;
};

}  // namespace

short ST4I_PackTransformParams(const std::uint8_t* params, std::uint8_t*& packed, std::uint16_t& length, int kind)
{
    const TransformLayout* layout = transformLayout(kind);
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
    const int size = packedSize(*layout);
    if (allocate(packed, size) != ST4_OK) {
        return ST4_ERR_MEMORY;
    }
    walkMembers(*layout, [&](int memory, int at, int width) { std::memcpy(packed + at, params + memory, std::size_t(width)); });
    length = std::uint16_t(size);
    return ST4_OK;
}

short ST4I_UnpackTransformParams(std::uint8_t* params, const std::uint8_t* packed, int kind)
{
    const TransformLayout* layout = transformLayout(kind);
    if (layout == nullptr) {
        return ST4_ERR_PARAMETER;
    }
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
    std::uint8_t block[56] = {};
    std::memcpy(block, packed, std::size_t(layout->packedSize));
    std::memcpy(params, block, std::size_t(layout->blockSize));
    return ST4_OK;
}

short ST4I_ReadTableHeader(KRF_Context* file, void* header, int layout)
{
    if (layout != 0 && layout != 1) {
        return ST4_OK;
    }
    std::uint8_t buffer[ST4I_CUSTOM_HEADER_SIZE] = {};
    const short rc = KRF_GetCustomHeader(file, buffer, ST4I_CUSTOM_HEADER_SIZE) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
    if (rc != ST4_OK) {
        std::memset(buffer, 0, sizeof buffer);
    }
    HeaderReader r(buffer);
    if (layout == 1) {
        auto& h = *static_cast<ST4I_TABLEHEADER*>(header);
        h = ST4I_TABLEHEADER();
        r.raw(&h.stRelease, 4);
        r.raw(h.stRelease.aucReserved2, 8);
        r.text(h.stRelease.szReleaseDate, sizeof h.stRelease.szReleaseDate);
        r.value(h.dTime);
        r.value(h.usProjectNum);
        for (std::uint32_t& count : h.aulCounts) {
            r.value(count);
        }
    } else {
        auto& h = *static_cast<ST4I_CODELISTHEADER*>(header);
        h = ST4I_CODELISTHEADER();
        r.raw(h.aucRelease, 4);
        for (std::uint32_t* v : {&h.ulMagic, &h.ulReserved, &h.ulGroupCount, &h.ulCodeDescrCount, &h.ulAttrDescrCount,
                                 &h.ulCount4}) {
            r.value(*v);
        }
        r.value(h.dTime);
        r.text(h.szText1, sizeof h.szText1);
        r.text(h.szText2, sizeof h.szText2);
        r.value(h.ulValue1);
        r.value(h.ulValue2);
    }
    return rc;
}

short ST4I_WriteTableHeader(KRF_Context* file, const void* header, int layout)
{
    if (layout != 0 && layout != 1) {
        return ST4_OK;
    }
    HeaderWriter w;
    if (layout == 1) {
        const auto& h = *static_cast<const ST4I_TABLEHEADER*>(header);
        w.raw(&h.stRelease, 4);
        w.raw(h.stRelease.aucReserved2, 8);
        w.text(h.stRelease.szReleaseDate, sizeof h.stRelease.szReleaseDate);
        w.value(h.dTime);
        w.value(h.usProjectNum);
        for (std::uint32_t count : h.aulCounts) {
            w.value(count);
        }
    } else {
        const auto& h = *static_cast<const ST4I_CODELISTHEADER*>(header);
        w.raw(h.aucRelease, 4);
        for (std::uint32_t v : {h.ulMagic, h.ulReserved, h.ulGroupCount, h.ulCodeDescrCount, h.ulAttrDescrCount,
                                h.ulCount4}) {
            w.value(v);
        }
        w.value(h.dTime);
        w.text(h.szText1, sizeof h.szText1);
        w.text(h.szText2, sizeof h.szText2);
        w.value(h.ulValue1);
        w.value(h.ulValue2);
        w.value(std::uint8_t(0));
    }
    return KRF_SetCustomHeader(file, w.bytes.data(), int(w.bytes.size())) == 0 ? ST4_OK : ST4_ERR_INVALID_DATA;
}
