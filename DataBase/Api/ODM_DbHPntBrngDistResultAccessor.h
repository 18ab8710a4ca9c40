#pragma once
// The typed view of the result block of a hidden point found by a bearing and a distance from an auxiliary point:
// the keys of the method (written by InitDefaults) beside the height keys
// of every hidden point.
#include "Api/ODM_DbHPntDbResultAccessor.h"

namespace ODM {

class DbHPntBrngDistResultAccessorC : public DbHPntDbResultAccessorC {
public:
    explicit DbHPntBrngDistResultAccessorC(DbGenericResultC* block = nullptr) : DbHPntDbResultAccessorC(block) {}
    DbHPntBrngDistResultAccessorC(const DbHPntBrngDistResultAccessorC& other) = default;
    DbHPntBrngDistResultAccessorC& operator=(const DbHPntBrngDistResultAccessorC& other) = default;
    ~DbHPntBrngDistResultAccessorC() override = default;

    // The method's keys only: null points, kinds 0, lengths and angles 0.0.
    void InitDefaults() override;

    DbTechnicalPointRefC GetAuxPoint() const;
    void SetAuxPoint(const DbTechnicalPointRefC& point);
    double GetBearing() const;
    void SetBearing(double value);
    double GetHorizDist() const;
    void SetHorizDist(double value);
    BearingKindT GetBearingKind() const;
    void SetBearingKind(BearingKindT kind);
    DbTechnicalPointRefC GetBrngPoint() const;
    void SetBrngPoint(const DbTechnicalPointRefC& point);
    DistKindT GetHorizDistKind() const;
    void SetHorizDistKind(DistKindT kind);
    double GetSlopeDist() const;
    void SetSlopeDist(double value);
    double GetElevAngle() const;
    void SetElevAngle(double value);

private:
    static constexpr const char* c_szKEY_AUX_POINT = "_Aux_Point";
    static constexpr const char* c_szKEY_BEARING = "_Bearing";
    static constexpr const char* c_szKEY_HORIZ_DIST = "_HorizDist";
    static constexpr const char* c_szKEY_BRG_KIND = "_BrngKind";
    static constexpr const char* c_szKEY_BRG_POINT = "_BrngPoint";
    static constexpr const char* c_szKEY_DIST_KIND = "_DistKind";
    static constexpr const char* c_szKEY_SLOPE_DIST = "_SlopeDist";
    static constexpr const char* c_szKEY_ELEV_ANGLE = "_ElevAngle";
};

}  // namespace ODM
