#pragma once
// What the point editor and the new-point screen share: a tabbed screen
// whose first page shows a point's id and coordinates (ABL_DMPointPage.h),
// and the store key F1.
//
// Decisions of this stand-in:
// - The coordinates page is the screen's first tab (child controller 1);
//   a deriving screen may add pages of its own after it (AddDialogPage).
// - STORE (F1) first ends the edit of the focused line (a value the line
//   refuses keeps the screen open, the line saying why). Then an empty line
//   is answered with framework message 66 naming the line, and the line
//   takes the focus; then the screen checks the point id (CheckPointId);
//   then it stores (Store). A refusal anywhere stores nothing, leaves the
//   screen open and has told the user why. After a store the screen closes
//   with EC_KEY_CONT; the close is not forced, so a deriving screen's
//   ConfirmClose may still keep it open.
#include "appframe/ABL_DMPointPage.h"

#include "uikit/GUI_TabbedDialog.h"

namespace ABL {

class DMPointScreenC : public GUI::TabbedControllerC {
public:
    static constexpr long PAGE_COORDINATES = 1;

    [[nodiscard]] DMPointPageC* GetPointPage() const { return m_page; }

    void OnF1Pressed() override;

protected:
    explicit DMPointScreenC(unsigned short titleToken);

    // Adds a tab showing `page` (the tab owns it), its text token of
    // `tabTxtApp` (AddPage's); false, and the page deleted, when the tab
    // cannot be added (a page another screen holds stays that screen's, the
    // tab empty).
    bool AddDialogPage(GUI::BaseDialogC* page, unsigned short tabToken, long tabTxtApp = OWN_TEXTS);

    // Whether `id` may be stored; false has told the user why.
    [[nodiscard]] virtual bool CheckPointId(const StringC& id) = 0;
    // Stores the page's point; false when nothing was stored (the user has
    // been told why).
    [[nodiscard]] virtual bool Store() = 0;

private:
    DMPointPageC* m_page;
};

} // namespace ABL
