#pragma once
// The typed view of the result block of a hidden point found by two bearings from two auxiliary points:
// the keys of the method (written by InitDefaults) beside the height keys
// of every hidden point.
#include "Api/ODM_DbHPntDbResultAccessor.h"

namespace ODM {

class DbHPntDblBrngResultAccessorC : public DbHPntDbResultAccessorC {
public:
    explicit DbHPntDblBrngResultAccessorC(DbGenericResultC* block = nullptr) : DbHPntDbResultAccessorC(block) {}
    DbHPntDblBrngResultAccessorC(const DbHPntDblBrngResultAccessorC& other) = default;
    DbHPntDblBrngResultAccessorC& operator=(const DbHPntDblBrngResultAccessorC& other) = default;
    ~DbHPntDblBrngResultAccessorC() override = default;

    // The method's keys only: null points, kinds 0, lengths and angles 0.0.
    void InitDefaults() override;

    DbTechnicalPointRefC GetAuxPoint1() const;
    void SetAuxPoint1(const DbTechnicalPointRefC& point);
    DbTechnicalPointRefC GetAuxPoint2() const;
    void SetAuxPoint2(const DbTechnicalPointRefC& point);
    BearingKindT GetBearingKind1() const;
    void SetBearingKind1(BearingKindT kind);
    DbTechnicalPointRefC GetBrngPoint1() const;
    void SetBrngPoint1(const DbTechnicalPointRefC& point);
    double GetBearing1() const;
    void SetBearing1(double value);
    BearingKindT GetBearingKind2() const;
    void SetBearingKind2(BearingKindT kind);
    DbTechnicalPointRefC GetBrngPoint2() const;
    void SetBrngPoint2(const DbTechnicalPointRefC& point);
    double GetBearing2() const;
    void SetBearing2(double value);

private:
    static constexpr const char* c_szKEY_AUX_POINT1 = "_Aux_Point1";
    static constexpr const char* c_szKEY_AUX_POINT2 = "_Aux_Point2";
    static constexpr const char* c_szKEY_BRG_KIND1 = "_BrngKind1";
    static constexpr const char* c_szKEY_BRG_POINT1 = "_BrngPoint1";
    static constexpr const char* c_szKEY_BEARING1 = "_Bearing1";
    static constexpr const char* c_szKEY_BRG_KIND2 = "_BrngKind2";
    static constexpr const char* c_szKEY_BRG_POINT2 = "_BrngPoint2";
    static constexpr const char* c_szKEY_BEARING2 = "_Bearing2";
};

}  // namespace ODM
