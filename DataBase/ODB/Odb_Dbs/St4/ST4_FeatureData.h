#pragma once
// The geometry payload of a feature record: the stored stream of the
// record's geometry part and the live geometry built from it, the parts
// managers and data file through which large geometries reach the project's
// feature geometry file, and the identity of the project it was read from.
// Also the mappers of coordinate-system records onto coordinate conversion
// objects and the refresh of geometry locked to survey points.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"

#include "GMP_RefCountPtr.h"

#include <cstdint>

namespace GMP {
class Area2DC;
class DataFileC;
class MultipointC;
class Point3DC;
class Polyline2DC;
class RingC;
class SegmentsPartManagerST4C;
class SpatialReferenceC;
}  // namespace GMP

namespace CVT {
class CassiniSoldnerPrjParamC;
class CustomizedPrjParamC;
class DoubleStereographicPrjParamC;
class EllipsoidC;
class GeoidModelC;
class Lambert2PrjParamC;
class LambertPrjParamC;
class MercatorPrjParamC;
class ObliqueMercatorPrjParamC;
class PolarStereographicPrjParamC;
class ProjectionC;
class RectifiedSkewedOrthoPrjParamC;
class TESSELModelC;
class TransverseMercatorPrjParamC;
class UtmPrjParamC;
}  // namespace CVT

struct ST4_REFELLIPS;
struct ST4_MAPPRJ;
struct ST4_GEOIDMODEL;
struct ST4_TESSEL;
struct ST4_TMP;
struct ST4_UTM;
struct ST4_LAMBERT_ONE;
struct ST4_CUST;
struct ST4_OBLIQUEMERCATOR;
struct ST4_CASSINISOLDNER;
struct ST4_MERCATOR;
struct ST4_LAMBERT_TWO;
struct ST4_POLARSTEREOGRAPHIC;
struct ST4_RSO;
struct ST4_DOUBLESTEREOGRAPHIC;
using PDM_GEOIDMODEL = ST4_GEOIDMODEL;
using PDM_TESSEL = ST4_TESSEL;

class FeatureDataC {
public:
    FeatureDataC();
    // Duplicates the stream; the counted objects are shared.
    FeatureDataC(const FeatureDataC& other);
    ~FeatureDataC();
    // Copies the other's stream in place of this one (std::bad_alloc without
    // memory, this one kept); the counted objects are shared, not copied.
    FeatureDataC& operator=(const FeatureDataC& other);

    // The handle of the open project this payload was read from (the calling
    // task's sessions and those of tasks made after it); false when none.
    bool GetDatabaseID(short& handle) const;

    // Drops the stream (null, length 0).
    void FreeStream();

    // Coordinate-system records onto coordinate conversion objects; false
    // for an absent record (number 0) and the refusals of each mapper.
    static bool MapST4Ellipsoid2Nexo(const ST4_REFELLIPS& record, CVT::EllipsoidC& ellipsoid);
    static bool MapST4MapProjection2Nexo(const ST4_MAPPRJ& record, CVT::ProjectionC& projection);
    static bool MapST4GeoidModel2Nexo(const PDM_GEOIDMODEL& record, CVT::GeoidModelC& model);
    static bool MapST4TESSEL2Nexo(const PDM_TESSEL& record, CVT::TESSELModelC& model);
    static void mapTransverseMercatorParamFromStruct(const ST4_TMP& from, CVT::TransverseMercatorPrjParamC* to);
    static void mapUtmParamFromStruct(const ST4_UTM& from, CVT::UtmPrjParamC* to);
    static void mapLambertParamFromStruct(const ST4_LAMBERT_ONE& from, CVT::LambertPrjParamC* to);
    static void mapCustomizedParamFromStruct(const ST4_CUST& from, CVT::CustomizedPrjParamC* to);
    static void mapObliqueMercatorParamFromStruct(const ST4_OBLIQUEMERCATOR& from,
                                                  CVT::ObliqueMercatorPrjParamC* to);
    static void mapCassiniSoldnerParamFromStruct(const ST4_CASSINISOLDNER& from, CVT::CassiniSoldnerPrjParamC* to);
    static void mapMercatorParamFromStruct(const ST4_MERCATOR& from, CVT::MercatorPrjParamC* to);
    static void mapLambert2ParamFromStruct(const ST4_LAMBERT_TWO& from, CVT::Lambert2PrjParamC* to);
    static void mapPolarStereographicParamFromStruct(const ST4_POLARSTEREOGRAPHIC& from,
                                                     CVT::PolarStereographicPrjParamC* to);
    static void mapRectifiedSkewedOrthoParamFromStruct(const ST4_RSO& from, CVT::RectifiedSkewedOrthoPrjParamC* to);
    static void mapDoubleStereographicParamFromStruct(const ST4_DOUBLESTEREOGRAPHIC& from,
                                                      CVT::DoubleStereographicPrjParamC* to);

    // Geometry locked to survey points follows them: 0, E_FAIL or E_INVALIDARG.
    std::int32_t GetSurveyPoint(short handle, std::uint32_t pointNumber, GMP::Point3DC& point);
    std::int32_t UpdateMultipoint(short handle, GMP::MultipointC& multipoint);
    std::int32_t UpdateLockedRing(short handle, const GMP::RefCountPtrC<GMP::RingC>& ring);
    std::int32_t UpdateLockedArea(short handle, const GMP::RefCountPtrC<GMP::Area2DC>& area);
    std::int32_t UpdateLockedPolyline(short handle, const GMP::RefCountPtrC<GMP::Polyline2DC>& polyline);
    std::int32_t UpdateLockedGeometry(short handle, const GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry);

    char projectDirectory[171];
    char projectFileName[65];
    std::uint16_t streamLength;
    std::uint8_t* stream;  // std::malloc'ed, owned
    GMP::RefCountPtrC<GMP::DataFileC> dataFile;
    GMP::RefCountPtrC<GMP::GeometryBaseC> geometry;
    GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C> segmentsManager;
    GMP::RefCountPtrC<GMP::SegmentsPartManagerST4C> alignmentSegmentsManager;

    // Spatial reference of survey points whose coordinate class is 0; made by
    // the first payload, let go with the last task.
    static GMP::RefCountPtrC<GMP::SpatialReferenceC> m_spGC;
};
