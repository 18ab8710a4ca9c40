#pragma once
// The intersection's job records. The generic result of the run's
// application record ("COGO", type 10023), created under the type name
// "CogoIntersectionPointResult", holds the task (the method's name) and
// the method key "_IntersectionMethod" (a narrow text, empty as written by
// InitDefaults). Each stored point has a point result (role
// "PointCalculated") whose generic result, of an empty type name, holds
// the points and the values the method used. Getters answer 0, an empty
// text or a null reference for an absent key; a setter on an accessor
// attached to nothing throws the job database's error 20003.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"
#include "utilkit/String.h"

#include <string>

namespace COG {

class DbCogoIntersectionApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_TASK = "_Task";
    static constexpr const char* c_szKEY_Intersection_Method = "_IntersectionMethod";

    explicit DbCogoIntersectionApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr);

    // "CogoIntersectionPointResult".
    const char* GetAccessorName() const override;
    // The method key as an empty text.
    void InitDefaults() override;

    void SetTask(const char16_t* task);
    // The task, or an empty text without the key.
    void GetTask(StringC& task) const;
    // A null text is written as an empty one.
    void SetIntersectionMethod(const char* method);
    // Valid while the accessor lives and until the next call.
    const char* GetIntersectionMethod();

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);

    std::string m_method;
};

class DbCogoIntersectionPointResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_POINT_1 = "_Point1";
    static constexpr const char* c_szKEY_POINT_2 = "_Point2";
    static constexpr const char* c_szKEY_POINT_3 = "_Point3";
    static constexpr const char* c_szKEY_POINT_4 = "_Point4";
    static constexpr const char* c_szKEY_POINT_CALC = "_PointCalc";
    static constexpr const char* c_szKEY_DIRECTION_LINE_1 = "_DirectionLine1";
    static constexpr const char* c_szKEY_DIRECTION_LINE_2 = "_DirectionLine2";
    static constexpr const char* c_szKEY_HORIZ_DIST_LINE_1 = "_HorizDistLine1";
    static constexpr const char* c_szKEY_HORIZ_DIST_LINE_2 = "_HorizDistLine2";
    static constexpr const char* c_szKEY_OFFSET_LINE_1 = "_OffsetLine1";
    static constexpr const char* c_szKEY_OFFSET_LINE_2 = "_OffsetLine2";
    static constexpr const char* c_szKEY_QUADRANT_LINE_1 = "_QuadrantLine1";
    static constexpr const char* c_szKEY_QUADRANT_LINE_2 = "_QuadrantLine2";
    static constexpr const char* c_szKEY_CREATION_TIME = "_CreationTime";

    explicit DbCogoIntersectionPointResultAccessorC(ODM::DbGenericResultC* block = nullptr);

    // The accessor keeps the base's empty name: the record is created with
    // an empty type name. GetResultType names what it holds.
    static const char* GetResultType();
    void InitDefaults() override;

    void SetPoint1(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPoint1() const;
    void SetPoint2(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPoint2() const;
    void SetPoint3(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPoint3() const;
    void SetPoint4(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPoint4() const;
    void SetPointCalc(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPointCalc() const;
    void SetDirectionLine1(double value);
    double GetDirectionLine1() const;
    void SetDirectionLine2(double value);
    double GetDirectionLine2() const;
    void SetHorizDistLine1(double value);
    double GetHorizDistLine1() const;
    void SetHorizDistLine2(double value);
    double GetHorizDistLine2() const;
    void SetOffsetLine1(double value);
    double GetOffsetLine1() const;
    void SetOffsetLine2(double value);
    double GetOffsetLine2() const;
    void SetQuadrantLine1(const char16_t* quadrant);
    StringC GetQuadrantLine1() const;
    void SetQuadrantLine2(const char16_t* quadrant);
    StringC GetQuadrantLine2() const;
    void SetCreationTime(double value);
    double GetCreationTime() const;

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);
};

} // namespace COG
