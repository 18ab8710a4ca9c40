#pragma once
// The model of the new-point screen: the job the point goes into, the
// position proposed for it, and after the store the point and its id's
// abstract point.
//
// Decisions of this stand-in:
// - The screen proposes the position (SetPosForNew; none: a local grid
//   point to be typed in) and the id of the abstract point the model holds
//   (none: an empty id).
// - After a store the model holds the new technical point and the abstract
//   point of its id (the job's own, or the one made for it).
// - The screens of this system show no hourglass, so the no-hourglass flag
//   is kept and changes nothing.
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "uikit/GUI_Model.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class DMPointNewModelC : public GUI::ModelC {
public:
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetAbstractPoint(const ODM::DbAbstractPointRefC& abstractPoint) { m_abstractPoint = abstractPoint; }
    [[nodiscard]] const ODM::DbAbstractPointRefC& GetAbstractPoint() const { return m_abstractPoint; }
    void SetTechnicalPointRef(const ODM::DbTechnicalPointRefC& point) { m_point = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetTechnicalPointRef() const { return m_point; }
    void SetPosForNew(const SDI::PositionC& position) { m_position = position; }
    [[nodiscard]] const SDI::PositionC& GetPosForNew() const { return m_position; }
    void SetNoHourGlasOnReturn(bool noHourGlass) { m_noHourGlass = noHourGlass; }
    [[nodiscard]] bool GetNoHourGlasOnReturn() const { return m_noHourGlass; }

private:
    ODM::DbDatabaseC* m_database = nullptr;
    ODM::DbAbstractPointRefC m_abstractPoint;
    ODM::DbTechnicalPointRefC m_point;
    SDI::PositionC m_position;
    bool m_noHourGlass = false;
};

} // namespace ABL
