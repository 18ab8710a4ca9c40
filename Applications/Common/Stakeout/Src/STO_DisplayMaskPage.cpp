#include "STO_DisplayMaskPage.h"

#include "appframe/ABL_DisplayMask.h"
#include "uikit/GUI_TabbedDialog.h"

namespace STO {

GUI::BaseDialogC* DisplayMaskPageC::Create(const StringC& mask, ABL::SurveyModelC* survey,
                                           unsigned short textApplicationId)
{
    for (long index = 0; index < ABL::DisplayMaskDialogC::MASK_COUNT; ++index) {
        StringC name;
        if (ABL::DisplayMaskDialogC::GetMaskName(index, 0, name) && name == mask) {
            auto* page = new ABL::DisplayMaskDialogC(index, 0, survey);
            page->SetTxtApplicationId(textApplicationId);
            return page;
        }
    }
    return nullptr;
}

bool DisplayMaskPageC::Replace(GUI::TabbedDialogC& dialog, GUI::BaseDialogC* display, unsigned short mapTab)
{
    const int shown = dialog.GetActivePage();
    const int before = dialog.GetPageCount();
    int index = -1;
    const bool hadMap = dialog.GetDialogForId(PAGE_MAP, index) != nullptr;
    if (display == nullptr && dialog.GetDialogForId(PAGE_DISPLAY, index) == nullptr) {
        return hadMap; // no display page before or after
    }
    // The new display page (if any) in place of the old one, then the map.
    GUI::BaseDialogC* map = dialog.GetDialogForId(PAGE_MAP, index) != nullptr ? dialog.RemovePage(index) : nullptr;
    if (dialog.GetDialogForId(PAGE_DISPLAY, index) != nullptr) {
        (void)dialog.DestroyPage(index); // found just now
    }
    if (display != nullptr) {
        display->SetId(PAGE_DISPLAY);
        if (!dialog.AddPage(display, TOK_DISPLAY_TAB)) {
            delete display;
        }
    }
    const bool mapAdded = map != nullptr && dialog.AddPage(map, mapTab); // taken back: its id is free again
    const int after = dialog.GetPageCount();
    int select = shown;
    if (shown == 0) {
        select = 0;
    } else if (before == 3 && after != 3) {
        select = shown - 1;
    } else if (before < 3 && after != before) {
        select = shown + 1;
    }
    if (select != dialog.GetActivePage()) {
        (void)dialog.SelectPage(select); // one of the pages there are
    }
    return mapAdded;
}

} // namespace STO
