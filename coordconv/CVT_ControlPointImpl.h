#pragma once
// Implementation objects of control points, pairs and pair sets. The fields
// are public: the handles forward to them and the determinations and
// transformations read them.

#include "CVT_ControlPointPair.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Name.h"
#include "CVT_TransformationControlPoint.h"
#include "ODM_Position.h"

#include <vector>

namespace CVT {

class TransformationControlPointImplC : public API::ImplObjectC {
public:
    TransformationControlPointImplC();
    ~TransformationControlPointImplC() override;
    API::BaseC* GetApiBase() const override;

    // The point as a position to convert: its reference system, coordinates
    // and quality, no undulation, coordinate class 50.
    ODM::PositionC position() const;

    SDI::PositionC::CoordinateClassEnumT coordinateClass;
    ODM::CoordinateReferenceSystemC crs;
    ODM::CoordinatePointC coords;
    ODM::CoordinateQualityC quality;
    NameC pointId;
};

class ControlPointPairImplC : public API::ImplObjectC {
public:
    ControlPointPairImplC() = default;
    ~ControlPointPairImplC() override;
    API::BaseC* GetApiBase() const override;

    bool usesPosition() const { return (status & ControlPointPairC::kPositionUsed) != 0; }
    bool usesHeight() const { return (status & ControlPointPairC::kHeightUsed) != 0; }

    ControlPointPairC::StatusT status = 0;
    TransformationControlPointImplC source;
    TransformationControlPointImplC destination;
    ODM::CoordinatePointC destinationResidual;
};

class ControlPointPairSetImplC : public API::ImplObjectC {
public:
    ControlPointPairSetImplC() = default;
    ControlPointPairSetImplC(const ControlPointPairSetImplC& other) = default;
    ControlPointPairSetImplC& operator=(const ControlPointPairSetImplC& other) = default;
    ~ControlPointPairSetImplC() override;
    API::BaseC* GetApiBase() const override;

    size_t size() const { return pairs.size(); }
    ControlPointPairImplC& at(size_t index) { return pairs[index]; }
    const ControlPointPairImplC& at(size_t index) const { return pairs[index]; }

    std::vector<ControlPointPairImplC> pairs;
};

} // namespace CVT
