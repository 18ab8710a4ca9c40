#pragma once
// What the tests of the phone pages share: the running firmware with a
// handset at the far end of the link port (LinkFirmwareFixture.h), the page
// of `ControllerT` run alone in an application, the dialog it shows, and
// shifted keys.
#include "LinkFirmwareFixture.h"

#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace GBL::TEST {

template <class ControllerT>
class PhonePageTest : public LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        LinkFirmwareTest::TearDown();
    }
    // The page on `phone`, alone in an application made the active one.
    template <class PhoneT>
    static void OpenPageOn(PhoneT* phone)
    {
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(new ControllerT(phone)));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_NE(Controller(), nullptr);
    }
    static ControllerT* Controller()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? dynamic_cast<ControllerT*>(single->GetSingleController()) : nullptr;
    }
    // The page's active dialog as `DialogT`, null when it shows another.
    template <class DialogT>
    static DialogT* Shown()
    {
        return Controller() != nullptr ? dynamic_cast<DialogT*>(Controller()->GetActiveDialog()) : nullptr;
    }
    static void ShiftKey(uint16_t key) { Press({GUI::KEY_SHIFT, key}); }
};

} // namespace GBL::TEST
