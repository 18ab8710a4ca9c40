#pragma once
// The running firmware with serial port 1 on a pseudo-terminal, the
// presentation loop bound to the test's thread with the manual clock (the
// firmware's notifications reach the monitors there), and readers of what
// the monitors tell the user: the desktop's message line and the message
// log.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdv/Cdv_Com/CDV_COM_CDDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_RadioBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_Firmware.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Qmn/QMN_MainFirmware.h"
#include "Qmn/tests/FirmwareRuns.h"
#include "TestSupport.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "utilkit/UTL_Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace GBL::TEST {

inline constexpr unsigned char LINK_PORT = 1;
inline constexpr char STATION_NUMBER[] = "0791234567";
inline constexpr char OK_REPLY[] = "\r\nOK\r\n";

// The receiver as a reference sending corrections on the link port;
// `adjust` may change the output's entries before they are activated.
inline void referenceOnLinkPort(const std::function<void(QCF::RtmeOutConfigC&)>& adjust = {})
{
    GBL::ConfigRealTimeModeModelC reference;
    ASSERT_TRUE(reference.LoadConfigData());
    reference.SetRealTimeMode(GBL::ConfigRealTimeModeModelC::RTM_Reference);
    reference.SetPort(LINK_PORT);
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    reference.GetConfigData(in, out);
    if (adjust) {
        adjust(out);
    }
    ASSERT_EQ(in.activate(false), CPI::RC_OK);
    ASSERT_EQ(out.activate(false), CPI::RC_OK);
}

class LinkFirmwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::HAL::setSerialNoForSimulation(4711);
        BSS::HAL::ExtRS232PortC::setDevicePath(LINK_PORT, m_pty.slaveName());
        m_firmware = std::thread(mainFirmware);
        ASSERT_TRUE(QMN::TEST::firmwareRunsEventually()) << QMN::FirmwareStatusC::get().failure;
        QMN::TEST::firmwareLog().Watch(*CMN::CommonSystemAccessorC::getMessageLogger());
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::SetHeadless(false);
        if (GUI::PresentationLoopC::IsBound()) {
            GUI::PresentationLoopC::ProcessPending();
            GUI::PresentationLoopC::Unbind();
        }
        if (m_firmware.joinable()) {
            QMN::TEST::stopFirmwareAndJoin(m_firmware);
        }
        GUI::DesktopC::Instance()->Reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(LINK_PORT, "");
        BSS::HAL::setSerialNoForSimulation(0);
    }

    // Delivers what the firmware's threads posted until `done` holds.
    static bool deliverUntil(const std::function<bool()>& done)
    {
        return TestSupport::eventually([&] {
            GUI::PresentationLoopC::ProcessPending();
            return done();
        });
    }
    static std::string message() { return UTL::NarrowToUtf8(GUI::DesktopC::Instance()->GetMessage().View()); }

    // Every line of the message log since the firmware started, oldest first.
    static std::vector<std::string> loggedTexts() { return QMN::TEST::firmwareLog().Texts(); }
    static bool logged(const std::string& text)
    {
        for (const std::string& line : loggedTexts()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }
    // The station "Base" with its number in the receiver's station list.
    static void addStation()
    {
        CCF::ITF::StationProxyCollectionC* stations = InterfaceController()->getStationProxyCollection();
        CCF::ITF::StationProxyPtrT station = stations->generateNew();
        ASSERT_TRUE(station && station->getData() != nullptr);
        CDT::FIL::StationT& record = station->getData()->getRecord();
        std::char_traits<char16_t>::copy(record.header.name, u"Base", 4);
        std::strcpy(record.data.text, STATION_NUMBER);
        record.data.kind = 1; // V.110
        ASSERT_EQ(CPI::RC_OK, stations->insert(station));
        stations->loadStationList(0, 0);
        ASSERT_TRUE(TestSupport::eventually([&] { return bool(stations->findByName(u"Base")); }));
    }
    // The receiver's device `name` on the link port, dialling
    // station "Base", activated in the current configuration.
    static void putDeviceOnLinkPort(const char16_t* name)
    {
        CCF::ITF::DeviceProxyCollectionC* devices = InterfaceController()->getDeviceProxyCollection();
        CCF::PortDeviceConfigC::DeviceProxyPtrT device = devices->findByName(name);
        ASSERT_TRUE(device);
        if (auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(device.get())) {
            ASSERT_EQ(CPI::RC_OK, phone->setStationName(u"Base"));
            ASSERT_EQ(CPI::RC_OK, devices->change(device));
        }
        CCF::PortDeviceConfigC item;
        ASSERT_EQ(CPI::RC_OK, item.get());
        ASSERT_EQ(CPI::RC_OK, item.setDeviceActiveOnPort(device, LINK_PORT));
        ASSERT_EQ(CPI::RC_OK, item.activate(false));
        CCF::PortDeviceConfigC active;
        ASSERT_EQ(CPI::RC_OK, active.get());
        CCF::PortDeviceConfigC::DeviceProxyPtrT onPort = active.getDeviceOnPort(LINK_PORT);
        ASSERT_TRUE(onPort);
        if (auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(onPort.get())) {
            ASSERT_EQ(std::u16string(u"Base"), phone->getStationName());
        }
    }
    // The controller of the device on the link port as a radio, or null.
    static CDV::COM::RadioBaseC* linkPortRadio()
    {
        return dynamic_cast<CDV::COM::RadioBaseC*>(InterfaceController()->getRS232DeviceController(LINK_PORT));
    }
    // The satellite radio on the link port, waiting for a scripted radio's
    // answers as long as a loaded machine may take to deliver them (its own
    // wait is shorter than that).
    static void radioOnLinkPort()
    {
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(u"Satelline 3AS"));
        CDV::COM::RadioBaseC* radio = linkPortRadio();
        ASSERT_NE(nullptr, radio);
        radio->setAnswerTimeout(CDV::COM::TEST::ANSWERED_WITHIN_MS);
    }
    // The receiver as a rover taking RTCM 3 corrections on the link port.
    static void roverOnLinkPort()
    {
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(LINK_PORT);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
    }
    // The receiver's phone `name` on the link port of a rover, ready: the
    // device on the port (kept by the caller) and the phone as `PhoneT`.
    template <class PhoneT>
    static void phoneReadyOnLinkPort(const char16_t* name, CDV::COM::TEST::ScriptedModemC& handset,
                                     CCF::ITF::DeviceProxyPtrT& device, PhoneT*& phone)
    {
        ASSERT_NO_FATAL_FAILURE(putDeviceOnLinkPort(name));
        ASSERT_NO_FATAL_FAILURE(roverOnLinkPort());
        device = GBL::DeviceOnPort(LINK_PORT);
        phone = dynamic_cast<PhoneT*>(device.get());
        ASSERT_NE(phone, nullptr);
        ASSERT_TRUE(TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; }))
            << ::testing::PrintToString(handset.commands());
    }
    // A GSM handset that initialises, is unlocked and registered, and
    // connects to the station's number.
    static void answerAsGsm(CDV::COM::TEST::ScriptedModemC& handset)
    {
        for (const char* command : {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CBST=71,0,1\r", "ATH\r"}) {
            handset.answer(command, {OK_REPLY});
        }
        handset.answer("AT+CPIN?\r", {"\r\n+CPIN: READY\r\n\r\nOK\r\n"});
        handset.answer("AT+CREG?\r", {"\r\n+CREG: 0,1\r\n\r\nOK\r\n"});
        const std::string dial = std::string("ATD") + STATION_NUMBER + "\r";
        handset.answer(dial, {"\r\nCONNECT 9600\r\n"});
        handset.dataModeAfter(dial);
    }

    // A TDMA handset that initialises and is at home, with its serial
    // number and KRD.
    static void answerAsTdma(CDV::COM::TEST::ScriptedModemC& handset)
    {
        for (const char* command : {"AT\r", "AT&FE0Q0V1X4S0=0\r", "AT*ECTS=4,4,4,4\r", "AT+FLO=2\r", "AT+COS=4,1,2,0\r",
                                    "AT+CTA=1,1,2,0\r", "ATH\r", "AT+CPIN?\r"}) {
            handset.answer(command, {OK_REPLY});
        }
        handset.answer("AT*NSERV?\r", {"\r\n*NSERV: Home\r\n\r\nOK\r\n"});
        handset.answer("AT*NDSN?\r", {"\r\n*NDSN: 0x8A1B2C3D\r\n\r\nOK\r\n"});
        handset.answer("AT*EKRD?\r", {"\r\n*EKRD: KRD-0042\r\n\r\nOK\r\n"});
    }

    BSS::HAL::TEST::TestRootT m_root;
    TestSupport::PtyPair m_pty;
    QMN::TEST::SupervisionOffC m_supervisionOff; // outlives the firmware's thread
    std::thread m_firmware;
};

// The running firmware under screens: message boxes take the answers the
// test queues, and the screens' applications are gone before the firmware
// stops.
class LinkScreenTest : public LinkFirmwareTest {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        LinkFirmwareTest::TearDown();
    }
};

} // namespace GBL::TEST
