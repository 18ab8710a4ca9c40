#pragma once
// The triangles of a terrain model, kept as a paged item list in the model's
// data file. Triangles are numbered in the order they were added; the number
// is a triangle's identity in the model's spatial index. The list is only
// appended to: removing and replacing triangles are refused by the list.

#include "GMP_StreamItemCollection.h"

#include <cstdint>

namespace GMP {

class TerrainModelC;
class TriangleC;

class TriangleCollectionC : public StreamItemCollectionC {
public:
    TriangleCollectionC() = default;
    TriangleCollectionC(const TriangleCollectionC& other) = default;
    TriangleCollectionC& operator=(const TriangleCollectionC& other) = default;
    ~TriangleCollectionC() override = default;

    uint32_t GetTriangleCount() const { return GetItemCount(); }
    bool IsEmpty() const { return GetItemCount() == 0; }
    [[nodiscard]] int32_t AddTriangle(const TriangleC& triangle);
    // The triangle is told which model it came from.
    [[nodiscard]] int32_t GetTriangle(uint32_t index, TriangleC& triangle) const;
    [[nodiscard]] int32_t RemoveTriangle(uint32_t index);
    [[nodiscard]] int32_t RemoveTriangles(uint32_t first, uint32_t count);
    [[nodiscard]] int32_t UpdateTriangle(uint32_t index, const TriangleC& triangle);
    [[nodiscard]] int32_t Clear();
    [[nodiscard]] int32_t SaveTriangles(StreamItemsPartManagerC* manager);

    void SetTerrainModel(const TerrainModelC* model) { m_model = model; }
    void Shutdown() { m_model = nullptr; }

private:
    const TerrainModelC* m_model = nullptr;
};

} // namespace GMP
