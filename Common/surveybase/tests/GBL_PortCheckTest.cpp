// The port check over the users of one port in a configuration set on a
// fresh drive root: for each (users of the port, interface to configure,
// device on the port and the kind it is wanted for, the user's answer) the
// check's answer and exactly the users left on the port, read back from
// the set through the set's own port-user mask. Each row checks a set of
// its own, not the current one, which stays as it was.
#include "GBL_ConfigRealTimeModeModel.h"
#include "GBL_PortCheck.h"
#include "GblConfigScreenFixture.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ConfigASCIIInputModel.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace GblPortCheckTests {

constexpr unsigned char PORT = 2;
constexpr long YES = 4;
constexpr long NO = 8;
constexpr long NO_ANSWER = 0; // the check must not ask

enum class UsersT { None, Nmea1, PpsNotify, EventNotify, RealTimeIn, Tilt };

class PortCheckTest : public GBL::TEST::ConfigScreenFixture {
protected:
    QCF::NotifyConfigItemC Notification(unsigned char port, unsigned char kind)
    {
        QCF::NotifyConfigItemC entry;
        entry.setDefault();
        entry.setPort(port);
        entry.setMode(kind);
        entry.setActive(true);
        return entry;
    }
    void Put(UsersT users, CCF::ConfigSetProxyPtrT proxy)
    {
        switch (users) {
        case UsersT::None:
            break;
        case UsersT::Nmea1: {
            QCF::NmeaOutConfigC nmea;
            QCF::NmeaOutConfigItemC entry;
            entry.setActive(true);
            entry.setPort(PORT);
            nmea.m_vecItems = {entry};
            ASSERT_EQ(CPI::RC_OK, nmea.activate(proxy, false));
            break;
        }
        case UsersT::PpsNotify: {
            QCF::PPSOutConfigC pps;
            ASSERT_EQ(CPI::RC_OK, pps.get(proxy));
            pps.m_bPPSOn = true;
            pps.m_vecNotifications = {Notification(PORT, 1)};
            ASSERT_EQ(CPI::RC_OK, pps.activate(proxy, false));
            break;
        }
        case UsersT::EventNotify: {
            QCF::EventInOutConfigC events;
            ASSERT_EQ(CPI::RC_OK, events.get(proxy));
            events.m_aChannels[1].notifications = {Notification(PORT, 2)};
            ASSERT_EQ(CPI::RC_OK, events.activate(proxy, false));
            break;
        }
        case UsersT::RealTimeIn: {
            GBL::ConfigRealTimeModeModelC realTime;
            realTime.SetConfigSetProxy(proxy);
            ASSERT_TRUE(realTime.LoadConfigData());
            realTime.SetRealTimeMode(GBL::ConfigRealTimeModeModelC::RTM_Rover);
            realTime.SetPort(PORT);
            QCF::RtmeInConfigC in;
            QCF::RtmeOutConfigC out;
            realTime.GetActivationData(in, out);
            ASSERT_EQ(CPI::RC_OK, in.activate(proxy, false));
            ASSERT_EQ(CPI::RC_OK, out.activate(proxy, false));
            break;
        }
        case UsersT::Tilt: {
            QCF::TiltConfigC tilt;
            QCF::MeteoTiltCfgItemC sensor;
            sensor.setDefault();
            sensor.setActive(true);
            sensor.setPort(PORT);
            tilt.m_vecItems = {sensor};
            ASSERT_EQ(CPI::RC_OK, tilt.activate(proxy, false));
            break;
        }
        }
    }
    unsigned long Users(unsigned char port, CCF::ConfigSetProxyPtrT proxy)
    {
        return m_configurator->IsPortUsed(port, proxy);
    }
    // A check as the framework makes it: by its command id.
    static std::unique_ptr<GBL::PortCheckC> NewCheck()
    {
        auto* check = dynamic_cast<GBL::PortCheckC*>(ABL::CommandFactoryContainerC::Instance()->CreateCommandObject(964));
        EXPECT_NE(check, nullptr) << "command 964 is the port check";
        return std::unique_ptr<GBL::PortCheckC>(check);
    }
};

TEST_F(PortCheckTest, EachUserOfThePortIsKeptOrSwitchedOffInTheCheckedSet)
{
    using Kind = ABL::DevicesModelC;
    struct CaseT {
        const char* what;
        UsersT users;
        unsigned long before;
        uint16_t interfaceId;
        const char16_t* device;
        Kind::DMC_DeviceMgntConfig kind;
        long answer;
        long result;
        unsigned long after;
    };
    // clang-format off
    const CaseT cases[] = {
        {"free, a serial device for a general use",  UsersT::None,        0,          2013, u"RS232",         Kind::DMC_GENERAL_2,  NO_ANSWER, 1, 0},
        {"free, a radio for kind 20",                UsersT::None,        0,          2013, u"Satelline 3AS", Kind::DMC_GENERAL_20, NO_ANSWER, 2, 0},
        {"free, a phone for a general use",          UsersT::None,        0,          2013, u"GSM",           Kind::DMC_GENERAL_2,  NO_ANSWER, 1, 0},
        {"free, no device",                          UsersT::None,        0,          2124, nullptr,          Kind::DMC_TILT,       NO_ANSWER, 1, 0},
        {"NMEA output 1 on its own port",            UsersT::Nmea1,       0x8,        2126, nullptr,          Kind::DMC_GENERAL_2,  NO_ANSWER, 1, 0x8},
        {"NMEA output 1 given up",                   UsersT::Nmea1,       0x8,        2013, u"RS232",         Kind::DMC_GENERAL_2,  YES,       1, 0},
        {"NMEA output 1 kept",                       UsersT::Nmea1,       0x8,        2013, u"RS232",         Kind::DMC_GENERAL_2,  NO,        0, 0x8},
        {"PPS notification given up to a tilt",      UsersT::PpsNotify,   0x10000000, 2124, u"Tilt MD900-T",  Kind::DMC_TILT,       YES,       1, 0},
        {"event notification shared with PPS",       UsersT::EventNotify, 0x80000000, 2118, nullptr,          Kind::DMC_GENERAL_2,  NO_ANSWER, 1, 0x80000000},
        {"event notification given up to NMEA",      UsersT::EventNotify, 0x80000000, 2196, nullptr,          Kind::DMC_GENERAL_2,  YES,       1, 0},
        {"rover input makes way for the reference",  UsersT::RealTimeIn,  0x10,       2116, u"Satelline 3AS", Kind::DMC_GENERAL_1,  NO_ANSWER, 1, 0},
        {"tilt on its own port",                     UsersT::Tilt,        0x4,        2124, u"Tilt MD900-T",  Kind::DMC_TILT,       NO_ANSWER, 1, 0x4},
        {"tilt given up, its sensor unsuited",       UsersT::Tilt,        0x4,        2126, u"Tilt MD900-T",  Kind::DMC_GENERAL_2,  YES,       2, 0},
    };
    // clang-format on
    int row = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        const CCF::ConfigSetProxyPtrT checked = OtherSet(("row" + std::to_string(++row) + ".xfg").c_str());
        Put(c.users, checked);
        ASSERT_EQ(Users(PORT, checked), c.before);
        auto check = NewCheck();
        ASSERT_NE(check, nullptr);
        ASSERT_TRUE(check->SetPort(PORT));
        check->SetCommonConfigSetProxy(checked);
        if (c.device != nullptr) {
            check->SetVisitorDevice(m_devices->Find(c.device));
            ASSERT_NE(check->GetDeviceProxy(), nullptr);
        }
        check->SetInterfaceConfig(c.kind);
        check->SetInterfaceConfigID(c.interfaceId);
        ABL::MessageAnswersC::Clear();
        if (c.answer != NO_ANSWER) {
            ABL::MessageAnswersC::Push(c.answer);
        }
        EXPECT_EQ(check->Execute(), c.result);
        long unasked = 0;
        EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the question was asked when expected";
        EXPECT_EQ(Users(PORT, checked), c.after);
        EXPECT_EQ(Users(PORT, {}), 0u) << "the current set untouched";
        ABL::MessageAnswersC::Clear();
    }
}

// A query reports and changes nothing, then the check runs normally.
TEST_F(PortCheckTest, AQueryRunReportsThenTheNextRunIsNormal)
{
    Put(UsersT::Nmea1, {});
    auto check = NewCheck();
    ASSERT_TRUE(check->SetPort(PORT));
    check->SetInterfaceConfigID(2013);
    check->SetQueryOnly(true);
    EXPECT_EQ(check->Execute(), 4);
    EXPECT_FALSE(check->IsQueryOnly());
    EXPECT_EQ(Users(PORT, {}), 0x8u);
    ABL::MessageAnswersC::Push(NO);
    EXPECT_EQ(check->Execute(), 0) << "asked this time, and kept";
    EXPECT_EQ(Users(PORT, {}), 0x8u);
    check->SetQueryOnly(true);
    check->SetInterfaceConfigID(2126);
    EXPECT_EQ(check->Execute(), 2) << "the same interface";
}

// The internet on the port holds the network ports too: giving it up frees
// every user of ports 6 to 8 and switches the internet off.
TEST_F(PortCheckTest, AnInternetHolderFreesEveryUserOfTheNetworkPorts)
{
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    const CCF::ConfigSetProxyPtrT set = OtherSet("internet.xfg");
    CCF::SerialNetConfigC internet;
    ASSERT_EQ(CPI::RC_OK, internet.get(set));
    CCF::PPPConfigItemC link;
    link.setActive(true);
    link.setPort(PORT);
    internet.getEntries() = {link};
    ASSERT_EQ(CPI::RC_OK, internet.activate(set, false));
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC first;
    first.setActive(true);
    first.setPort(7);
    QCF::NmeaOutConfigItemC second = first;
    second.setPort(8);
    nmea.m_vecItems = {first, second};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(set, false));
    QCF::PPSOutConfigC pps;
    ASSERT_EQ(CPI::RC_OK, pps.get(set));
    pps.m_bPPSOn = true;
    pps.m_vecNotifications = {Notification(6, 1)};
    ASSERT_EQ(CPI::RC_OK, pps.activate(set, false));
    ASSERT_EQ(Users(PORT, set), 0x800u);
    ASSERT_EQ(Users(6, set), 0x10000000u);
    ASSERT_EQ(Users(7, set), 0x8u);

    auto check = NewCheck();
    ASSERT_TRUE(check->SetPort(PORT));
    check->SetCommonConfigSetProxy(set);
    check->SetInterfaceConfigID(2013);
    ABL::MessageAnswersC::Push(YES);
    EXPECT_EQ(check->Execute(), 1);
    for (const unsigned char port : {PORT, static_cast<unsigned char>(6), static_cast<unsigned char>(7),
                                     static_cast<unsigned char>(8)}) {
        EXPECT_EQ(Users(port, set), 0u) << "port " << int(port);
    }

    auto serialOnly = NewCheck();
    CCF::ITF::PortListC serial;
    serial.emplace_back(1, 0, 1);
    serialOnly->SetCommonConfigSetProxy(set);
    Put(UsersT::Nmea1, set);
    EXPECT_TRUE(serialOnly->ReleaseNetPorts(serial));
    EXPECT_EQ(Users(PORT, set), 0x8u) << "serial ports are not released";
}

// A user that cannot be switched off (the set's file cannot be written
// any more): the check says so and answers 0, and the port's users are as
// they were (the output the current set took off before its store failed
// is on again).
TEST_F(PortCheckTest, AUserThatCannotBeSwitchedOffMakesTheCheckAnswerZero)
{
    Put(UsersT::Nmea1, {});
    ASSERT_EQ(Users(PORT, {}), 0x8u);
    const std::filesystem::path folder = m_root.ramDisk("Config");
    const std::filesystem::path aside = m_root.ramDisk("Config.aside");
    std::filesystem::rename(folder, aside);
    std::ofstream(folder.string()) << "a file where the folder was";

    auto check = NewCheck();
    ASSERT_TRUE(check->SetPort(PORT));
    check->SetInterfaceConfigID(2013);
    ABL::MessageAnswersC::Push(YES);
    ABL::MessageAnswersC::Push(2); // the error box
    const long result = check->Execute();
    long unasked = 0;
    const bool leftOver = ABL::MessageAnswersC::Take(unasked);
    std::filesystem::remove(folder);
    std::filesystem::rename(aside, folder);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(leftOver) << "the refusal was shown";
    EXPECT_EQ(Users(PORT, {}), 0x8u) << "all or nothing: the output keeps the port";
}

// A set whose receiver items cannot be read (a common set of no receiver):
// the snapshot of the port's users is incomplete, so a later refusal could
// not put them back. The check switches nobody off, says so and answers 0.
TEST_F(PortCheckTest, AUserSetThatCannotBeSnapshotKeepsItsUsers)
{
    const CCF::ConfigSetProxyPtrT common(
        new CCF::CommonConfigSetProxyC(nullptr, new CCF::USR::CommonUserConfigSetC, false));
    QCF::NmeaOutConfigC receiverItem;
    ASSERT_NE(receiverItem.get(common), CPI::RC_OK) << "the receiver's items cannot be read from this set";
    ABL::ConfigASCIIInputModelC ascii;
    ascii.SetConfigSetProxy(common);
    ASSERT_TRUE(ascii.LoadConfigData());
    ascii.SetDeviceUsed(true);
    ascii.SetPort(PORT);
    ASSERT_TRUE(ascii.StoreConfigData());
    ASSERT_EQ(Users(PORT, common), 0x40u);

    auto check = NewCheck();
    ASSERT_TRUE(check->SetPort(PORT));
    check->SetCommonConfigSetProxy(common);
    check->SetInterfaceConfigID(2126);
    ABL::MessageAnswersC::Clear();
    ABL::MessageAnswersC::Push(YES);
    ABL::MessageAnswersC::Push(2); // the error box
    EXPECT_EQ(check->Execute(), 0);
    long unasked = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "the question was asked and the refusal shown";
    EXPECT_EQ(Users(PORT, common), 0x40u) << "the ASCII input keeps its port";
    ABL::MessageAnswersC::Clear();
}

// Both event inputs tell their events on the port: giving the port up
// switches both off, so the new user is alone on it.
TEST_F(PortCheckTest, GivingUpAPortSwitchesOffEveryEventNotificationOnIt)
{
    const CCF::ConfigSetProxyPtrT set = OtherSet("events.xfg");
    QCF::EventInOutConfigC events;
    ASSERT_EQ(CPI::RC_OK, events.get(set));
    events.m_aChannels[0].notifications = {Notification(PORT, 1)};
    events.m_aChannels[1].notifications = {Notification(PORT, 2)};
    ASSERT_EQ(CPI::RC_OK, events.activate(set, false));
    ASSERT_EQ(Users(PORT, set), 0x80000000u);

    auto check = NewCheck();
    ASSERT_TRUE(check->SetPort(PORT));
    check->SetCommonConfigSetProxy(set);
    check->SetInterfaceConfigID(2126);
    ABL::MessageAnswersC::Push(YES);
    EXPECT_EQ(check->Execute(), 1);
    EXPECT_EQ(Users(PORT, set), 0u);
    ASSERT_EQ(CPI::RC_OK, events.get(set));
    for (const QCF::EventChannelCfgT& input : events.m_aChannels) {
        ASSERT_FALSE(input.notifications.empty());
        EXPECT_FALSE(input.notifications.front().isActive());
        EXPECT_EQ(input.notifications.front().getMode(), 0);
    }
}

// The network release switches off what sits on the network ports and
// nothing on a serial port: the second NMEA output on port 2 stays.
TEST_F(PortCheckTest, TheNetworkReleaseLeavesTheSerialPortsAlone)
{
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    const CCF::ConfigSetProxyPtrT set = OtherSet("release.xfg");
    QCF::NmeaOutConfigC nmea;
    QCF::NmeaOutConfigItemC onNetwork;
    onNetwork.setActive(true);
    onNetwork.setPort(7);
    QCF::NmeaOutConfigItemC onSerial = onNetwork;
    onSerial.setPort(PORT);
    nmea.m_vecItems = {onNetwork, onSerial};
    ASSERT_EQ(CPI::RC_OK, nmea.activate(set, false));
    ASSERT_EQ(Users(7, set), 0x8u);
    ASSERT_EQ(Users(PORT, set), 0x8u);

    auto check = NewCheck();
    check->SetCommonConfigSetProxy(set);
    CCF::ITF::PortListC ports;
    m_configurator->getCorvoInterfController()->getPortList(ports);
    EXPECT_TRUE(check->ReleaseNetPorts(ports));
    EXPECT_EQ(Users(7, set), 0u);
    EXPECT_EQ(Users(PORT, set), 0x8u) << "the serial output stays";
}

} // namespace GblPortCheckTests

