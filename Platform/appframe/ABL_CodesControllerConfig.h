#pragma once
// The codes of a point a screen stores, with the code page that edits them:
// CreateCodesPage makes the page (BaseStdCodeControllerC: one dialog, the
// code page of ABL_CodePageDialog.h) over this object's codes, for the
// caller to add as a tab; the caller checks them before its transaction
// (CheckAndStore, CheckMissmatch) and writes them in it (Store).
//
// Decisions of this stand-in:
// - The point the page is made for is not read: a new point starts with no
//   code, and the code page offers the job's codes as the survey's does.
//   The page lives as long as the tabbed controller that owns it; this
//   object outlives no use of it (the caller holds both).
// - CheckAndStore takes the page's attribute values and checks them (the
//   first refused one told in its box, the focus on its line); true
//   without a page. CheckMissmatch tells a code that does not fit the point
//   (CodesStoreC::CheckForMismatch); the point id is the caller's.
// - Store writes the codes for the technical point's abstract point in the
//   caller's transaction (CodesStoreC::Store); false on a job-database
//   error (told), and the caller aborts. Beside the point it takes the job
//   the caller writes to and the time stamp of the code's last edit (the
//   caller's store time), which the point alone does not give before it is
//   written.
// - IsChangedByUser: whether a code was chosen or a value confirmed on the
//   page since it was made; a caller checks the page's values
//   (CheckAndStore) only then.
#include "appframe/ABL_CodePageDialog.h"
#include "appframe/ABL_CodesStore.h"
#include "uikit/GUI_AppBase.h"

#include "Api/ODM_DbTechnicalPointRef.h"

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class BaseStdCodeControllerC : public GUI::ControllerC {
public:
    static constexpr long DLG_CODES = 1;

    explicit BaseStdCodeControllerC(CodesStoreC* codes);
    void OnInitController() override;
    [[nodiscard]] CodePageDialogC* GetCodePage() const { return m_page; }

private:
    CodePageDialogC* m_page;
};

class CodesControllerConfigC {
public:
    [[nodiscard]] GUI::ControllerC* CreateCodesPage(const ODM::DbTechnicalPointRefC& point);
    // Deletes the page made last when the caller could not place it.
    void DropPage();
    // Whether the user changed the codes on the page made last.
    [[nodiscard]] bool IsChangedByUser() const { return m_page != nullptr && m_page->GetCodePage()->IsChangedByUser(); }
    [[nodiscard]] bool CheckAndStore();
    [[nodiscard]] bool CheckMissmatch(const StringC& pointId) const;
    [[nodiscard]] bool Store(ODM::DbDatabaseC* database, const ODM::DbTechnicalPointRefC& point, double timeStamp);
    [[nodiscard]] CodesStoreC& GetCodes() { return m_codes; }
    [[nodiscard]] BaseStdCodeControllerC* GetPage() const { return m_page; }

private:
    CodesStoreC m_codes;
    BaseStdCodeControllerC* m_page = nullptr;
};

} // namespace ABL
