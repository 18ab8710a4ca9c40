#pragma once
// The typed view of a hidden point's result block (an application's result
// block, as the hidden-point application writes it): the height part that
// every method shares - two height points, how the height was found, up to
// two vertical measurements, instrument and target heights. The method
// accessors (bearing and distance, backward bearing and distance, two
// distances, two bearings, chainage and offset) add their own keys.
//
// Points are stored as technical point references, kinds as their low 8
// bits, lengths and angles as doubles of their quantity; values are kept
// as given, without conversion or range checks. An absent key reads as a
// null point, 0 or 0.0.
#include "Api/ODM_DbGenericResultAccessor.h"

#include <cstdint>

namespace ODM {

// Enumerations of the hidden-point application; the accessors keep any
// value as its low 8 bits.
enum HeightKindT : std::int32_t {};
enum DistKindT : std::int32_t {};
enum BearingKindT : std::int32_t {};
enum HeightOffsetKindT : std::int32_t {};
enum PosLineSideKindT : std::int32_t {};
enum ChngFromKindT : std::int32_t {};

class DbHPntDbResultAccessorC : public DbGenericResultAccessorC {
public:
    explicit DbHPntDbResultAccessorC(DbGenericResultC* block = nullptr) : DbGenericResultAccessorC(block) {}
    DbHPntDbResultAccessorC(const DbHPntDbResultAccessorC& other) = default;
    DbHPntDbResultAccessorC& operator=(const DbHPntDbResultAccessorC& other) = default;
    ~DbHPntDbResultAccessorC() override = default;

    // "HPntBrngDistPointResult".
    const char* GetAccessorName() const override;
    // The sixteen height keys: null points, kinds 0, lengths and angles 0.0.
    void InitDefaults() override;

    DbTechnicalPointRefC GetHgtPoint1() const;
    void SetHgtPoint1(const DbTechnicalPointRefC& point);
    DbTechnicalPointRefC GetHgtPoint2() const;
    void SetHgtPoint2(const DbTechnicalPointRefC& point);
    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT kind);
    DistKindT GetVertDistKind1() const;
    void SetVertDistKind1(DistKindT kind);
    double GetDiffHeight1() const;
    void SetDiffHeight1(double value);
    double GetVertSlopeDist1() const;
    void SetVertSlopeDist1(double value);
    double GetVertElevAngle1() const;
    void SetVertElevAngle1(double value);
    DistKindT GetVertDistKind2() const;
    void SetVertDistKind2(DistKindT kind);
    double GetDiffHeight2() const;
    void SetDiffHeight2(double value);
    double GetVertSlopeDist2() const;
    void SetVertSlopeDist2(double value);
    double GetVertElevAngle2() const;
    void SetVertElevAngle2(double value);
    HeightOffsetKindT GetHeightOffsetKind() const;
    void SetHeightOffsetKind(HeightOffsetKindT kind);
    double GetInstHeight1() const;
    void SetInstHeight1(double value);
    double GetTrgtHeight1() const;
    void SetTrgtHeight1(double value);
    double GetInstHeight2() const;
    void SetInstHeight2(double value);
    double GetTrgtHeight2() const;
    void SetTrgtHeight2(double value);

protected:
    static constexpr const char* c_szACCESSOR_NAME = "HPntBrngDistPointResult";

private:
    static constexpr const char* c_szKEY_HGT_POINT1 = "_Hgt_Point1";
    static constexpr const char* c_szKEY_HGT_POINT2 = "_Hgt_Point2";
    static constexpr const char* c_szKEY_HGT_KIND = "_HeightKind";
    static constexpr const char* c_szKEY_VERT_DIST_KIND1 = "_VDistKind1";
    static constexpr const char* c_szKEY_DIFF_HEIGHT1 = "_DiffHeight1";
    static constexpr const char* c_szKEY_VERT_SLOPE_DIST1 = "_VSlopeDist1";
    static constexpr const char* c_szKEY_VERT_ELEV_ANGLE1 = "_VElevAngle1";
    static constexpr const char* c_szKEY_VERT_DIST_KIND2 = "_VDistKind2";
    static constexpr const char* c_szKEY_DIFF_HEIGHT2 = "_DiffHeight2";
    static constexpr const char* c_szKEY_VERT_SLOPE_DIST2 = "_VSlopeDist2";
    static constexpr const char* c_szKEY_VERT_ELEV_ANGLE2 = "_VElevAngle2";
    static constexpr const char* c_szKEY_HGT_OFST_KIND = "_HgtOfstKind";
    static constexpr const char* c_szKEY_INST_HGT1 = "_InstHeight1";
    static constexpr const char* c_szKEY_TRGT_HGT1 = "_TrgtHeight1";
    static constexpr const char* c_szKEY_INST_HGT2 = "_InstHeight2";
    static constexpr const char* c_szKEY_TRGT_HGT2 = "_TrgtHeight2";
};

}  // namespace ODM
