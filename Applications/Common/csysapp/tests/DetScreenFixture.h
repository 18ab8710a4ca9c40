#pragma once
// What the determination's screen tests share: the configuration screens'
// fixture as the desktop runs it, the running determination, and its start
// by keys from the program menu.
#include "DET_DetCrdSysApplication.h"

#include "GblDesktopScreenFixture.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace DetTest {

class DetScreenTest : public GBL::TEST::DesktopScreenFixture {
protected:
    static DET::DetCrdSysApplicationC* App()
    {
        return dynamic_cast<DET::DetCrdSysApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    // PROG, then the digit of the determination's line.
    void StartFromProgramMenu()
    {
        Press({GUI::KEY_PROG});
        ASSERT_EQ(ScreenTest::Utf8(Screen().title), "Applications");
        const uint16_t determination = ScreenTest::MenuLineKey("Determine coordinate system");
        ASSERT_NE(determination, 0) << Screen().Dump();
        Press({determination});
        ASSERT_NE(App(), nullptr) << Screen().Dump();
    }
};

} // namespace DetTest
