/*
 * Stores copies of the two end nodes and two caller values, so an edge stays valid after its
 * triangle changes or goes away.
 */
#include "GMP_TriangleEdge.h"

#include "GMP_Result.h"

namespace GMP {

int32_t TriangleEdgeC::Create(const VertexC& from, const VertexC& to, uint32_t value1, uint32_t value2)
{
    m_from = from;
    m_to = to;
    m_value1 = value1;
    m_value2 = value2;
    return S_OK;
}

int32_t TriangleEdgeC::GetLeftTriangle(const TriangleC&) const
{
    return E_NOTIMPL;
}

int32_t TriangleEdgeC::GetRightTriangle(const TriangleC&) const
{
    return E_NOTIMPL;
}

} // namespace GMP
