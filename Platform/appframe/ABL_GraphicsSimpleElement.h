#pragma once
// A drawing element of a graphics layer: a geometry and the symbol it is
// drawn with (MapDrawingC). Reference counted: the layer and the page that
// made it share it, and the page may change its geometry or symbol later.
#include "uikit/GUI_Symbol.h"
#include "utilkit/UTL_RefCounter.h"

#include "GMP_GeometryBase.h"
#include "GMP_RefCountPtr.h"

#include <vector>

namespace ABL {

class GraphicsSimpleElementC : public UTL::RefCounterC {
public:
    using GeometryPtrT = GMP::RefCountPtrC<GMP::GeometryBaseC>;
    using SymbolPtrT = GMP::RefCountPtrC<GUI::SymbolC>;

    void SetGeometry(const GeometryPtrT& geometry) { m_geometry = geometry; }
    [[nodiscard]] const GeometryPtrT& GetGeometry() const { return m_geometry; }
    void SetSymbol(const SymbolPtrT& symbol) { m_symbol = symbol; }
    [[nodiscard]] const SymbolPtrT& GetSymbol() const { return m_symbol; }

private:
    GeometryPtrT m_geometry;
    SymbolPtrT m_symbol;
};

// An element placed on the map page rather than on the map: a text symbol
// written at an anchor position of the page (StaticGraphicsLayerC); its
// geometry is not drawn.
class StaticGraphicsSimpleElementC : public GraphicsSimpleElementC {
public:
    enum AnchorT : long { AP_TopLeft = 0, AP_BottomLeft = 1 };

    void SetAnchorPosition(long anchor) { m_anchor = anchor; }
    [[nodiscard]] long GetAnchorPosition() const { return m_anchor; }

private:
    long m_anchor = AP_TopLeft;
};

// The elements of a layer in the order they were added, each held with a
// count; a null element is refused.
template <class Element>
class ElementListT {
public:
    using PtrT = GMP::RefCountPtrC<Element>;

    bool Add(const PtrT& element)
    {
        if (!element) {
            return false;
        }
        m_elements.push_back(element);
        return true;
    }
    void Clear() { m_elements.clear(); }
    [[nodiscard]] long GetCount() const { return static_cast<long>(m_elements.size()); }
    // Null outside the list.
    [[nodiscard]] PtrT Get(long index) const
    {
        return index >= 0 && index < GetCount() ? m_elements[static_cast<std::size_t>(index)] : nullptr;
    }
    [[nodiscard]] auto begin() const { return m_elements.begin(); }
    [[nodiscard]] auto end() const { return m_elements.end(); }

private:
    std::vector<PtrT> m_elements;
};

} // namespace ABL
