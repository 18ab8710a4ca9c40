#pragma once
// One string of a road layer: a 3D polyline of the job (plan segments and a
// vertical alignment whose x is the distance along the string and y the
// height) with its stationing (its own records, or the layer's, found by
// projecting onto the layer's centreline), the point at a chainage and
// offset, the projection of a point onto it, its cut with a cross-section
// line and the values of the last cut.
//
// Decisions:
// - Not copyable: it owns its data. The layer hands out pointers.
// - Cursors keep the position on the horizontal and vertical segment lists
//   between calls, so that questions near the same chainage start where
//   the last one ended.
// - InitLayerStatoning drops the layer-stationing gaps with the layer
//   stations: the next set-up finds them again, never twice.
// - The multipoint curve under the cursor is cut chord by chord from the
//   chord cut last; a neighbouring one is cut whole by the geometry model.
// - The vertical element at a distance is found along the x axis, as every
//   vertical query measures it (the geometry model's segment search would
//   measure along the profile's curve).
#include "WYM_RoadValues.h"
#include "WYM_StringlineStationing.h"

#include "GMP_Curve.h"
#include "GMP_RefCountPtr.h"

#include <cstdint>
#include <memory>

namespace GMP {
class Point3DCollectionC;
class Polyline3DC;
class SegmentC;
} // namespace GMP

namespace ODM {
class DbDatabaseC;
}

namespace WYM {

class LayerC;

// Result codes of the stringline (besides the layer's).
enum StringlineResultT : long {
    SL_OK = 0,
    SL_OUTSIDE_STATIONING = 2,
    SL_NO_PROJECTION = 5,
    SL_POINT_FAILED = 6,
    SL_NOT_CUT = 13,
    SL_OUTSIDE_CORRIDOR = 14,
    SL_CORNER = 26,
    SL_NO_SEGMENT_BEFORE = 38,
    SL_NO_SEGMENT_AFTER = 39,
    SL_NO_SEGMENTS = 40,
    SL_NO_DATA = 41,
    SL_GEOMETRY_FAILED = 43,
    SL_BEFORE_START = 47,
};

// Element type of the centreline at a distance.
enum CentrelineT : long {
    CT_NONE = 0,
    CT_STRAIGHT = 1,
    CT_ARC = 2,
    CT_SPIRAL_0 = 3, // + spiral sub-type 0..3
    CT_MULTIPOINT = 11,
    CT_VERTICAL_PARABOLA = 12,
};

// The element of a stringline at a chainage: its plan start and end
// (chainage, radius, direction, position) and its vertical start and end.
// Every member is invalid after construction and Init.
struct StringlineInfoC {
    ChainageC startChainage;
    DoubleC startRadius, startDirection, startEasting, startNorthing;
    ChainageC endChainage;
    DoubleC endRadius, endDirection, endEasting, endNorthing;
    ChainageC verticalStartChainage;
    DoubleC verticalStartHeight;
    ChainageC verticalEndChainage;
    DoubleC verticalEndHeight;

    void Init() { *this = StringlineInfoC(); }
};

class StringlineC {
public:
    enum DistToTangentT : long { DT_AHEAD = 0, DT_BEHIND = 1, DT_NEARER = 2 };

    StringlineC();
    virtual ~StringlineC();
    StringlineC(const StringlineC&) = delete;
    StringlineC& operator=(const StringlineC&) = delete;

    void SetPolyline(const GMP::RefCountPtrC<GMP::Polyline3DC>& polyline);
    GMP::RefCountPtrC<GMP::Polyline3DC> GetPolyline() const;
    void SetStringlineName(const StringC& name);
    const StringC& GetStringlineName() const;
    void SetUniqueId(unsigned long uniqueId);
    unsigned long GetUniqueId() const;
    void SetSequenceNumber(unsigned long number);
    unsigned long GetSequenceNumber() const;
    void SetInLayerSurface(bool in);
    bool GetInLayerSurface() const;
    void SetLayer(LayerC* layer);
    LayerC* GetLayer() const;
    void SetUseLayerStationing(bool use);
    bool IsLayerStationingUsed() const;
    void SetDatabase(ODM::DbDatabaseC* database);

    void SetCutOff(const DoubleC& value);
    DoubleC& GetCutOff();
    void SetCutHgt(const DoubleC& value);
    DoubleC& GetCutHgt();
    void SetCutOffShf(const DoubleC& value);
    DoubleC& GetCutOffShf();
    void SetCutHgtShf(const DoubleC& value);
    DoubleC& GetCutHgtShf();

    void InitSegment();
    void InitLayerStatoning();

    ChainageC GetStartStation();
    ChainageC GetEndStation();
    [[nodiscard]] bool GetMaxAndMinStations(DoubleC* start, DoubleC* end, DoubleC* smallest, DoubleC* largest);
    ChainageC GetLayerStationStart();
    ChainageC GetLayerStationEnd();
    [[nodiscard]] long GetSegmentFromStation(StationingT& out, const ChainageC& chainage);
    DoubleC GetDistance(ChainageC& chainage);
    [[nodiscard]] bool GetApxDistance(const ChainageC& chainage, DoubleC& distance);
    bool ExistsAtChainage(const ChainageC& chainage);
    bool IsInChainageGap(const ChainageC& chainage) const;
    StringlineStationingC& GetStationing();

    DoubleC GetLength();
    bool Has3DGeometry() const;
    [[nodiscard]] long GetHzSegment(unsigned long number);
    [[nodiscard]] long GetStartAndEndSegments();
    DoubleC GetStartVerticalAlignmentOffset();
    // The current horizontal segment and its start distance.
    GMP::RefCountPtrC<GMP::SegmentC> GetSegmentPtr() const;
    double GetDistanceToSegment() const;

    [[nodiscard]] long ComputePointAlongCurve(ChainageC& chainage, const DoubleC& offset, Pt3DC& point,
                                              GMP::CurveC::SegmentExtension extension, bool heightOnly,
                                              double* distance);
    [[nodiscard]] long ComputePointAlongVerticalCurve(const DoubleC& distance, const DoubleC& offset, DoubleC& height,
                                                      GMP::CurveC::SegmentExtension extension);
    [[nodiscard]] long ProjectPointToCurve(const Pt3DC& point, Pt3DC& projected, const DoubleC& maxOffset,
                                           ChainageC* chainage, DoubleC* offset, DoubleC* direction, DoubleC* grade,
                                           bool extend, bool skipCurrentSegment);
    [[nodiscard]] long Intersect(const GMP::CurveC& curve, GMP::Point3DCollectionC& points,
                                 GMP::CurveC::SegmentExtension extension, const DoubleC* approxDistance,
                                 double* segmentDistance, DoubleC* distance);
    void GetInformation(ChainageC& chainage, StringlineInfoC& info);
    void GetRadiusAndType(double distance, DoubleC& radius, CentrelineT& type);
    void GetVerticalRadiusAndType(double distance, DoubleC& radius, CentrelineT& type);
    DoubleC GetDistToTangent(DistToTangentT kind, double distance);

protected:
    [[nodiscard]] long BestProjToPoly(const GMP::Point3DC& point, GMP::Point3DC& projected, double& distance,
                                      double& offset, double& direction, short& candidates);
    [[nodiscard]] bool SetupStationing();
    void IndefinitePointCalcs(const GMP::RefCountPtrC<GMP::SegmentC>& segment, const GMP::Point3DC& point,
                              double& offset, double& direction) const;

private:
    struct DataC;
    std::unique_ptr<DataC> m_data;
};

} // namespace WYM
