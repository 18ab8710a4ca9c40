#pragma once
// The typed view of the result block of a hidden point found by chainage and offset along the line of two auxiliary points:
// the keys of the method (written by InitDefaults) beside the height keys
// of every hidden point.
#include "Api/ODM_DbHPntDbResultAccessor.h"

namespace ODM {

class DbHPntCngeOffsetResultAccessorC : public DbHPntDbResultAccessorC {
public:
    explicit DbHPntCngeOffsetResultAccessorC(DbGenericResultC* block = nullptr) : DbHPntDbResultAccessorC(block) {}
    DbHPntCngeOffsetResultAccessorC(const DbHPntCngeOffsetResultAccessorC& other) = default;
    DbHPntCngeOffsetResultAccessorC& operator=(const DbHPntCngeOffsetResultAccessorC& other) = default;
    ~DbHPntCngeOffsetResultAccessorC() override = default;

    // The method's keys only: null points, kinds 0, lengths and angles 0.0.
    void InitDefaults() override;

    DbTechnicalPointRefC GetAuxPoint1() const;
    void SetAuxPoint1(const DbTechnicalPointRefC& point);
    DbTechnicalPointRefC GetAuxPoint2() const;
    void SetAuxPoint2(const DbTechnicalPointRefC& point);
    double GetChainage() const;
    void SetChainage(double value);
    double GetOffset() const;
    void SetOffset(double value);
    PosLineSideKindT GetLocation() const;
    void SetLocation(PosLineSideKindT kind);
    ChngFromKindT GetChainageFrom() const;
    void SetChainageFrom(ChngFromKindT kind);

private:
    static constexpr const char* c_szKEY_AUX_POINT1 = "_Aux_Point1";
    static constexpr const char* c_szKEY_AUX_POINT2 = "_Aux_Point2";
    static constexpr const char* c_szKEY_CHAINAGE = "_Chainage";
    static constexpr const char* c_szKEY_OFFSET = "_Offset";
    static constexpr const char* c_szKEY_LOCATION = "_Location";
    static constexpr const char* c_szKEY_CHAINAGE_FROM = "_ChainageFrom";
};

}  // namespace ODM
