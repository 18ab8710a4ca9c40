// The station manager in the running firmware over the receiver's station
// list: stations added, edited and deleted through its screens reach the
// list (a position as Y, X, Z, checked against PROJ), entries the screen
// refuses are said and keep it open, and so does a change the list refuses.
#include "GBL_ConfigStnToDialMgntController.h"
#include "GBL_EditStnToDialDlgController.h"
#include "GBL_Firmware.h"
#include "GBL_StnToDialManagementApp.h"
#include "GBL_StnToDialModel.h"
#include "LinkFirmwareFixture.h"
#include "uikit/tests/ScreenFixture.h"
#include "StatusScreenProbe.h"

#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>
#include <numbers>
#include <string>

namespace {

using GBL::ConfigStnToDialMgntControllerC;
using GBL::EditStnToDialDialogC;
using GBL::StnToDialModelC;

// Drives the station manager with key presses against a running firmware and checks both what its
// screens show and what the receiver's station list then holds. The fixture supplies one station,
// "Base", a phone on the link port and a model over that phone; a test calls open() to put a
// manager on the model, and editor() to reach the edit screen the manager has opened. Entries are
// set straight into the controls, while keys open, confirm and leave the screens. Refusals are
// read back from the message log or the screen's message, and the stored result from the station
// collection.
class StnToDialManagementTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
        // The station has to be in the list before the model is made below, because the model
        // reads the phone's station from there. The macro also ends SetUp when the helper fails; a
        // failed ASSERT inside a helper would otherwise leave only the helper.
        ASSERT_NO_FATAL_FAILURE(addStation());
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"GSM"));
        m_device = GBL::DeviceOnPort(GBL::TEST::LINK_PORT);
        // The cast gives null for an empty device as well as for one that is no phone, and the
        // assertion then stops before a model is built on it.
        auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(m_device.get());
        ASSERT_NE(nullptr, phone);
        m_model = new StnToDialModelC(phone);
        // The fixture holds a reference of its own, given back in TearDown, so that a test can
        // still read the model after the manager has closed.
        m_model->AddRef();
    }
    void TearDown() override
    {
        // The order runs from user to used: the applications go first because they work on the
        // model, then the model, then the device whose phone the model was given as a plain
        // pointer, and the firmware last.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::MessageAnswersC::Clear();
        // TearDown also runs after a SetUp that stopped at a failed assertion, and then there may
        // be no model yet.
        if (m_model != nullptr) {
            (void)m_model->Release();
        }
        m_device = nullptr;
        GBL::TEST::LinkFirmwareTest::TearDown();
    }
    ConfigStnToDialMgntControllerC* open()
    {
        auto* app = new GBL::StnToDialManagementAppC(m_model);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        return app->GetMgntController();
    }
    // The edit screen open below the manager, or null.
    static EditStnToDialDialogC* editor(ConfigStnToDialMgntControllerC* manager, long id)
    {
        // Null comes back both when nothing is registered under the id and when the controller is
        // of another type. The tests rely on this to tell that the edit screen has closed.
        auto* edit = dynamic_cast<GBL::EditStnToDialDlgControllerC*>(manager->GetController(id));
        return edit != nullptr ? edit->GetEditDialog() : nullptr;
    }
    static void enter(EditStnToDialDialogC* dialog, const char16_t* name, const char16_t* number)
    {
        dialog->GetNameCtrl()->GetStringInputCtrl()->SetValueStr(name);
        dialog->GetNumberCtrl()->GetStringInputCtrl()->SetValueStr(number);
    }
    static std::string keyLabel(int index)
    {
        // The index counts from 0, so keyLabel(1) belongs to F2 (new), keyLabel(2) to F3 (edit)
        // and keyLabel(3) to F4 (delete).
        return UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetScreenText().keys[static_cast<std::size_t>(index)]);
    }
    // The newest message box of that number in the message log.
    static std::string messageBox(unsigned long number)
    {
        // The colon keeps numbers apart that begin alike: "Message 6:" does not match the start of
        // "Message 66:".
        const std::string start = "Message " + std::to_string(number) + ":";
        const std::vector<std::string> texts = loggedTexts();
        for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
            if (text->rfind(start, 0) == 0) {
                return *text;
            }
        }
        return {};
    }
    static CCF::ITF::StationProxyCollectionC* stations()
    {
        return GBL::InterfaceController()->getStationProxyCollection();
    }

    CCF::PortDeviceConfigC::DeviceProxyPtrT m_device;
    StnToDialModelC* m_model = nullptr;
};

TEST_F(StnToDialManagementTest, ANewStationWithItsPositionGoesIntoTheListAsYXZAndIsEditedBack)
{
    ConfigStnToDialMgntControllerC* manager = open();
    ASSERT_NE(nullptr, manager->GetTableDialog());
    GUI::ListMultiColCtrlC* table = manager->GetTableDialog()->GetTable();
    ASSERT_EQ(1, table->GetRowCount()) << GBL::TEST::screenDump();
    EXPECT_EQ(StringC(u"Base"), table->GetCellStr(table->GetSelectedId(), GBL::StnsToDialTableDlgC::COL_NAME));
    EXPECT_EQ(GBL::TEST::tokenText(6365), keyLabel(2));
    EXPECT_EQ(GBL::TEST::tokenText(6500), keyLabel(3));

    Press({GUI::KEY_F2});
    EditStnToDialDialogC* dialog = editor(manager, ConfigStnToDialMgntControllerC::NEW_STATION);
    ASSERT_NE(nullptr, dialog) << GBL::TEST::screenDump();
    EXPECT_EQ(nullptr, dialog->GetCoordinateCtrl(0)) << "a new station starts without a position";
    enter(dialog, u"North", u"0311234");
    ASSERT_TRUE(dialog->GetProtocolCtrl()->GetComboBoxCtrl()->SetSelectedId(2));
    // The cursor key goes to the control with the focus, so the availability line needs it first.
    // The coordinate lines exist only once the choice has been stepped to available.
    ASSERT_TRUE(dialog->GetAvailabilityCtrl()->SetFocus());
    Press({GUI::KEY_CURSOR_RIGHT}); // coordinates: available
    ASSERT_NE(nullptr, dialog->GetCoordinateCtrl(0)) << GBL::TEST::screenDump();
    constexpr double DEGREE = std::numbers::pi / 180.0;
    // The coordinate lines take angles in radians: 47.40125 degrees become about 0.8273 and
    // 9.63311 degrees about 0.1681. The height is in metres.
    const double latitude = 47.40125 * DEGREE, longitude = 9.63311 * DEGREE, height = 512.347;
    ABL::ShowValue(dialog->GetCoordinateCtrl(0), latitude);
    ABL::ShowValue(dialog->GetCoordinateCtrl(1), longitude);
    ABL::ShowValue(dialog->GetCoordinateCtrl(2), height);
    Press({GUI::KEY_F1});
    ASSERT_EQ(nullptr, editor(manager, ConfigStnToDialMgntControllerC::NEW_STATION)) << GBL::TEST::screenDump();

    // Peer: echo 9.63311 47.40125 512.347 | cs2cs +proj=longlat +datum=WGS84 +to +proj=geocent +datum=WGS84,
    // here through PROJ's API.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84"), proj_destroy);
    ASSERT_NE(pj, nullptr);
    // PROJ wants longitude before latitude, the reverse of the screen's lines, and takes radians
    // here, so the values pass through unconverted.
    const PJ_COORD peer = proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, height, 0));
    CCF::ITF::StationProxyPtrT stored = stations()->findByName(u"North");
    ASSERT_TRUE(stored && stored->getData() != nullptr);
    const CDT::FIL::StationDataT& record = stored->getData()->getRecord().data;
    // At this place X is about 4264 km and Y about 724 km, so a swapped pair would miss the
    // tolerance of 0.1 mm by far.
    EXPECT_NEAR(peer.xyz.y, record.coordinates[0], 1e-4) << "Y first";
    EXPECT_NEAR(peer.xyz.x, record.coordinates[1], 1e-4);
    EXPECT_NEAR(peer.xyz.z, record.coordinates[2], 1e-4);
    EXPECT_STREQ("0311234", record.text);
    EXPECT_EQ(2, record.kind);
    EXPECT_EQ(CDT::FIL::StationDataT::HAS_COORDINATES, record.flags);
    ASSERT_EQ(2, table->GetRowCount());
    // The table selects the station just added, which is why F3 below opens "North" and not
    // "Base".
    EXPECT_EQ(StringC(u"North"), table->GetCellStr(table->GetSelectedId(), GBL::StnsToDialTableDlgC::COL_NAME));

    // Edited: the position comes back as it was entered; a new number is
    // stored over the same station.
    Press({GUI::KEY_F3});
    dialog = editor(manager, ConfigStnToDialMgntControllerC::EDIT_STATION);
    ASSERT_NE(nullptr, dialog) << GBL::TEST::screenDump();
    ASSERT_NE(nullptr, dialog->GetCoordinateCtrl(0));
    EXPECT_EQ(StringC(u"North"), dialog->GetNameCtrl()->GetStringInputCtrl()->GetValueStr());
    // The angles have been through geocentric coordinates and back, hence a tolerance: 1e-10
    // radians on the earth's radius of about 6378 km is some 0.6 mm.
    EXPECT_NEAR(latitude, ABL::ValueOf(dialog->GetCoordinateCtrl(0)), 1e-10);
    EXPECT_NEAR(longitude, ABL::ValueOf(dialog->GetCoordinateCtrl(1)), 1e-10);
    EXPECT_NEAR(height, ABL::ValueOf(dialog->GetCoordinateCtrl(2)), 1e-4);
    dialog->GetNumberCtrl()->GetStringInputCtrl()->SetValueStr(u"0317654");
    Press({GUI::KEY_F1});
    ASSERT_EQ(nullptr, editor(manager, ConfigStnToDialMgntControllerC::EDIT_STATION)) << GBL::TEST::screenDump();
    // Looked up again so that the check reads what the list holds now and not the proxy fetched
    // before the edit.
    stored = stations()->findByName(u"North");
    ASSERT_TRUE(stored && stored->getData() != nullptr);
    EXPECT_STREQ("0317654", stored->getData()->getRecord().data.text);
    EXPECT_EQ(StringC(u"0317654"), table->GetCellStr(table->GetSelectedId(), GBL::StnsToDialTableDlgC::COL_NUMBER));
    EXPECT_EQ(2, table->GetRowCount());

    // CONT takes the selected station into the model.
    Press({GUI::KEY_F1});
    EXPECT_EQ(StringC(u"North"), m_model->GetStationName());
    EXPECT_EQ(StringC(u"0317654"), m_model->GetTelNumber());
    EXPECT_EQ(1, m_model->GetCoordAvailability());
    // The manager was the only application, so none is active once it has closed.
    EXPECT_EQ(nullptr, GUI::AppMgntC::Instance()->GetActiveApp());
}

TEST_F(StnToDialManagementTest, RefusedEntriesAreSaidAndKeepTheScreenOpen)
{
    struct CaseT {
        long screen;
        const char16_t* name;
        const char16_t* number;
        unsigned long message;
        std::string insert;
    };
    // Message 66 answers an empty entry and 65 a name already taken; the insert tells which line
    // is meant. The third case enters "Base" for a new station while "Base" is in the list, so 65
    // must come with "(Base)" after the name line's text.
    const CaseT cases[] = {
        {ConfigStnToDialMgntControllerC::NEW_STATION, u"", u"0311234", 66, GBL::TEST::tokenText(4595)},
        {ConfigStnToDialMgntControllerC::NEW_STATION, u"North", u"", 66, GBL::TEST::tokenText(4594)},
        {ConfigStnToDialMgntControllerC::NEW_STATION, u"Base", u"0311234", 65, GBL::TEST::tokenText(4595) + "(Base)"},
        // Renaming a station to a name another one has would leave two of it.
        {ConfigStnToDialMgntControllerC::EDIT_STATION, u"West", u"0311234", 65, GBL::TEST::tokenText(4595) + "(West)"},
    };
    // "West" serves the last case, where "Base" is edited and given that name.
    CCF::ITF::StationProxyPtrT west = stations()->generateNew();
    std::char_traits<char16_t>::copy(west->getData()->getRecord().header.name, u"West", 4);
    ASSERT_EQ(CPI::RC_OK, stations()->insert(west));
    for (const CaseT& c : cases) {
        SCOPED_TRACE(UTL::NarrowToUtf8(c.name) + "/" + UTL::NarrowToUtf8(c.number));
        ConfigStnToDialMgntControllerC* manager = open();
        Press({GUI::KEY_F8}); // SHIFT F2: Base, the first row
        Press({static_cast<uint16_t>(c.screen == ConfigStnToDialMgntControllerC::NEW_STATION ? GUI::KEY_F2 : GUI::KEY_F3)});
        EditStnToDialDialogC* dialog = editor(manager, c.screen);
        ASSERT_NE(nullptr, dialog) << GBL::TEST::screenDump();
        enter(dialog, c.name, c.number);
        ABL::MessageAnswersC::Clear();
        Press({GUI::KEY_F1});
        const std::string said = messageBox(c.message);
        EXPECT_NE(std::string::npos, said.find(c.insert)) << said << "\n" << ::testing::PrintToString(loggedTexts());
        // Comparing the pointers shows that the very same dialog is still open, not a second one
        // opened in its place.
        EXPECT_EQ(dialog, editor(manager, c.screen)) << "the screen stays";
        // Each case ends with its manager destroyed, so the next open() starts without the refused
        // entries. The model outlives this through the fixture's reference.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    // The two are "Base" from SetUp and "West" from above; a new station stored in spite of its
    // message would make three. The walk ends at the first empty proxy.
    EXPECT_EQ(2u, [] {
        unsigned count = 0;
        CCF::ITF::StationProxyIteratorC walk(stations());
        for (CCF::ITF::StationProxyPtrT s = walk.first(); s; s = walk.next()) {
            ++count;
        }
        return count;
    }()) << "nothing stored";
}

TEST_F(StnToDialManagementTest, AChangeTheListRefusesIsSaidAndTheScreenStays)
{
    ConfigStnToDialMgntControllerC* manager = open();
    Press({GUI::KEY_F3});
    EditStnToDialDialogC* dialog = editor(manager, ConfigStnToDialMgntControllerC::EDIT_STATION);
    ASSERT_NE(nullptr, dialog) << GBL::TEST::screenDump();
    // Meanwhile the station leaves the list elsewhere.
    CCF::ITF::StationProxyPtrT base = stations()->findByName(u"Base");
    ASSERT_TRUE(base);
    // The edit screen is already open on "Base" at this point, so its later change meets a list
    // that no longer has the station.
    ASSERT_EQ(CPI::RC_OK, stations()->remove(base));
    dialog->GetNumberCtrl()->GetStringInputCtrl()->SetValueStr(u"0319999");
    Press({GUI::KEY_F1});
    EXPECT_EQ(GBL::TEST::tokenText(ABL::MSG_NOT_STORED), message());
    EXPECT_EQ(dialog, editor(manager, ConfigStnToDialMgntControllerC::EDIT_STATION)) << "the screen stays";
    // The table keeps the number "Base" was added with, so a refused change does not show as if it
    // had been stored.
    EXPECT_EQ(StringC(u"0791234567"),
              manager->GetTableDialog()->GetTable()->GetCellStr(0, GBL::StnsToDialTableDlgC::COL_NUMBER));
}

TEST_F(StnToDialManagementTest, DeletingTheLastStationAsksFirstAndHidesEditAndDelete)
{
    ConfigStnToDialMgntControllerC* manager = open();
    // The answer is queued before the key, because the question is put and answered while the key
    // is being processed.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F4});
    EXPECT_NE(std::string::npos, messageBox(67).find(" \"Base\" ")) << ::testing::PrintToString(loggedTexts());
    EXPECT_TRUE(stations()->findByName(u"Base")) << "kept on no";
    EXPECT_EQ(1, manager->GetTableDialog()->GetTable()->GetRowCount());

    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_FALSE(stations()->findByName(u"Base"));
    EXPECT_EQ(0, manager->GetTableDialog()->GetTable()->GetRowCount());
    // With no row left there is nothing to edit or delete, so both labels are empty, while F2
    // keeps its own.
    EXPECT_EQ("", keyLabel(2)) << GBL::TEST::screenDump();
    EXPECT_EQ("", keyLabel(3));
    EXPECT_EQ(GBL::TEST::tokenText(6364), keyLabel(1)) << "a new station can still be added";
}

} // namespace
