#pragma once
// The display mask page of a measuring screen's tabbed dialog: pages with
// ids 1 (the measuring page), 2 (the page of the settings' display mask,
// only when the mask is one of the framework's masks 0 to 3) and 3 (the
// map). A changed display mask replaces the display page in place; the page
// shown stays shown, or its neighbour when it was the display page.
#include "uikit/GUI_TabbedDialog.h"
#include "utilkit/String.h"

namespace ABL {
class SurveyModelC;
}

namespace STO {

class DisplayMaskPageC {
public:
    static constexpr long PAGE_MAIN = 1;
    static constexpr long PAGE_DISPLAY = 2;
    static constexpr long PAGE_MAP = 3;
    // The display page's tab: the mask's name.
    static constexpr unsigned short TOK_DISPLAY_TAB = GUI::TabbedDialogC::TAB_OWN_TITLE;

    // The page of the framework's mask named `mask` for `survey`, in the
    // text application given; null when it is none of masks 0 to 3.
    [[nodiscard]] static GUI::BaseDialogC* Create(const StringC& mask, ABL::SurveyModelC* survey,
                                                  unsigned short textApplicationId);
    // Lays the pages behind the main page of `dialog` again: `display` (the
    // new display page, or null for none) in place of the old one, then the
    // map under its tab `mapTab`; the page shown stays shown. Returns
    // whether the map is still a page of the dialog (false: it had none).
    static bool Replace(GUI::TabbedDialogC& dialog, GUI::BaseDialogC* display, unsigned short mapTab);
};

} // namespace STO
