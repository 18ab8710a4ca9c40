// The TDMA device page on a TDMA phone at the far end of a pseudo-terminal
// in the running firmware: the type composed of what the phone answers, the
// information printed to the memory card byte for byte, and the
// registration sent to the phone once, in its order, without the A-key in
// any log.
#include "GBL_Firmware.h"
#include "GBL_TdmaDevicePage.h"
#include "GBL_TdmaDialogs.h"
#include "GblTraceLog.h"
#include "PhonePageFixture.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace GblTdmaDevicePageTests {

// Drives the TDMA device page by keys against a scripted modem on a pseudo-terminal, then checks
// both what the screens show and what the phone received. StartPhone has to run before OpenPage,
// because it brings up the phone the page is opened on. From the page, shifted F2 leads to the
// information dialog and shifted F3 to the registration dialog. The registration tests compare the
// modem's record of commands with what was typed, which shows what was sent, how often and in
// which order.
std::string Utf8(const StringC& text) { return UTL::NarrowToUtf8(text.View()); }
// Frames a line as a modem does, with the closing OK: "+CGMM: T1" becomes CR LF, the line, CR LF,
// then CR LF, OK, CR LF.
std::string Reply(const std::string& line) { return "\r\n" + line + "\r\n\r\nOK\r\n"; }

class TdmaDevicePageTest : public GBL::TEST::PhonePageTest<GBL::ConfInterfDeviceTdmaControllerC> {
protected:
    // A TDMA phone on the link port that initialises and is at home.
    void StartPhone(CDV::COM::TEST::ScriptedModemC& handset)
    {
        // The answers are scripted before the link comes up, since the phone is initialised in the
        // next call and needs them by then.
        answerAsTdma(handset);
        ASSERT_NO_FATAL_FAILURE(phoneReadyOnLinkPort(u"TDMA", handset, m_device, m_phone));
    }
    void OpenPage() { ASSERT_NO_FATAL_FAILURE(OpenPageOn(m_phone)); }

    CCF::ITF::DeviceProxyPtrT m_device;
    // Null until StartPhone has succeeded; OpenPage hands it on as it is.
    CCF::ITF::PhoneUSProxyC* m_phone = nullptr;
};

TEST_F(TdmaDevicePageTest, TheTypeIsComposedOfWhatThePhoneAnswers)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    const std::string error = "\r\nERROR\r\n";
    struct CaseT {
        const char* name;
        std::string manufacturer; // replies
        std::string model;
        std::string modelAndDescription;
        std::string type;
        std::string typeCont;
    };
    // The type is the manufacturer, a space and the *EMOD text before its comma; the +CGMM answer
    // T1 of the last case does not show. Without a comma the space stays behind "ERICSSON", and
    // without a manufacturer there is no space either. The first line takes 20 characters:
    // "TELEPHONICS " uses 12, so "T1234567" still fits and "890" goes to the second line.
    const CaseT cases[] = {
        {"manufacturer and the model before the comma", Reply("+CGMI: ERICSSON"), Reply("+CGMM: DM25"),
         Reply("*EMOD: DM25,TDMA data phone"), "ERICSSON DM25", ""},
        {"no comma adds nothing", Reply("+CGMI: ERICSSON"), Reply("+CGMM: DM25"), Reply("*EMOD: DM25"), "ERICSSON ", ""},
        {"only the part before the comma", error, error, Reply("*EMOD: DM25,X"), "DM25", ""},
        {"21 characters go on two lines", Reply("+CGMI: TELEPHONICS"), Reply("+CGMM: T1"),
         Reply("*EMOD: T1234567890,Y"), "TELEPHONICS T1234567", "890"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // The phone was started once, before the loop. New answers can only show up because the
        // page asks the phone again when it opens, so they must be in place before OpenPage.
        handset.answer("AT+CGMI\r", {c.manufacturer});
        handset.answer("AT+CGMM\r", {c.model});
        handset.answer("AT*EMOD\r", {c.modelAndDescription});
        ASSERT_NO_FATAL_FAILURE(OpenPage());
        auto* page = Shown<GBL::ConfInterfDeviceTdmaDlgC>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Utf8(ABL::TextOf(page->GetLine(GBL::ConfInterfDeviceGsmDlgC::LINE_TYPE))), c.type);
        EXPECT_EQ(Utf8(ABL::TextOf(page->GetTypeContLine())), c.typeCont);
        ShiftKey(GUI::KEY_F6);
        // With the page gone, the next case starts from a newly opened one.
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    }
}

// The print replaces the file whole with four lines of a 14-character
// prefix and CR LF; without the card's DATA folder nothing can be written
// and the dialog says so.
TEST_F(TdmaDevicePageTest, TheInformationIsPrintedToTheCard)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    handset.answer("AT+CGMI\r", {Reply("+CGMI: ERICSSON")});
    handset.answer("AT+CGMM\r", {Reply("+CGMM: DM25")});
    handset.answer("AT*EMOD\r", {Reply("*EMOD: DM25,TDMA data phone with a long name")});
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ShiftKey(GUI::KEY_F2);
    auto* info = Shown<GBL::ConfInterfDeviceTdmaInfoDlgC>();
    ASSERT_NE(info, nullptr);
    using Info = GBL::ConfInterfDeviceTdmaInfoDlgC;
    // Unlike the type on the page, this line keeps the comma and what follows it. It breaks after
    // 20 characters without regard to words, so the second line starts with the space.
    EXPECT_EQ(Utf8(ABL::TextOf(info->GetLine(Info::LINE_MODEL))), "DM25,TDMA data phone");
    EXPECT_EQ(Utf8(ABL::TextOf(info->GetLine(Info::LINE_MODEL_CONT))), " with a long name");

    const std::filesystem::path data = std::filesystem::path(BSS::HAL::PathMapC::getCFCardPath()) / "DATA";
    // A folder left by an earlier run would let the first print succeed.
    std::filesystem::remove_all(data);
    Press({GUI::KEY_F2});
    EXPECT_EQ(Utf8(GUI::DesktopC::Instance()->GetMessage()), Utf8(StringC(0, Info::MSG_NOT_PRINTED)));

    std::filesystem::create_directories(data);
    // The failed print left the dialog open, so the same key can simply be pressed again.
    Press({GUI::KEY_F2});
    EXPECT_EQ(Utf8(GUI::DesktopC::Instance()->GetMessage()), Utf8(StringC(0, Info::MSG_PRINTED)));
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(data / "TDMA Info.log");
    // The comparison is byte for byte, so label spelling and padding count: "Model:" is 6
    // characters plus 8 spaces, "ESN No.:" is 8 plus 6. The model that the dialog splits over two
    // lines stands on one line here.
    const std::string golden = "Manufactor:   ERICSSON\r\n"
                               "Model:        DM25,TDMA data phone with a long name\r\n"
                               "ESN No.:      0x8A1B2C3D\r\n"
                               "KRD No.:      KRD-0042\r\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), golden);
}

// The registration of mode 1 reaches the phone once, field by field in its
// order; the page's CONT afterwards sends it no more; the A-key is in no log.
TEST_F(TdmaDevicePageTest, TheRegistrationIsSentOnceInItsOrder)
{
    // Created before the phone starts, so that the search for the A-key at the end covers the
    // whole exchange.
    GblTest::TraceLogC trace;
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    // Serves twice: as the commands the modem accepts and as the expected order at the end. Entry
    // by entry it matches the values typed below.
    const std::vector<std::string> sent = {"AT*NMIN=5551234567\r", "AT*NSID=4139\r",  "AT*NAKEY=31415926535\r",
                                           "AT*NAOLC=7\r",         "AT*NBAND=2\r",    "AT*NIPCH=333\r",
                                           "AT*NSOC=12\r",         "AT*NSPCH=334\r"};
    for (const std::string& command : sent) {
        handset.answer(command, {GBL::TEST::OK_REPLY});
    }
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ShiftKey(GUI::KEY_F3);
    auto* registration = Shown<GBL::ConfInterfDeviceTdmaRegDlgC>();
    ASSERT_NE(registration, nullptr);
    using M = GBL::ConfInterfDeviceTdmaModelC;
    EXPECT_EQ(registration->GetFieldLine(M::RF_AKEY), nullptr) << "mode 0 has no A-key";
    EXPECT_FALSE(GBL::TEST::showsMissingText(GBL::TEST::shownTexts())) << GBL::TEST::shownTexts();
    Press({GUI::KEY_CURSOR_RIGHT}); // mode 1
    // The line exists only after the mode has changed, so it has to be fetched again.
    ASSERT_NE(registration->GetFieldLine(M::RF_AKEY), nullptr);
    EXPECT_FALSE(GBL::TEST::showsMissingText(GBL::TEST::shownTexts())) << GBL::TEST::shownTexts();
    // Indexed by the field enumerator, so the order must follow RegFieldT and there must be an
    // entry for each of the RF_COUNT fields.
    const char* typed[] = {"5551234567", "4139", "31415926535", "7", "2", "333", "12", "334"};
    for (int field = 0; field < M::RF_COUNT; ++field) {
        ASSERT_TRUE(registration->SetFocusCtrl(registration->GetFieldLine(static_cast<M::RegFieldT>(field))));
        Type(typed[field]);
        // ENTER completes the entry before the focus moves to the next field.
        Press({GUI::KEY_ENTER});
    }
    Press({GUI::KEY_F1});
    EXPECT_NE(Shown<GBL::ConfInterfDeviceTdmaDlgC>(), nullptr) << "back on the page";
    // The last command having arrived means the ones before it are in the modem's record too.
    ASSERT_TRUE(handset.waitForCommand(sent.back()));
    // Opened again, the dialog shows the registration without the key the
    // phone took.
    ShiftKey(GUI::KEY_F3);
    registration = Shown<GBL::ConfInterfDeviceTdmaRegDlgC>();
    ASSERT_NE(registration, nullptr);
    ASSERT_NE(registration->GetFieldLine(M::RF_AKEY), nullptr) << "still mode 1";
    EXPECT_EQ(Utf8(ABL::TextOf(registration->GetFieldLine(M::RF_AKEY))), "");
    // Left by QUIT, so this second visit does not itself send a registration.
    ASSERT_TRUE(registration->Close(GUI::EC_KEY_QUIT));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(Shown<GBL::ConfInterfDeviceTdmaDlgC>(), nullptr);
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);

    std::vector<std::string> registrations;
    // The record also holds the commands of start-up and page opening, so only registration
    // commands are kept. Comparing the whole list then catches a missing, repeated or misplaced
    // one at once.
    for (const std::string& command : handset.commands()) {
        if (std::find(sent.begin(), sent.end(), command) != sent.end()) {
            registrations.push_back(command);
        }
    }
    EXPECT_EQ(registrations, sent) << "each once, in order";
    // The search is for the bare digits, so the key is found whether it was logged alone or within
    // its command.
    for (const std::string& line : trace.texts()) {
        EXPECT_EQ(line.find("31415926535"), std::string::npos) << line;
    }
    for (const std::string& line : loggedTexts()) {
        EXPECT_EQ(line.find("31415926535"), std::string::npos) << line;
    }
}

// The A-key is typed masked and goes to the phone once: a registration the
// phone refused in part keeps the dialog open with what was entered, less
// the key the phone took, and the page's CONT sends the rest again but not
// the key.
TEST_F(TdmaDevicePageTest, TheAKeyIsMaskedAndSentOnlyOnce)
{
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    const std::string key = "AT*NAKEY=27182818284\r";
    for (const char* command : {"AT*NMIN=5551234567\r", "AT*NAKEY=27182818284\r", "AT*NSPCH=334\r"}) {
        handset.answer(command, {GBL::TEST::OK_REPLY});
    }
    // The band is the one refused field. It lies between the A-key and the last field typed, so
    // the test also shows that a refusal does not stop the fields after it.
    handset.answer("AT*NBAND=2\r", {"\r\nERROR\r\n"});
    ASSERT_NO_FATAL_FAILURE(StartPhone(handset));
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ShiftKey(GUI::KEY_F3);
    auto* registration = Shown<GBL::ConfInterfDeviceTdmaRegDlgC>();
    ASSERT_NE(registration, nullptr);
    using M = GBL::ConfInterfDeviceTdmaModelC;
    Press({GUI::KEY_CURSOR_RIGHT}); // mode 1
    // Fetched after the switch to mode 1. The pointer is used again after F1, which holds only
    // because the dialog is not closed in between.
    GUI::ComboLineCtrlC* aKey = registration->GetFieldLine(M::RF_AKEY);
    ASSERT_NE(aKey, nullptr);
    EXPECT_TRUE(aKey->GetStringInputCtrl()->IsPasswordMode());
    const std::pair<M::RegFieldT, const char*> typed[] = {
        {M::RF_MIN, "5551234567"}, {M::RF_AKEY, "27182818284"}, {M::RF_BAND, "2"}, {M::RF_SPCH, "334"}};
    for (const auto& [field, text] : typed) {
        ASSERT_TRUE(registration->SetFocusCtrl(registration->GetFieldLine(field)));
        Type(text);
        Press({GUI::KEY_ENTER});
    }
    Press({GUI::KEY_F1});
    // Compares the pointer, so a newly opened dialog of the same type would not pass.
    ASSERT_EQ(Shown<GBL::ConfInterfDeviceTdmaRegDlgC>(), registration) << "the dialog stays";
    EXPECT_EQ(Utf8(GUI::DesktopC::Instance()->GetMessage()), Utf8(StringC(0, ABL::MSG_NOT_STORED)));
    EXPECT_EQ(Utf8(ABL::TextOf(aKey)), "") << "the phone took the key";
    EXPECT_EQ(Utf8(ABL::TextOf(registration->GetFieldLine(M::RF_MIN))), "5551234567");
    // Quitting the dialog does not drop the registration: the page still has it to send with the
    // F1 below.
    ASSERT_TRUE(registration->Close(GUI::EC_KEY_QUIT));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(Shown<GBL::ConfInterfDeviceTdmaDlgC>(), nullptr);

    Press({GUI::KEY_F1});
    // Waits for the second arrival of the last field typed; by then the earlier commands of the
    // repeat are in, and the counts below are final.
    ASSERT_TRUE(handset.waitForCommand("AT*NSPCH=334\r", 2)) << "the registration again";
    EXPECT_NE(Shown<GBL::ConfInterfDeviceTdmaDlgC>(), nullptr) << "refused again: the page stays";
    EXPECT_EQ(handset.count("AT*NMIN=5551234567\r"), 2);
    // One in all over both attempts: the key was accepted the first time and is left out of the
    // repeat, while the number goes out twice.
    EXPECT_EQ(handset.count(key), 1);
}

} // namespace GblTdmaDevicePageTests
