// Which users of a receiver port may share it: each item reports its
// port-user bits to the set, and each item's consistency check refuses the
// bits it may not share a port with.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "QcfTestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace QCF;

// The port the users compete for. sensor() and the NMEA test take PORT + 1 as the other port, so
// the tests work with ports 1 and 2.
constexpr unsigned char PORT = 1;

NotifyConfigItemC notification(unsigned char port)
{
    NotifyConfigItemC item;
    item.setActive(true);
    item.setPort(port);
    item.setMode(1);
    return item;
}

// One user of the port: activates itself into the current set, or checks
// itself against it.
struct UserT {
    const char* name;
    // The exact mask IsPortUsed() must return for PORT while this is the one active user. sensor()
    // can join two bits here.
    unsigned long bit;
    // Returns a CPI result code in both modes. The lambdas below build their item afresh on each
    // call, so nothing passes from an activation to a later check except through the current set.
    std::function<long(bool activate)> apply;
};

// Fits any item type that has activate() and checkConsistency(), which leaves the lambdas below to
// differ only in how they fill their item.
template <class Item>
long applyItem(Item& item, bool activate)
{
    return activate ? item.activate(false) : item.checkConsistency();
}

UserT nmea()
{
    return {"NMEA output", NmeaOutConfigC::PORT_USER, [](bool activate) {
                NmeaOutConfigC item;
                NmeaOutConfigItemC entry;
                entry.setActive(true);
                entry.setPort(PORT);
                item.m_vecItems.push_back(entry);
                return applyItem(item, activate);
            }};
}

UserT pps()
{
    return {"PPS notification", PPSOutConfigC::PORT_USER, [](bool activate) {
                PPSOutConfigC item;
                item.m_vecNotifications.push_back(notification(PORT));
                return applyItem(item, activate);
            }};
}

UserT events()
{
    return {"event notification", EventInOutConfigC::PORT_USER, [](bool activate) {
                EventInOutConfigC item;
                // The notification hangs on channel 1 rather than channel 0, so the port is
                // reported only if the item looks past its first channel.
                item.m_aChannels[1].notifications.push_back(notification(PORT));
                return applyItem(item, activate);
            }};
}

UserT correctionInput()
{
    return {"correction input", RtmeInConfigC::PORT_USER, [](bool activate) {
                RtmeInConfigC item;
                RtmeInConfigItemC entry;
                entry.setActive(true);
                entry.setPort(PORT);
                item.m_vecItems.push_back(entry);
                return applyItem(item, activate);
            }};
}

UserT correctionOutput()
{
    return {"correction output", RtmeOutConfigC::PORT_USER, [](bool activate) {
                RtmeOutConfigC item;
                RtmeOutConfigItemC entry;
                entry.setActive(true);
                entry.setPort(PORT);
                item.m_vecItems.push_back(entry);
                return applyItem(item, activate);
            }};
}

UserT hiddenPoint()
{
    return {"hidden-point device", HiddenPntConfigC::PORT_USER, [](bool activate) {
                HiddenPntConfigC item;
                HiddenPntConfigItemC entry;
                entry.setActive(true);
                entry.setPort(PORT);
                item.m_vecItems.push_back(entry);
                return applyItem(item, activate);
            }};
}

// A sensor can claim PORT in two independent ways: by being connected to it, or by sending
// notifications to it. With onPort false and notifying true the expected mask is
// NOTIFICATION_PORT_USER alone; with both false it would be 0.
template <class Item>
UserT sensor(const char* name, bool onPort, bool notifying)
{
    const unsigned long bit = (onPort ? Item::PORT_USER : 0) | (notifying ? Item::NOTIFICATION_PORT_USER : 0);
    return {name, bit, [onPort, notifying](bool activate) {
                Item item;
                MeteoTiltCfgItemC entry;
                entry.setActive(true);
                // A sensor that merely notifies stays active but sits on port 2, so port 1 sees
                // its notification and not the device itself.
                entry.setPort(onPort ? PORT : PORT + 1);
                if (notifying) {
                    entry.m_vecNotifications.push_back(notification(PORT));
                }
                item.m_vecItems.push_back(entry);
                return applyItem(item, activate);
            }};
}

class PortUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        POS::CTL::initControl();
        POS::SAT::init();
        m_configurator = std::make_unique<CorvoConfiguratorC>();
        m_configurator->getCorvoConfigSet(m_current);
        // A set file for the activations to store into.
        ASSERT_EQ(CPI::RC_OK, m_current->save());
        // The set is loaded back under the file name its own info reports, so the activations
        // start from a stored set. A failed ASSERT in SetUp makes GoogleTest skip the test body.
        CCF::InfoConfigC info;
        m_current->getInfoConfig(info);
        ASSERT_EQ(CPI::RC_OK, m_current->load(info.getFileName()));
    }

    // Every port user of the current set back to its empty default.
    void clearPortUsers()
    {
        // Activating a default-constructed item replaces what an earlier case left behind. Each
        // item type used in the cases table needs a line here; without it, its bit would survive
        // into the next case and stop the test at the zero check.
        EXPECT_EQ(CPI::RC_OK, NmeaOutConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, PPSOutConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, EventInOutConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, MeteoConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, TiltConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, RtmeInConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, RtmeOutConfigC().activate(false));
        EXPECT_EQ(CPI::RC_OK, HiddenPntConfigC().activate(false));
    }

    // Declared before m_configurator, so it is constructed first and destroyed last: the
    // configurator is gone before the drive root is.
    TEST::DriveRootT m_root;
    std::unique_ptr<CorvoConfiguratorC> m_configurator;
    // Filled in by getCorvoConfigSet() during SetUp; the fixture never deletes it.
    USR::CorvoUserConfigSetC* m_current = nullptr;
};

} // namespace

TEST_F(PortUsersTest, UsersShareAPortOnlyWhereTheirBitMasksAllowIt)
{
    // The present user is activated, while the joining user is only checked against it. The order
    // matters because the verdict comes from the joining item's own check, which is why several
    // pairs appear both ways round.
    struct CaseT {
        UserT present;
        UserT joining;
        bool consistent;
    };
    // NMEA output and notifications may share a port, while a sensor, a correction stream or a
    // hidden-point device does not share it. Compare the meteo rows joined by NMEA: as a
    // notification the sensor sits on port 2 and NMEA is accepted on port 1, as a device on port 1
    // it is refused.
    const CaseT cases[] = {
        {nmea(), pps(), true},
        {pps(), nmea(), true},
        {nmea(), events(), true},
        {events(), pps(), true},
        {sensor<MeteoConfigC>("meteo notification", false, true), nmea(), true},
        {sensor<TiltConfigC>("tilt notification", false, true), events(), true},
        {sensor<MeteoConfigC>("meteo sensor", true, false), sensor<TiltConfigC>("tilt sensor", true, false), false},
        {sensor<TiltConfigC>("tilt sensor", true, false), sensor<MeteoConfigC>("meteo sensor", true, false), false},
        {nmea(), sensor<MeteoConfigC>("meteo sensor", true, false), false},
        {sensor<MeteoConfigC>("meteo sensor", true, false), nmea(), false},
        {sensor<MeteoConfigC>("meteo sensor", true, false), pps(), false},
        {sensor<TiltConfigC>("tilt sensor", true, false), events(), false},
        {events(), sensor<TiltConfigC>("tilt sensor", true, false), false},
        {correctionInput(), nmea(), false},
        {nmea(), correctionInput(), false},
        {correctionInput(), correctionOutput(), false},
        {correctionOutput(), correctionInput(), false},
        {correctionOutput(), pps(), false},
        {events(), correctionOutput(), false},
        {hiddenPoint(), sensor<MeteoConfigC>("meteo notification", false, true), false},
        {sensor<MeteoConfigC>("meteo sensor", true, false), hiddenPoint(), false},
        {hiddenPoint(), correctionOutput(), false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::string(c.present.name) + " then " + c.joining.name);
        clearPortUsers();
        // Both ASSERTs abandon the remaining cases, since a port that is not empty or a present
        // user that failed to activate would make the later verdicts meaningless.
        ASSERT_EQ(0u, m_current->IsPortUsed(PORT));
        ASSERT_EQ(CPI::RC_OK, c.present.apply(true));
        // Compares the whole mask, so an extra bit fails as well as a missing one.
        EXPECT_EQ(c.present.bit, m_current->IsPortUsed(PORT));
        EXPECT_EQ(c.consistent ? CPI::RC_OK : CPI::RC_NOTOK, c.joining.apply(false));
    }
}

TEST_F(PortUsersTest, NmeaEntriesOnOnePortAndAZdaSentenceOffTheRateAreRefused)
{
    NmeaOutConfigC item;
    NmeaOutConfigItemC entry;
    entry.setActive(true);
    entry.setPort(PORT);
    // Two identical active entries both claim port 1, which is refused inside the item itself;
    // moving the second to port 2 resolves it.
    item.m_vecItems = {entry, entry};
    EXPECT_EQ(CPI::RC_NOTOK, item.checkConsistency());
    item.m_vecItems[1].setPort(PORT + 1);
    EXPECT_EQ(CPI::RC_OK, item.checkConsistency());

    // Refers into the first entry of m_vecItems, so it must not be used after the push_back below,
    // which may reallocate the vector. The name check guards the assumption that ZDA is the last
    // message.
    NmeaMessageCfgT& zda = item.m_vecItems[0].m_aMessageCfg.back();
    ASSERT_STREQ("ZDA", zda.getName());
    zda.use = true;
    zda.outputTrigger = 1;
    EXPECT_EQ(CPI::RC_NOTOK, item.checkConsistency());
    zda.outputTrigger = 0;
    EXPECT_EQ(CPI::RC_OK, item.checkConsistency());
    // The first two entries were accepted just above, so the refusal comes from adding this
    // default third one.
    item.m_vecItems.push_back(NmeaOutConfigItemC{});
    EXPECT_EQ(CPI::RC_NOTOK, item.checkConsistency());
}
