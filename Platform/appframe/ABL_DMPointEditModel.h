#pragma once
// The model of the point editor: the job point to edit, its job, and the
// page the editor opens on.
//
// Decisions of this stand-in:
// - The functionality mode (the screens give 1) and the edit page are
//   kept for the editor; the editor's one page is the coordinates page, so
//   it opens there whatever edit page is asked for (ABL_DMPointEditController.h).
#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_Model.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class DMPointEditModelC : public GUI::ModelC {
public:
    static constexpr long EDIT_PAGE_AVERAGING = 5;

    void SetFunctionalityMode(long mode) { m_functionalityMode = mode; }
    [[nodiscard]] long GetFunctionalityMode() const { return m_functionalityMode; }
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetTechnicalPointRef(const ODM::DbTechnicalPointRefC& point) { m_point = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetTechnicalPointRef() const { return m_point; }
    void SetEditPage(long page) { m_editPage = page; }
    [[nodiscard]] long GetEditPage() const { return m_editPage; }

private:
    long m_functionalityMode = 0;
    ODM::DbDatabaseC* m_database = nullptr;
    ODM::DbTechnicalPointRefC m_point;
    long m_editPage = 0;
};

} // namespace ABL
