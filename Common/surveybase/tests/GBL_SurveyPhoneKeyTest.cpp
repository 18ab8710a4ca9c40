// SHIFT+F3 of the survey screen (controller 114) with a real handset on the
// real-time link's port (a pseudo-terminal): the key dials the station and
// turns into the hang-up key, which hangs up; without a phone on the link
// the key is not there.
#include "GblSurveyScreen.h"
#include "LinkFirmwareFixture.h"

#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

namespace {

using GBL::SurveyControllerC;

constexpr uint16_t SHIFT_F3 = GUI::KEY_F9;
// The labels of every connect key, the interfaces pages' among them.
constexpr unsigned short TOK_CONNECT = 7416;
constexpr unsigned short TOK_DISCONNECT = 6027;

class GblSurveyPhoneKeyTest : public GBL::TEST::LinkScreenTest {
protected:
    static unsigned short PhoneKey(const SurveyControllerC& screen)
    {
        const FKDef* key = screen.GetFunctionKey(GUI::FK_SHF3);
        return key != nullptr ? key->usTok : FKDef::NO_KEY;
    }
};

TEST_F(GblSurveyPhoneKeyTest, ShiftF3DialsTheLinksPhoneAndHangsItUp)
{
    ASSERT_NO_FATAL_FAILURE(addStation());
    ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    answerAsGsm(handset);
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "the phone initialised";

    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(PhoneKey(*screen), TOK_CONNECT);

    GBL::TEST::pressKeys({SHIFT_F3});
    EXPECT_TRUE(handset.waitForCommand(std::string("ATD") + GBL::TEST::STATION_NUMBER + "\r"));
    EXPECT_TRUE(deliverUntil([&] { return PhoneKey(*screen) == TOK_DISCONNECT; }));
    EXPECT_EQ(0, handset.count("ATH\r"));

    GBL::TEST::pressKeys({SHIFT_F3});
    EXPECT_TRUE(handset.waitForCommand("ATH\r"));
    EXPECT_TRUE(deliverUntil([&] { return PhoneKey(*screen) == TOK_CONNECT; }));
}

TEST_F(GblSurveyPhoneKeyTest, WithoutAPhoneOnTheLinkThereIsNoPhoneKey)
{
    ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(PhoneKey(*screen), FKDef::NO_KEY);
    GBL::TEST::pressKeys({SHIFT_F3}); // a hidden key does nothing
    EXPECT_EQ(PhoneKey(*screen), FKDef::NO_KEY);
}

} // namespace
