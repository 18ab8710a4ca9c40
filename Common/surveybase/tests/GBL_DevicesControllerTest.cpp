// The receiver's device list (controller 109) over the device list of a
// fresh drive root: the tab of each device for a device kind, as the port
// check rates it, and the GPRS phones of an internet link with the filter
// on and off.
#include "GBL_DevicesController.h"
#include "GblInterfacesFixture.h"

#include "appframe/ABL_DevicesDialog.h"
#include "appframe/ABL_DevicesModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace GblDevicesControllerTests {

using KindT = ABL::DevicesModelC::DMC_DeviceMgntConfig;
using ListT = ABL::DevicesDialogC::DeviceListT;

class DevicesControllerTest : public GBL::TEST::InterfacesFixture {
protected:
    // The list opened for `kind` over the current device `current`.
    GBL::GPSDevicesControllerC* OpenList(KindT kind, const char16_t* current = nullptr)
    {
        auto* list =
            dynamic_cast<GBL::GPSDevicesControllerC*>(ABL::ControllerFactoryContainerC::Instance()->CreateController(109));
        EXPECT_NE(list, nullptr);
        if (list == nullptr) {
            return nullptr;
        }
        auto* model = new ABL::DevicesModelC;
        model->SetDeviceMgntConfig(kind);
        if (current != nullptr) {
            model->SetDevice(m_devices->Find(current));
        }
        EXPECT_TRUE(list->SetModel(model));
        OpenScreen(list);
        return list;
    }
    static std::vector<std::string> Names(const GBL::GPSDevicesControllerC& list, ListT tab)
    {
        GUI::ListMultiColCtrlC* rows = list.GetDevicesDialog()->GetListCtrl(tab);
        std::vector<std::string> names;
        for (long row = 0; row < rows->GetRowCount(); ++row) {
            names.push_back(UTL::NarrowToUtf8(rows->GetCellStr(row, ABL::DevicesDialogC::COL_NAME).View()));
        }
        return names;
    }
    static bool Has(const std::vector<std::string>& names, const char* name)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

TEST_F(DevicesControllerTest, EachDeviceIsOnTheTabThePortCheckGivesIt)
{
    struct CaseT {
        KindT kind;
        const char* device;
        ListT tab; // DL_COUNT: on no tab
    };
    // clang-format off
    const CaseT cases[] = {
        {KindT::DMC_GENERAL_2, "Satelline 3AS", ABL::DevicesDialogC::DL_RADIOS},
        {KindT::DMC_GENERAL_2, "GSM",           ABL::DevicesDialogC::DL_PHONES},
        {KindT::DMC_GENERAL_2, "RS232",         ABL::DevicesDialogC::DL_OTHERS},
        {KindT::DMC_GENERAL_2, "Meteo Met3",    ABL::DevicesDialogC::DL_COUNT},
        {KindT::DMC_GENERAL_2, "Hazel Terminal",ABL::DevicesDialogC::DL_COUNT},
        {KindT::DMC_GENERAL_7, "Hazel Terminal",ABL::DevicesDialogC::DL_OTHERS},
        {KindT::DMC_METEO,     "Meteo Met3",    ABL::DevicesDialogC::DL_OTHERS},
        {KindT::DMC_METEO,     "Satelline 3AS", ABL::DevicesDialogC::DL_COUNT},
        {KindT::DMC_METEO,     "RS232",         ABL::DevicesDialogC::DL_COUNT},
        {KindT::DMC_HIDDEN_POINT, "Lasko5",     ABL::DevicesDialogC::DL_OTHERS},
        {KindT::DMC_GENERAL_20, "GSM",          ABL::DevicesDialogC::DL_COUNT},
        {KindT::DMC_GENERAL_1, "Relaygate",     ABL::DevicesDialogC::DL_OTHERS},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " for kind " + std::to_string(c.kind));
        GBL::GPSDevicesControllerC* list = OpenList(c.kind);
        ASSERT_NE(list, nullptr);
        for (int tab = 0; tab < ABL::DevicesDialogC::DL_COUNT; ++tab) {
            EXPECT_EQ(Has(Names(*list, static_cast<ListT>(tab)), c.device), tab == c.tab) << "tab " << tab;
        }
        EXPECT_TRUE(Has(Names(*list, ABL::DevicesDialogC::DL_OTHERS), "No device"));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// For an internet link the phones are on the others tab; the filter keeps
// to those whose GPRS commands are valid, SHIFT+F4 turns it off and on.
TEST_F(DevicesControllerTest, TheGprsFilterKeepsToPhonesWithValidGprsCommands)
{
    using ListC = GBL::GPSDevicesControllerC;
    GBL::GPSDevicesControllerC* list = OpenList(KindT::DMC_GPRS_PHONES);
    ASSERT_NE(list, nullptr);
    const auto title = [&] {
        return UTL::NarrowToUtf8(
            list->GetDevicesDialog()->GetListPage(ABL::DevicesDialogC::DL_OTHERS)->GetTitleStr().View());
    };
    EXPECT_TRUE(list->IsGprsFilterOn());
    EXPECT_EQ(title(), UTL::NarrowToUtf8(StringC(0, ListC::TOK_FILTERED).View()));
    EXPECT_EQ(Key(*list, GUI::FK_SHF4), ListC::TOK_SHOW_ALL);
    std::vector<std::string> names = Names(*list, ABL::DevicesDialogC::DL_OTHERS);
    EXPECT_TRUE(Has(names, "No device"));
    EXPECT_TRUE(Has(names, "Siemens MC45")) << "GPRS commands valid";
    EXPECT_FALSE(Has(names, "GSM"));
    EXPECT_FALSE(Has(names, "RS232"));

    Press({GUI::KEY_F10}); // SHIFT+F4
    EXPECT_FALSE(list->IsGprsFilterOn());
    EXPECT_EQ(title(), UTL::NarrowToUtf8(StringC(0, ListC::TOK_UNFILTERED).View()));
    EXPECT_EQ(Key(*list, GUI::FK_SHF4), ListC::TOK_FILTER);
    names = Names(*list, ABL::DevicesDialogC::DL_OTHERS);
    EXPECT_TRUE(Has(names, "Siemens MC45"));
    EXPECT_TRUE(Has(names, "GSM"));
    EXPECT_TRUE(Has(names, "No device"));
    EXPECT_FALSE(Has(names, "RS232"));
    EXPECT_TRUE(Names(*list, ABL::DevicesDialogC::DL_PHONES).empty());

    Press({GUI::KEY_F10});
    EXPECT_TRUE(list->IsGprsFilterOn());
    EXPECT_FALSE(Has(Names(*list, ABL::DevicesDialogC::DL_OTHERS), "GSM"));
}

// Opened over a phone whose GPRS commands are not valid, the list starts
// with the filter off, so that the phone is there.
TEST_F(DevicesControllerTest, OverAPhoneWithoutGprsCommandsTheFilterStartsOff)
{
    GBL::GPSDevicesControllerC* list = OpenList(KindT::DMC_GPRS_PHONES, u"GSM");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsGprsFilterOn());
    EXPECT_EQ(Key(*list, GUI::FK_SHF4), GBL::GPSDevicesControllerC::TOK_FILTER);
    EXPECT_TRUE(Has(Names(*list, ABL::DevicesDialogC::DL_OTHERS), "GSM"));
}

} // namespace GblDevicesControllerTests
