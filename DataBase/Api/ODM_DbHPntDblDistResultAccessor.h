#pragma once
// The typed view of the result block of a hidden point found by two distances from two auxiliary points:
// the keys of the method (written by InitDefaults) beside the height keys
// of every hidden point.
#include "Api/ODM_DbHPntDbResultAccessor.h"

namespace ODM {

class DbHPntDblDistResultAccessorC : public DbHPntDbResultAccessorC {
public:
    explicit DbHPntDblDistResultAccessorC(DbGenericResultC* block = nullptr) : DbHPntDbResultAccessorC(block) {}
    DbHPntDblDistResultAccessorC(const DbHPntDblDistResultAccessorC& other) = default;
    DbHPntDblDistResultAccessorC& operator=(const DbHPntDblDistResultAccessorC& other) = default;
    ~DbHPntDblDistResultAccessorC() override = default;

    // The method's keys only: null points, kinds 0, lengths and angles 0.0.
    void InitDefaults() override;

    DbTechnicalPointRefC GetAuxPoint1() const;
    void SetAuxPoint1(const DbTechnicalPointRefC& point);
    DbTechnicalPointRefC GetAuxPoint2() const;
    void SetAuxPoint2(const DbTechnicalPointRefC& point);
    double GetHorizDist1() const;
    void SetHorizDist1(double value);
    DistKindT GetHorizDistKind1() const;
    void SetHorizDistKind1(DistKindT kind);
    double GetSlopeDist1() const;
    void SetSlopeDist1(double value);
    double GetElevAngle1() const;
    void SetElevAngle1(double value);
    double GetHorizDist2() const;
    void SetHorizDist2(double value);
    DistKindT GetHorizDistKind2() const;
    void SetHorizDistKind2(DistKindT kind);
    double GetSlopeDist2() const;
    void SetSlopeDist2(double value);
    double GetElevAngle2() const;
    void SetElevAngle2(double value);
    PosLineSideKindT GetLocation() const;
    void SetLocation(PosLineSideKindT kind);

private:
    static constexpr const char* c_szKEY_AUX_POINT1 = "_Aux_Point1";
    static constexpr const char* c_szKEY_AUX_POINT2 = "_Aux_Point2";
    static constexpr const char* c_szKEY_HORIZ_DIST1 = "_HorizDist1";
    static constexpr const char* c_szKEY_DIST_KIND1 = "_DistKind1";
    static constexpr const char* c_szKEY_SLOPE_DIST1 = "_SlopeDist1";
    static constexpr const char* c_szKEY_ELEV_ANGLE1 = "_ElevAngle1";
    static constexpr const char* c_szKEY_HORIZ_DIST2 = "_HorizDist2";
    static constexpr const char* c_szKEY_DIST_KIND2 = "_DistKind2";
    static constexpr const char* c_szKEY_SLOPE_DIST2 = "_SlopeDist2";
    static constexpr const char* c_szKEY_ELEV_ANGLE2 = "_ElevAngle2";
    static constexpr const char* c_szKEY_LOCATION = "_Location";
};

}  // namespace ODM
