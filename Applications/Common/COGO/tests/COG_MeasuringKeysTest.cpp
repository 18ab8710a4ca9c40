// The measuring screen an input page opens with F5, from the desktop, on
// each calculation that measures its points so: the screen shows its own
// keys alone, none of the page's, the calculation's or the application's
// runs under it, and ESC gives the page back with its keys.
#include "COG_CogoApplication.h"
#include "COG_InputChildren.h"

#include "CogoJobFixture.h"
#include "GBL_SurveyController.h"
#include "GblInitMenuKeys.h"

#include "appframe/ABL_MenuKeys.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_TabbedDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace CogMeasuringKeysTests {

using namespace CogTest;

const PlaceT A{u"A", 48.0, 9.5, 500.0};
const PlaceT B{u"B", 48.05, 9.6, 620.0};

class CogoMeasuringKeysTest : public CogoJobTest {
protected:
    void SetUp() override
    {
        CogoJobTest::SetUp();
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
    static COG::CogoApplicationC* Cogo()
    {
        return dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
};

TEST_F(CogoMeasuringKeysTest, TheMeasuringScreenOfAnInputPageShowsOnlyItsOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8, SHIFT_F4 = GUI::KEY_F10;
    struct CaseT {
        const char* name;
        char item;
        long slot;
    };
    const CaseT cases[] = {
        {"traverse", '2', COG::CogoApplicationC::SLOT_TRAVERSE},
        {"intersection", '3', COG::CogoApplicationC::SLOT_INTERSECTIONS},
        {"line", '4', COG::CogoApplicationC::SLOT_LINE},
        {"arc", '5', COG::CogoApplicationC::SLOT_ARC},
    };
    Store(A);
    Store(B);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        openFromProgramMenu(c.item);
        ASSERT_NE(Cogo(), nullptr) << Screen().Dump();
        GUI::ControllerC* calculation = Cogo()->GetController(c.slot);
        ASSERT_NE(calculation, nullptr) << Screen().Dump();
        GUI::ControllerC* page = calculation->GetActiveController();
        ASSERT_NE(page, nullptr);
        // Down to the first line that measures: F5 is MEAS there.
        for (int line = 0; line < 8 && !(page->GetFunctionKey(GUI::FK_F5)->IsDefined() &&
                                          page->GetFunctionKey(GUI::FK_F5)->IsEnabled());
             ++line) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
        ASSERT_EQ(ScreenTest::Utf8(Screen().keys[4]), "MEAS") << Screen().Dump();
        const std::string pageKeys = GBL::TEST::KeyBar(false);
        const std::string pageShiftKeys = GBL::TEST::KeyBar(true);
        ASSERT_NE(pageShiftKeys.find("CONF"), std::string::npos) << pageShiftKeys;

        Press({GUI::KEY_F5});
        ASSERT_NE(measuringModel(*page), nullptr) << Screen().Dump();
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
            *page, COG::MEASURING_ID, "OCUPY||||HIDDN||", "||||INDIV|QUIT|",
            {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, SHIFT_F2, SHIFT_F4}));

        Press({GUI::KEY_ESC});
        ASSERT_EQ(Cogo()->GetActiveController(), calculation) << Screen().Dump();
        EXPECT_EQ(measuringModel(*page), nullptr) << "closed";
        EXPECT_EQ(GBL::TEST::KeyBar(false), pageKeys);
        EXPECT_EQ(GBL::TEST::KeyBar(true), pageShiftKeys);

        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace CogMeasuringKeysTests
