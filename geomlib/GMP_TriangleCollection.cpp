/*
 * Passes triangle calls on to the paged item list, whose results are returned unchanged; the only
 * addition is the model pointer handed to triangles on reading.
 */
#include "GMP_TriangleCollection.h"

#include "GMP_Triangle.h"

namespace GMP {

int32_t TriangleCollectionC::AddTriangle(const TriangleC& triangle)
{
    return AddItem(triangle);
}

int32_t TriangleCollectionC::GetTriangle(uint32_t index, TriangleC& triangle) const
{
    // Set before the read and therefore also when the read fails; loading a triangle does not
    // touch this pointer.
    triangle.SetTerrainModel(m_model);
    return GetItem(index, triangle);
}

int32_t TriangleCollectionC::RemoveTriangle(uint32_t index)
{
    return RemoveItems(index, 1);
}

int32_t TriangleCollectionC::RemoveTriangles(uint32_t first, uint32_t count)
{
    return RemoveItems(first, count);
}

int32_t TriangleCollectionC::UpdateTriangle(uint32_t index, const TriangleC& triangle)
{
    return UpdateItem(index, triangle);
}

int32_t TriangleCollectionC::Clear()
{
    return RemoveAllItems();
}

int32_t TriangleCollectionC::SaveTriangles(StreamItemsPartManagerC* manager)
{
    return SaveItems(manager);
}

} // namespace GMP
