#pragma once
// The set-out model: the blackboard between a set-out method and the
// measuring screens. Every value is addressed by its id (WYM_SetoutValueIds.h)
// and lives in one of up to 20 value tables (WYM_SetoutData.h), which the
// family's model class adds in its constructor.
//
// - A getter asks the tables in slot order; the first that holds the id
//   answers; none gives the type's default. A setter or InitValue of an id
//   no table holds is ignored. Setting values notifies nobody: whoever
//   changes values notifies the subject.
// - The family models write their own records (StorePointResult,
//   StoreApplSettings).
// - Guidance: the guide angle is brought into [0, 2 pi); the orientation by
//   the direction of travel measures the time since the last orientation
//   on the system's clock and turns only after a time has passed; the sun
//   azimuth is a bearing already and is taken as such.
// - The tolerance check tests valid values against their limits; a value
//   that is missing is named as missing ("-----"), so the user is asked
//   before such a point is stored.
// - Stores: a store in a transaction of its caller's writes its values into
//   it and neither checkpoints nor commits (its caller's commit writes them
//   with the caller's work); otherwise it checkpoints and commits its own.
//   The cut/fill text is written only when cut/fill was computed: above 0
//   "Cut", else "Fill".
// - Not copyable: it owns its tables and its subject.
#include "WYM_RoadValues.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbPointResultRef.h"
#include "GMP_Line.h"
#include "GMP_Triangle.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <functional>
#include <memory>

namespace ABL {
class MeasResultsC;
}

namespace WYM {

class DbHeaderAccessorC;
class DbPointsAccessorC;
class SetoutDataI;

// The event of the set-out model's subject after a calculation.
// The events of the set-out model's subject: the values after a
// calculation; the defined chainage taken from the design point.
enum SetoutModelEventT : unsigned short { EV_SETOUT_VALUES_CHANGED = 5001, EV_DEF_CHAINAGE_FROM_COORDS = 5006 };

// The one rule of the stored cut/fill texts: "Cut" when the measured point
// lies above the design (height to be taken off), "Fill" otherwise, also on
// the design exactly.
inline bool IsCut(double measuredAboveDesign) { return measuredAboveDesign > 0.0; }

class SetoutModelC : public GUI::ModelC {
public:
    static constexpr int TABLE_SLOTS = 20;
    // Design height sources.
    enum DesignHeightTypeT : long { DH_Design = 0, DH_Entered = 1, DH_Dtm = 2 };

    SetoutModelC();
    ~SetoutModelC() override;
    SetoutModelC(const SetoutModelC&) = delete;
    SetoutModelC& operator=(const SetoutModelC&) = delete;

    [[nodiscard]] virtual bool StorePointResult(const ODM::DbPointResultRefC& point) = 0;
    [[nodiscard]] virtual bool StoreApplSettings() = 0;
    // The measured point of `results` and this set-out's results on its
    // point result (StorePointResult) as one unit of the measurement job:
    // both or nothing, averaged once committed (StoreWithRecords).
    [[nodiscard]] bool StoreMeasuredPoint(ABL::MeasResultsC& results);

    DoubleC GetDouble(long id) const;
    GradeC GetGrade(long id) const;
    ShortC GetShort(long id) const;
    StrC GetStr(long id) const;
    ChainageC GetChainage(long id) const;
    Pt3DC GetPt3D(long id) const;
    GMP::LineC GetLine(long id) const;
    GMP::TriangleC GetTriangle(long id) const;
    void SetDouble(long id, const DoubleC& value);
    void SetGrade(long id, const GradeC& value);
    void SetShort(long id, const ShortC& value);
    void SetStr(long id, const StrC& value);
    void SetChainage(long id, const ChainageC& value);
    void SetPt3D(long id, const Pt3DC& value);
    void SetLine(long id, const GMP::LineC& value);
    void SetTriangle(long id, const GMP::TriangleC& value);
    void InitValue(long id);
    // 0 resets every table, another number the first table of that type.
    void InitSetoutData(long dataType);

    // The distance and direction to the design point relative to the
    // orientation the road configuration chooses.
    void CalcGuidanceValues();
    // Fills one text per failed test of the road configuration's quality
    // check; false without a road configuration or for an unknown setting.
    virtual bool CheckTolerance(StringC& first, StringC& second, StringC& third) const;
    // Asks the user when the check failed; true when the point is not to be stored.
    bool IsOutOfTolerance() const;

    OBS::SubjectC* GetSubject() { return &m_subject; }
    const ODM::DbApplicationRefC& GetDbApplication() const { return m_application; }
    void SetDbApplication(const ODM::DbApplicationRefC& application) { m_application = application; }
    long GetDesignHeightType() const { return m_designHeightType; }
    void SetDesignHeightType(long type) { m_designHeightType = type; }
    bool Get2ndDtmActive() const { return m_secondDtmActive; }
    void Set2ndDtmActive(bool active) { m_secondDtmActive = active; }

protected:
    // The header names every set-out run stores (job names, project name,
    // the kind text of SetSetoutTypeText).
    void StoreCommonApplSettings(DbHeaderAccessorC& header) const;
    // The values every stored set-out point carries.
    void StoreCommonPointResult(DbPointsAccessorC& points) const;
    // The second DTM's values into the point result's block.
    bool Store2ndDtmPointResult(const ODM::DbPointResultRefC& point) const;
    // Runs a store's writes in its transaction (see Stores above): body's
    // false ends it without writing; a job-database error is shown and
    // answers false.
    [[nodiscard]] bool StoreInTransaction(const std::function<bool()>& body) const;
    virtual void SetSetoutTypeText(DbHeaderAccessorC&) const {}

    // Takes the table into the first free slot; with all 20 used it is
    // deleted (not added).
    void AddSetoutData(SetoutDataI* table);

private:
    template <class Value, class Call>
    Value ask(Call call) const;

    ODM::DbApplicationRefC m_application;
    long m_designHeightType = DH_Design;
    bool m_secondDtmActive = false;
    OBS::SubjectC m_subject;
    std::array<std::unique_ptr<SetoutDataI>, TABLE_SLOTS> m_tables;
};

} // namespace WYM
