/*
 * Shows one device's databases of a sub kind in a table and passes ENTER on a row to the derived
 * class through OnRowAccepted. The table's events arrive through an observer attached in the
 * constructor, and GetInitialName supplies the row selected at opening.
 */
#include "WYM_JobListDialog.h"

#include "WYM_RoadFunctions.h"

#include "appframe/ABL_DatabaseListIterator.h"

namespace WYM {

namespace {

// The list's event for ENTER on a row.
constexpr unsigned short EVENT_ROW_ACCEPTED = 2;

} // namespace

JobListDialogC::JobListDialogC(eDevicesT device, long subKind)
    : m_observer(&JobListDialogC::OnListEvent, this), m_device(device)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    auto* list = new ABL::DatabaseDynListC(device, 0, subKind);
    (void)AddTable(list); // the page's only table
    m_observer.Attach(list->GetSubject());
}

// Detached before the base classes are torn down, so that no list event reaches a half-destroyed
// page.
JobListDialogC::~JobListDialogC() { m_observer.Detach(); }

ABL::DatabaseDynListC* JobListDialogC::GetList() const { return dynamic_cast<ABL::DatabaseDynListC*>(GetTable()); }

// Null when there is no list or its iterator is of another type; callers must test it.
ABL::DatabaseListIteratorC* JobListDialogC::GetJobs() const
{
    ABL::DatabaseDynListC* list = GetList();
    return list != nullptr ? dynamic_cast<ABL::DatabaseListIteratorC*>(list->GetIterator()) : nullptr;
}

void JobListDialogC::ReadAgain(const StringC& name)
{
    if (ABL::DatabaseListIteratorC* jobs = GetJobs()) {
        // The iterator is read again before the list redraws from it.
        jobs->Refresh();
    }
    if (ABL::DatabaseDynListC* list = GetList()) {
        list->Refresh(false);
        if (!list->SetSelectedStr(name, false)) {
            (void)list->SetSelectedId(0); // the first, or none in an empty list
        }
    }
}

void JobListDialogC::OnInitDialog()
{
    StringC name;
    if (GetList() != nullptr && GetInitialName(name)) {
        (void)GetList()->SetSelectedStr(name, false);
    }
}

void JobListDialogC::OnDialogActivated() { SetCaptionTok(ROADS_CAPTION_TOKEN); }

void JobListDialogC::OnListEvent(unsigned short event, unsigned long)
{
    if (event == EVENT_ROW_ACCEPTED) {
        OnRowAccepted();
    }
}

} // namespace WYM
