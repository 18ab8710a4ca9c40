#pragma once
// The inverse's job records. "CogoInverseApplSettings", the generic result
// of the run's application record ("COGO", type 10021): the task.
// "CogoInversePointResult", the generic result of a point result whose
// technical point is the to point (role "PointTo"): the from point and
// what was computed. A key of a value not computed is not written, and its
// absence carries meaning: a record with "_HorizDist" has a position
// solution, with "_DiffHeight" a height solution; "_HorizDist" without
// "_Bearing" marks two points at the same place. Getters answer 0, an
// empty text or a null reference for an absent key. Setters on an accessor
// that is attached to nothing throw the job database's error 20003.
#include "Api/ODM_DbGenericResultAccessor.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVariant.h"
#include "utilkit/String.h"

#include <string>

namespace COG {

class DbCogoInverseApplSettingsAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_PLANIFICATION_MODE = "_PlanificatMode";
    static constexpr const char* c_szKEY_HEIGHT_REDUCTION = "_HeightRed";
    static constexpr const char* c_szKEY_TASK = "_Task";

    explicit DbCogoInverseApplSettingsAccessorC(ODM::DbGenericResultC* block = nullptr);

    // "CogoInverseApplSettings".
    const char* GetAccessorName() const override;
    void InitDefaults() override;

    void SetPlanificationMode(const char* mode);
    // Valid until the next call.
    const char* GetPlanificationMode();
    void SetHeightReduction(double value);
    double GetHeightReduction() const;
    void SetTask(const char16_t* task);
    StringC GetTask() const;

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);

    std::string m_mode; // the text GetPlanificationMode answered
};

class DbCogoInversePointResultAccessorC : public ODM::DbGenericResultAccessorC {
public:
    static constexpr const char* c_szKEY_POINT1 = "_Point1";
    static constexpr const char* c_szKEY_BEARING = "_Bearing";
    static constexpr const char* c_szKEY_QUADRANT = "_Quadrant";
    static constexpr const char* c_szKEY_HORIZ_DIST = "_HorizDist";
    static constexpr const char* c_szKEY_DIFF_EASTING = "_DiffEasting";
    static constexpr const char* c_szKEY_DIFF_NORTHING = "_DiffNorthing";
    static constexpr const char* c_szKEY_DIFF_HEIGHT = "_DiffHeight";
    static constexpr const char* c_szKEY_SLOPE_DIST = "_SlopeDist";
    static constexpr const char* c_szKEY_GRADE = "_Grade";
    static constexpr const char* c_szKEY_CREATION_TIME = "_CreationTime";

    explicit DbCogoInversePointResultAccessorC(ODM::DbGenericResultC* block = nullptr);

    // "CogoInversePointResult", the name the record is attached under.
    const char* GetAccessorName() const override;
    static const char* GetResultType();
    void InitDefaults() override;

    void SetPoint1(const ODM::DbTechnicalPointRefC& point);
    ODM::DbTechnicalPointRefC GetPoint1() const;
    void SetBearing(double value);
    double GetBearing() const;
    void SetQuadrant(const char16_t* quadrant);
    StringC GetQuadrant() const;
    void SetHorizDist(double value);
    double GetHorizDist() const;
    void SetDiffEasting(double value);
    double GetDiffEasting() const;
    void SetDiffNorthing(double value);
    double GetDiffNorthing() const;
    void SetDiffHeight(double value);
    double GetDiffHeight() const;
    void SetSlopeDist(double value);
    double GetSlopeDist() const;
    void SetGrade(double value);
    double GetGrade() const;
    void SetCreationTime(double value);
    double GetCreationTime() const;

    bool SolutionHasHeight() const;
    bool SolutionHasPosition() const;
    bool SolutionHasSamePoints() const;

private:
    void put(const char* setter, const char* key, const ODM::DbVariantC& value);
};

} // namespace COG
