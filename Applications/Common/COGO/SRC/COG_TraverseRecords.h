#pragma once
// The traverse's job records. The generic result of the run's application
// record ("COGO", type 10022) holds the task ("_Task" = "Traverse"); it is
// created under the type name "CogoTraversePointResult". Each stored point
// has a point result (role "PointCalculated") whose generic result, of an
// empty type name, holds the leg: the From point, the time, the direction,
// the horizontal distance, the offset and the quadrant. Getters answer 0,
// an empty text or a null reference for an absent key; a setter on an
// accessor attached to nothing throws the job database's error 20003.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"
#include "utilkit/String.h"

namespace COG {

class DbCogoTraverseApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_TASK = "_Task";

    explicit DbCogoTraverseApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr);

    // "CogoTraversePointResult".
    const char* GetAccessorName() const override;
    // Writes the task "Traverse".
    void InitDefaults() override;

    void SetTask(const char16_t* task);
    StringC GetTask() const;

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);
};

class DbCogoTraversePointResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_POINT_FROM = "_PointFrom";
    static constexpr const char* c_szKEY_CREATION_TIME = "_CreationTime";
    static constexpr const char* c_szKEY_DIRECTION = "_Direction";
    static constexpr const char* c_szKEY_HORIZ_DIST = "_HorizDist";
    static constexpr const char* c_szKEY_OFFSET = "_Offset";
    static constexpr const char* c_szKEY_POINT_CALC = "_PointCalc";
    static constexpr const char* c_szKEY_QUADRANT = "_Quadrant";

    explicit DbCogoTraversePointResultAccessorC(ODM::DbGenericResultC* block = nullptr);

    // The accessor keeps the base's empty name: the record is created with
    // an empty type name. GetResultType names what it holds.
    static const char* GetResultType();
    // A null From and calculated point and 0 for the numbers; no quadrant.
    void InitDefaults() override;

    void SetPointFrom(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPointFrom() const;
    void SetPointCalc(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPointCalc() const;
    void SetCreationTime(double value);
    double GetCreationTime() const;
    void SetDirection(double value);
    double GetDirection() const;
    void SetHorizDist(double value);
    double GetHorizDist() const;
    void SetOffset(double value);
    double GetOffset() const;
    void SetQuadrant(const char16_t* quadrant);
    StringC GetQuadrant() const;

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);
};

} // namespace COG
