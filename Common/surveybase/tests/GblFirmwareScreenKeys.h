#pragma once
// Key scripts on the running firmware's screens: a line of a page typed into
// and confirmed, and the newest message box of a number in the message log.
// Put over any firmware fixture that has loggedTexts().
#include "StatusScreenProbe.h"

#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GBL::TEST {

template <class Fixture>
class FirmwareScreenKeys : public Fixture, protected ScreenTest::Keys {
protected:
    // Types `text` into a line of a page and confirms it.
    static void Enter(GUI::StandardDialogC* page, GUI::ComboLineCtrlC* line, const char* text)
    {
        ASSERT_TRUE(page->SetFocusCtrl(line)) << screenDump();
        Type(text);
        Press({GUI::KEY_ENTER});
    }
    // The newest message box of that number in the message log; empty when none.
    static std::string NewestMessage(unsigned long number)
    {
        const std::string start = "Message " + std::to_string(number) + ":";
        const std::vector<std::string> texts = Fixture::loggedTexts();
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            if (text->rfind(start, 0) == 0) {
                return *text;
            }
        }
        return {};
    }
};

} // namespace GBL::TEST
