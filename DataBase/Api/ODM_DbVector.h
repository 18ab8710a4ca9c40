#pragma once
// A vector between two technical points of a job: an id of at most 16
// characters, its base and end points, a horizontal distance with the mode
// it was obtained by (mode 0: none), a bearing, a slope by the kind that
// names its value (percentage, H or V), the height difference, the slope
// angle and a time stamp. The record keeps what the caller gives and
// computes nothing from the points.
//
// Every setter marks a stored vector modified before it stores the value;
// so does an assignment, which also refuses a point of another job than
// the target's (20015), as the point setters do.
#include "Api/ODM_DbKind.h"
#include "Api/ODM_DbRecordT.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbVectorRef.h"

#include <cstdint>

namespace ODM {

class DbVectorC : public DbRecordT<DbVectorKindT> {
public:
    // Their meaning belongs to the applications; mode 0 means that the
    // vector has no horizontal distance.
    using HorizDistModeT = VectorC::HorizDistModeT;
    using SlopeDefinitionKindT = VectorC::SlopeDefinitionKindT;
    // By unique id, by vector id.
    enum SortCriterionEnumT : std::int32_t { SC_UniqueId = 0, SC_VectorId = 1 };

    // Kept, copied and compared without meaning; a stored vector keeps the
    // low 8 bits of the kind.
    struct BearingC {
        std::int32_t kind = 0;
        double value = 0.0;
        bool flag = false;
        float secondValue = 0.0f;
    };

    using DbRecordT::DbRecordT;
    DbVectorC() = default;
    // More than 16 characters raise 20027, and no vector is made.
    explicit DbVectorC(const char16_t* vectorId);
    DbVectorC(const DbVectorC& other) = default;
    DbVectorC& operator=(const DbVectorC& other) = default;
    ~DbVectorC() override = default;

    // A new vector of the job, with the defaults or as a copy of `source`
    // (a point of another job left out): 30018 when the job is not open
    // for writing, 20047 without an active transaction of the calling
    // task. The vector owns the handle.
    static DbVectorC* CreateVector(DbDatabaseC* database);
    static DbVectorC* CreateVector(DbDatabaseC* database, DbVectorC* source);

    const char16_t* GetVectorId() const;
    // More than 16 characters raise 20027 and change nothing.
    void SetVectorId(const char16_t* vectorId);
    bool HasBasePoint() const;
    DbTechnicalPointRefC GetBasePoint() const;
    // 20015, nothing changed, for a point of another job.
    void SetBasePoint(const DbTechnicalPointRefC& point);
    bool HasEndPoint() const;
    DbTechnicalPointRefC GetEndPoint() const;
    void SetEndPoint(const DbTechnicalPointRefC& point);
    bool HasHorizDistance() const;
    HorizDistModeT GetHorizDistMode() const;
    void SetHorizDistMode(HorizDistModeT mode);
    double GetHorizDistance() const;
    void SetHorizDistance(double distance);
    BearingC GetBearing() const;
    void SetBearing(const BearingC& bearing);
    SlopeDefinitionKindT GetSlopeDefKind() const;
    void SetSlopeDefKind(SlopeDefinitionKindT kind);
    float GetPercentage() const;
    void SetPercentage(float percentage);
    float GetH() const;
    void SetH(float h);
    float GetV() const;
    void SetV(float v);
    double GetHeightDiff() const;
    void SetHeightDiff(double heightDiff);
    double GetSlopeAngle() const;
    void SetSlopeAngle(double slopeAngle);
    double GetTimeStamp() const;
    void SetTimeStamp(double timeStamp);

    // Modes, kinds, ids, bearing kinds and flags exactly; with
    // `compareReferences` both points; the numbers within a relative
    // tolerance of one step of their type (2^-52 for doubles, 2^-23 for
    // floats) scaled to the larger magnitude.
    [[nodiscard]] bool IsEqual(const DbVectorC& other, bool compareReferences) const;
};

}  // namespace ODM
