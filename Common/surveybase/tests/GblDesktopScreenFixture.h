#pragma once
// The configuration screens' fixture as the desktop runs it: message boxes
// answered without a screen and the desktop's menu keys installed, so that
// an application starts by keys from the program menu.
#include "GblConfigScreenFixture.h"

#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"

namespace GBL::TEST {

class DesktopScreenFixture : public ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
};

} // namespace GBL::TEST
