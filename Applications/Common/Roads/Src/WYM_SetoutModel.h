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
//   StoreApplSettings); the guidance values, the tolerance check and the
//   common stores join this class with the set-out engine.
// - Not copyable: it owns its tables and its subject.
#include "WYM_RoadValues.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbPointResultRef.h"
#include "GMP_Line.h"
#include "GMP_Triangle.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <memory>

namespace WYM {

class SetoutDataI;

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

    OBS::SubjectC* GetSubject() { return &m_subject; }
    const ODM::DbApplicationRefC& GetDbApplication() const { return m_application; }
    void SetDbApplication(const ODM::DbApplicationRefC& application) { m_application = application; }
    long GetDesignHeightType() const { return m_designHeightType; }
    void SetDesignHeightType(long type) { m_designHeightType = type; }
    bool Get2ndDtmActive() const { return m_secondDtmActive; }
    void Set2ndDtmActive(bool active) { m_secondDtmActive = active; }

protected:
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
