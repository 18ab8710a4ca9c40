#pragma once
// The tabbed dialog of the roads measuring screen: F5 and F6 step back and
// forth through the pages (round), the road model knows the shown page, the
// plot is computed before the plot page is shown, the plot page gets the
// pan and zoom keys, and the digits 0583 typed in a row write the selected
// layer to the layer dump file.
//
// Decisions:
// - A '0' starts a new sequence; the buffer is emptied after every fourth
//   key, matched or not.
// - Keys go on to the toolkit after this dialog has looked at them, except
//   the pan and zoom keys it gives the Plot page (cursor keys pan, '.'
//   zooms out, +/- in): those are taken, so that the cursor keys pan the
//   plot instead of also turning the page.
#include "uikit/GUI_TabbedDialog.h"

#include <string>

namespace WYM {

class TabbedDialogC : public GUI::TabbedDialogC {
public:
    static constexpr long DIALOG_ID = 18;
    static constexpr long PLOT_PAGE = 48;

    TabbedDialogC();

    void OnInitDialog() override;
    void OnF5Pressed() override;
    void OnF6Pressed() override;
    bool OnPreSelectTab(unsigned char newIndex, unsigned char oldIndex) override;
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;
    bool OnKeyPress(char16_t key, bool pressed) override;

private:
    void SetPageKeys();

    std::u16string m_keys; // at most four
};

} // namespace WYM
