/*
 * The page edits m_codes through a pointer, so what the user chooses there is what CheckMissmatch
 * and Store work on, without a copy in between.
 */
#include "appframe/ABL_CodesControllerConfig.h"

#include "Api/ODM_DbTechnicalPoint.h"

namespace ABL {

BaseStdCodeControllerC::BaseStdCodeControllerC(CodesStoreC* codes) : m_page(new CodePageDialogC(codes))
{
    (void)AddDialog(DLG_CODES, m_page); // the controller's only dialog
}

void BaseStdCodeControllerC::OnInitController()
{
    (void)SetActiveDialog(DLG_CODES); // added above
    GUI::ControllerC::OnInitController();
}

GUI::ControllerC* CodesControllerConfigC::CreateCodesPage(const ODM::DbTechnicalPointRefC&)
{
    // Cleared before the page is built, because the page's constructor preselects the code it
    // finds here.
    m_codes.SetCode(ODM::DbCodeDescriptorRefC());
    m_page = new BaseStdCodeControllerC(&m_codes);
    return m_page;
}

void CodesControllerConfigC::DropPage()
{
    delete m_page;
    // With null here, IsChangedByUser answers false and CheckAndStore true instead of reaching the
    // deleted page.
    m_page = nullptr;
}

bool CodesControllerConfigC::CheckAndStore()
{
    return m_page == nullptr || m_page->GetCodePage()->CheckAndStoreNewAttributes();
}

bool CodesControllerConfigC::CheckMissmatch(const StringC&) const { return m_codes.CheckForMismatch(); }

bool CodesControllerConfigC::Store(ODM::DbDatabaseC* database, const ODM::DbTechnicalPointRefC& point,
                                   double timeStamp)
{
    return m_codes.Store(database, point->GetAbstractPoint(), timeStamp);
}

} // namespace ABL
