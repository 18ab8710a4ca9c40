#pragma once
// The model of the point editor: the job point to edit, its job, and the
// page the editor opens on.
//
// Decisions of this stand-in:
// - The functionality mode (the screens give 1) is kept for the screens
//   that read it; the editor edits alike in every mode.
// - The edit page is the page the editor opens on: 5 its averaging page,
//   any other its coordinates page (ABL_DMPointEditController.h).
// - The averaging helper is the caller's: the model only points at it.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "uikit/GUI_Model.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class AverageHelperC;

class DMPointEditModelC : public GUI::ModelC {
public:
    static constexpr long EDIT_PAGE_AVERAGING = 5;

    void SetFunctionalityMode(long mode) { m_functionalityMode = mode; }
    [[nodiscard]] long GetFunctionalityMode() const { return m_functionalityMode; }
    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }
    void SetTechnicalPointRef(const ODM::DbTechnicalPointRefC& point) { m_point = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetTechnicalPointRef() const { return m_point; }
    void SetAverageHelper(AverageHelperC* helper) { m_averageHelper = helper; }
    [[nodiscard]] AverageHelperC* GetAverageHelper() const { return m_averageHelper; }
    void SetEditPage(long page) { m_editPage = page; }
    [[nodiscard]] long GetEditPage() const { return m_editPage; }

private:
    long m_functionalityMode = 0;
    ODM::DbDatabaseC* m_database = nullptr;
    ODM::DbTechnicalPointRefC m_point;
    AverageHelperC* m_averageHelper = nullptr;
    long m_editPage = 0;
};

} // namespace ABL
