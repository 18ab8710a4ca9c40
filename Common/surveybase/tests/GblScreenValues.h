#pragma once
// Reading the lines of the shown screen: the labels in order and the value
// of a line, found by the start of its label (labels are cut at the
// colon), an empty value included; moving the focus to a line.
#include "uikit/GUI_AppBase.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/ScreenFixture.h"

#include <string>
#include <vector>

namespace GBL::TEST {

// The label of a body line ("" for a line without a colon).
inline std::string LabelOf(const std::string& line)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
        return {};
    }
    const std::size_t end = line.find_last_not_of(' ', colon - 1);
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

inline std::vector<std::string> ShownLabels()
{
    std::vector<std::string> labels;
    for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        if (!LabelOf(line).empty()) {
            labels.push_back(LabelOf(line));
        }
    }
    return labels;
}

// The value of the first line whose label starts with `label`; "(no line)"
// when none does.
inline std::string ValueOf(const std::string& label)
{
    for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        const std::string shown = LabelOf(line);
        if (!shown.empty() && shown.compare(0, label.size(), label) == 0) {
            const std::size_t value = line.find_first_not_of(' ', line.find(':') + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return "(no line)";
}

// Steps the focused choice line right until the line labelled `label`
// shows `value`; whether it does.
inline bool StepTo(const std::string& label, const std::string& value)
{
    for (int i = 0; i < 20 && ValueOf(label) != value; ++i) {
        GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_RIGHT);
        GUI::PresentationLoopC::ProcessPending();
    }
    return ValueOf(label) == value;
}

// The page shown: the active dialog of the innermost active controller of
// the active application (the shown tab of a tabbed dialog); null when
// none is shown.
inline GUI::BaseDialogC* ShownPage()
{
    GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
    GUI::ControllerC* screen = app != nullptr ? app->GetActiveController() : nullptr;
    while (screen != nullptr && screen->GetActiveController() != nullptr) {
        screen = screen->GetActiveController();
    }
    GUI::BaseDialogC* page = screen != nullptr ? screen->GetActiveDialog() : nullptr;
    GUI::BaseDialogC* tab = page != nullptr ? page->GetShownPage() : nullptr;
    return tab != nullptr ? tab : page;
}

// Moves the focus of the shown page down to line `id`; whether it got
// there.
inline bool FocusDownTo(long id)
{
    const auto focused = [id] {
        const GUI::BaseDialogC* page = ShownPage();
        return page != nullptr && page->GetFocusCtrl() != nullptr && page->GetFocusCtrl()->GetId() == id;
    };
    for (int i = 0; i < 20 && !focused(); ++i) {
        GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_DOWN);
        GUI::PresentationLoopC::ProcessPending();
    }
    return focused();
}

} // namespace GBL::TEST
