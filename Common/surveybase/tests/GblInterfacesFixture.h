#pragma once
// What the tests of the interfaces pages share: the configuration screens'
// fixture with devices put on ports of the current user set, a Bluetooth
// device in the device list, interfaces switched on, a row chosen by its id
// with the cursor keys, and what the page runs in its sub-page slots.
#include "GblConfigScreenFixture.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyFactory.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_InterfacesController.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <string>

namespace GBL::TEST {

class InterfacesFixture : public ConfigScreenFixture {
protected:
    static constexpr char16_t BLUETOOTH[] = u"BT Bridge";
    static constexpr unsigned char BLUETOOTH_CLASS = 3;

    CCF::ITF::DeviceProxyCollectionC* Devices()
    {
        return m_configurator->getCorvoInterfController()->getDeviceProxyCollection();
    }
    // A Bluetooth bridge device in the device list.
    void AddBluetooth()
    {
        // A device of the Bluetooth class, as the device search makes one.
        CDT::FIL::DeviceHeaderT header;
        header.proxyClass = BLUETOOTH_CLASS;
        CCF::ITF::DeviceProxyPtrT made;
        ASSERT_EQ(CPI::RC_OK, Devices()->getProxyFactory()->generateProxy(header, made));
        CCF::ITF::DeviceProxyPtrT bridge = Devices()->clone(made);
        ASSERT_TRUE(bridge);
        bridge->setName(BLUETOOTH);
        ASSERT_EQ(CPI::RC_OK, Devices()->insert(bridge));
        ASSERT_TRUE(m_devices->Find(BLUETOOTH));
    }
    // The device `name` (none: the port's device taken off) on `port` of
    // the current user set.
    void PutOnPort(const char16_t* name, unsigned char port)
    {
        CCF::PortDeviceConfigC ports;
        ASSERT_EQ(CPI::RC_OK, ports.get());
        if (const CCF::ITF::DeviceProxyPtrT old = ports.getDeviceOnPort(port)) {
            ASSERT_EQ(CPI::RC_OK, ports.setDeviceInactive(old));
        }
        if (name != nullptr) {
            const CCF::ITF::DeviceProxyPtrT device = m_devices->Find(name);
            ASSERT_TRUE(device) << UTL::NarrowToUtf8(std::u16string_view(name));
            ASSERT_EQ(CPI::RC_OK, ports.setDeviceActiveOnPort(device, port));
        }
        ASSERT_EQ(CPI::RC_OK, ports.activate(false));
    }
    // The name of the device on `port` of `set`, "" without one.
    static std::string DeviceOnPort(unsigned char port, const CCF::ConfigSetProxyPtrT& set = {})
    {
        CCF::PortDeviceConfigC ports;
        EXPECT_EQ(CPI::RC_OK, ports.get(set));
        const CCF::ITF::DeviceProxyPtrT device = ports.getDeviceOnPort(port);
        if (!device) {
            return "";
        }
        char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
        device->getName(name);
        return UTL::NarrowToUtf8(std::u16string_view(name));
    }
    // The first NMEA output on `port`, switched on in the current set.
    static void NmeaOnPort(unsigned char port)
    {
        QCF::NmeaOutConfigC nmea;
        QCF::NmeaOutConfigItemC first;
        first.setActive(true);
        first.setPort(port);
        nmea.m_vecItems = {first};
        ASSERT_EQ(CPI::RC_OK, nmea.activate(false));
    }
    // Moves the table's selection to row `id` with the cursor keys: up to
    // the first row, then down to it.
    static void Select(ABL::InterfacesControllerC& page, short id)
    {
        for (long before = -2; before != page.GetSelectedInterface();) {
            before = page.GetSelectedInterface();
            Press({GUI::KEY_CURSOR_UP});
        }
        for (long before = -2; page.GetSelectedInterface() != id && before != page.GetSelectedInterface();) {
            before = page.GetSelectedInterface();
            Press({GUI::KEY_CURSOR_DOWN});
        }
        ASSERT_EQ(page.GetSelectedInterface(), id);
    }
    // The label token of key `index` of `page`, NO_KEY when undefined.
    static unsigned short Key(const GUI::FunctionKeyEventI& page, GUI::FncKeys index)
    {
        const FKDef* key = page.GetFunctionKey(index);
        return key != nullptr && key->IsDefined() ? key->usTok : FKDef::NO_KEY;
    }
    // Whether the key bar shows key `index` of `page`.
    static bool OnBar(const GUI::FunctionKeyEventI& page, GUI::FncKeys index)
    {
        return GUI::DesktopC::Instance()->FKDefinitionGet(index) == page.GetFunctionKey(index);
    }
    static bool Enabled(const GUI::FunctionKeyEventI& page, GUI::FncKeys index)
    {
        const FKDef* key = page.GetFunctionKey(index);
        return key != nullptr && key->IsDefined() && key->IsEnabled();
    }
    static std::string MessageLine() { return UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()); }
    // Runs command `id` and answers the controller of the application it
    // started, as `PageT`.
    template <class PageT>
    static PageT* RunPage(long id)
    {
        EXPECT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(id));
        GUI::PresentationLoopC::ProcessPending();
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetApplication(id);
        return app != nullptr ? dynamic_cast<PageT*>(app->GetController(GUI::SingleControllerAppC::CONTROLLER_ID))
                              : nullptr;
    }
};

} // namespace GBL::TEST
