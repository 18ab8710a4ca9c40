// The station-to-dial control on a page in the running firmware: the
// receiver's stations in the choice sorted by name with the phone's station
// chosen, a step to another station shows its number, ENTER on the choice
// opens the station manager, and a station taken or deleted there is shown
// at once with the page told; without stations one "no station" item.
#include "GBL_ConfigStnToDialMgntController.h"
#include "GBL_Firmware.h"
#include "GBL_StnToDialCtrl.h"
#include "GBL_StnToDialManagementApp.h"
#include "GBL_StnToDialModel.h"
#include "GBL_StnsToDialTableDlg.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/ScreenFixture.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace GblStnToDialCtrlTest {

using GBL::StnToDialCtrlC;
using GBL::StnToDialModelC;

// A device page holding the control: one standard dialog.
class PageAppT : public GUI::SingleControllerAppC {
public:
    explicit PageAppT(StnToDialCtrlC& control)
    {
        auto* controller = new GUI::ControllerC;
        auto* page = new GUI::StandardDialogC;
        control.SetShowProtocol(true);
        control.AddToDialog(page);
        EXPECT_TRUE(controller->AddDialog(1, page));
        EXPECT_TRUE(controller->SetActiveDialog(1, false));
        EXPECT_TRUE(SetController(controller));
    }
};

class StnToDialCtrlTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        m_control.reset();
        if (m_model != nullptr) {
            (void)m_model->Release();
        }
        m_device = nullptr;
        GBL::TEST::LinkFirmwareTest::TearDown();
    }

    static CCF::ITF::StationProxyCollectionC* stations() { return GBL::InterfaceController()->getStationProxyCollection(); }
    static void addNamedStation(const char16_t* name, const char* number, unsigned char protocol)
    {
        CCF::ITF::StationProxyPtrT station = stations()->generateNew();
        ASSERT_TRUE(station && station->getData() != nullptr);
        CDT::FIL::StationT& record = station->getData()->getRecord();
        std::char_traits<char16_t>::copy(record.header.name, name, std::char_traits<char16_t>::length(name));
        std::strcpy(record.data.text, number);
        record.data.kind = protocol;
        ASSERT_EQ(CPI::RC_OK, stations()->insert(station));
        stations()->loadStationList(0, 0);
        ASSERT_TRUE(TestSupport::eventually([&] { return bool(stations()->findByName(name)); }));
    }
    // The control on a page over the GSM phone's model (its station "Base"
    // when the list holds it).
    void openPage()
    {
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
        m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(m_device.get());
        ASSERT_NE(nullptr, phone);
        m_model = new StnToDialModelC(phone);
        m_model->AddRef();
        m_control = std::make_unique<StnToDialCtrlC>(m_model);
        m_changes = std::make_unique<ScreenTest::EventLog>(m_control->GetSubject());
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new PageAppT(*m_control)));
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(m_control->SetFocus());
    }
    static void press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    // The choice's items in their order, from the first.
    std::vector<std::string> choices() const
    {
        const GUI::ComboBoxCtrlC* choice = m_control->GetStationLine()->GetComboBoxCtrl();
        std::vector<std::string> items;
        for (int i = 0; i < choice->GetItemCount(); ++i) {
            items.push_back(UTL::NarrowToUtf8(choice->GetItemStr(i).View()));
        }
        return items;
    }
    std::string number() const { return UTL::NarrowToUtf8(m_control->GetTelNumberStr().View()); }
    std::string protocol() const
    {
        return UTL::NarrowToUtf8(m_control->GetProtocolLine()->GetStringInputCtrl()->GetValueStr().View());
    }

    CCF::PortDeviceConfigC::DeviceProxyPtrT m_device;
    StnToDialModelC* m_model = nullptr;
    std::unique_ptr<StnToDialCtrlC> m_control;
    std::unique_ptr<ScreenTest::EventLog> m_changes;
};

// The stations sorted by name whatever their order in the list, the
// phone's station chosen with its number and protocol; stepping to another
// station takes it into the model and shows its number.
TEST_F(StnToDialCtrlTest, TheStationsAreSortedByNameAndAStepShowsTheChosenStation)
{
    ASSERT_NO_FATAL_FAILURE(addNamedStation(u"Zulu", "0301", 2));
    ASSERT_NO_FATAL_FAILURE(addStation()); // "Base", protocol 1
    ASSERT_NO_FATAL_FAILURE(addNamedStation(u"alpha", "0302", 0));
    ASSERT_NO_FATAL_FAILURE(openPage());

    EXPECT_EQ(choices(), (std::vector<std::string>{"alpha", "Base", "Zulu"}));
    EXPECT_EQ(UTL::NarrowToUtf8(m_control->GetSelectedStnStr().View()), "Base");
    EXPECT_EQ(number(), GBL::TEST::STATION_NUMBER);
    EXPECT_EQ(protocol(), GBL::TEST::tokenText(StnToDialModelC::PROTOCOL_TOKS[1]));
    EXPECT_EQ(m_control->GetTelNumberLine()->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);

    press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(UTL::NarrowToUtf8(m_control->GetSelectedStnStr().View()), "Zulu");
    EXPECT_EQ(UTL::NarrowToUtf8(m_model->GetStationName().View()), "Zulu");
    EXPECT_EQ(number(), "0301");
    EXPECT_EQ(protocol(), GBL::TEST::tokenText(StnToDialModelC::PROTOCOL_TOKS[2]));
    press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(UTL::NarrowToUtf8(m_model->GetStationName().View()), "alpha") << "the step wraps to the first";
    EXPECT_EQ(number(), "0302");
}

// Without stations the choice holds one item; the model then names none.
TEST_F(StnToDialCtrlTest, WithoutStationsTheChoiceSaysSoAndNamesNoStation)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    EXPECT_EQ(choices(), std::vector<std::string>{GBL::TEST::tokenText(5927)});
    EXPECT_EQ(number(), "");
    m_control->UpdateData();
    EXPECT_TRUE(m_model->GetStationName().IsEmpty());

    // A telephone line that must not be empty refuses, and gets the focus.
    m_control->SetEmptyAllowed(false);
    short line = 0;
    EXPECT_FALSE(m_control->ValidateLines(line));
    EXPECT_EQ(line, StnToDialCtrlC::LINE_TelNumber);
    EXPECT_EQ(m_control->Validate(), GUI::InputValidationC::IV_Empty);
}

// ENTER on the choice opens the station manager on the control's model:
// the station taken there is chosen on the page and the page is told; a
// station deleted there leaves the choice at once.
TEST_F(StnToDialCtrlTest, EnterOpensTheStationManagerWhoseChoiceThePageShows)
{
    ASSERT_NO_FATAL_FAILURE(addStation());
    ASSERT_NO_FATAL_FAILURE(addNamedStation(u"North", "0303", 2));
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_EQ(UTL::NarrowToUtf8(m_control->GetSelectedStnStr().View()), "Base");

    press({GUI::KEY_ENTER});
    auto* manager = dynamic_cast<GBL::StnToDialManagementAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(manager, nullptr) << GBL::TEST::screenDump();
    GUI::ListMultiColCtrlC* table = manager->GetMgntController()->GetTableDialog()->GetTable();
    ASSERT_EQ(table->GetRowCount(), 2);
    press({GUI::KEY_F9}); // SHIFT F3: the last row, "North"
    press({GUI::KEY_F1});
    EXPECT_FALSE(GUI::AppMgntC::Instance()->GetActiveApp() == manager) << "the manager closed";
    EXPECT_EQ(UTL::NarrowToUtf8(m_control->GetSelectedStnStr().View()), "North");
    EXPECT_EQ(number(), "0303");
    EXPECT_EQ(UTL::NarrowToUtf8(m_model->GetStationName().View()), "North");
    EXPECT_GE(m_changes->Count(StnToDialCtrlC::NE_StationChanged), 1u);

    // Deleting "Base" in the manager and leaving it: the choice drops it.
    press({GUI::KEY_ENTER});
    manager = dynamic_cast<GBL::StnToDialManagementAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(manager, nullptr);
    press({GUI::KEY_F8}); // SHIFT F2: the first row, "Base"
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    press({GUI::KEY_F4});
    EXPECT_EQ(choices(), std::vector<std::string>{"North"}) << "shown before the manager is left";
    EXPECT_NE(UTL::NarrowToUtf8(m_control->GetSelectedStnStr().View()), "Base");
    press({GUI::KEY_ESC});
    EXPECT_NE(dynamic_cast<PageAppT*>(GUI::AppMgntC::Instance()->GetActiveApp()), nullptr) << "back on the page";
}

} // namespace GblStnToDialCtrlTest
