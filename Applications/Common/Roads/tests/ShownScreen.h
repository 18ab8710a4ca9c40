#pragma once
// The shown screen as the roads' key scripts read it: its title, and on the
// program menu (PROG) the key of the line that starts the roads; the edit
// screens' General tab.
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace WymTest {

inline std::string Title() { return ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title); }

// The digit key of the program menu's line naming the roads; 0 when the
// screen shows none.
inline uint16_t RoadsProgramKey() { return ScreenTest::MenuLineKey("Roads"); }

// The edit screens of a project and of a road job open on the tab the last
// edit was left on (General, then Jobs or Layers): SHIFT LEFT back to the
// General tab, the one with the "Name" line, unless it shows.
inline void ToTheGeneralTab()
{
    for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        if (line.rfind("Name", 0) == 0 && line.find(": ") != std::string::npos) {
            return;
        }
    }
    ScreenTest::Keys::Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_LEFT});
}

} // namespace WymTest
