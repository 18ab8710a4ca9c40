#pragma once
// Root of the geometry classes: a counted object that knows its type code.

#include "GMP_RefCount.h"

namespace GMP {

class GeometryBaseC : public RefCountC {
public:
    enum TypeT : int16_t {
        eTypeNone = 0,
        ePoint3D = 1,
        eMultipoint = 2,
        eEnvelope = 3,
        ePolyline2D = 4,
        ePolyline3D = 5,
        eArea2D = 6,
        eType7 = 7,
        eLine = 8,
        eCircularArc = 9,
        eClothoid = 10,
        eParabola2 = 11,
        eParabola3 = 12,
        eMultipointCurve = 13,
        eTerrainModel = 15,
        ePath = 16,
        eRing = 17,
        ePlane = 18,
    };

    virtual TypeT GetGeometryType() const = 0;
};

} // namespace GMP
