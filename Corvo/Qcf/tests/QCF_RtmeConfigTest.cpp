// The correction links and the other port-bound items applied to a running
// configurator: the links take their ports and give them back, NTRIP
// credentials stay in the set file, occupations get their stop criterion.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortConnector.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "QcfTestRoot.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace QCF;

// The two values differ, so a hit in the password test tells which link it came from.
constexpr char CLIENT_PASSWORD[] = "client-Pa55word";
constexpr char SERVER_PASSWORD[] = "server-Pa55word";

// Builds an input item without applying it. Tests change format, port kind or the active flag of
// entry 0 first and then call activate() or checkConsistency().
RtmeInConfigC ntripInput(unsigned char port)
{
    RtmeInConfigC item;
    RtmeInConfigItemC entry;
    entry.setActive(true);
    entry.setPort(port);
    entry.m_ucFormat = FORMAT_RTCM3;
    entry.m_ucCasterType = CASTER_NTRIP;
    std::strcpy(entry.m_szNtripUser, "surveyor");
    std::strcpy(entry.m_szNtripPassword, CLIENT_PASSWORD);
    std::strcpy(entry.m_szNtripMountPoint, "RTCM3");
    // Assigning the list replaces whatever the default item holds, so m_vecItems[0] is this entry
    // in the tests that edit it.
    item.m_vecItems = {entry};
    return item;
}

// Unlike the input helper, this one adds a second entry left at its defaults. Port 2 is still
// expected to be taken just once, by the first entry.
RtmeOutConfigC cmrOutput(unsigned char port)
{
    RtmeOutConfigC item;
    RtmeOutConfigItemC entry;
    entry.setActive(true);
    entry.setPort(port);
    entry.m_ucFormat = FORMAT_CMR;
    entry.m_ucCasterType = CASTER_NTRIP;
    std::strcpy(entry.m_szNtripPassword, SERVER_PASSWORD);
    std::strcpy(entry.m_szNtripMountPoint, "BASE");
    item.m_vecItems = {entry, RtmeOutConfigItemC{}};
    return item;
}

// The outside world's side of the ports: every call as one line.
class RecordingConnectorC : public CCF::ITF::PortConnectorI {
public:
    // Notes only which of the two pointers is set, not their values: port 1 with a null reader and
    // a writer becomes "connect 1 writer".
    long connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer) override
    {
        return record("connect " + std::to_string(index) + (reader ? " reader" : "") + (writer ? " writer" : ""));
    }
    long setTerminalMode(unsigned char index, bool on) override
    {
        return record("terminal " + std::to_string(index) + (on ? " on" : " off"));
    }
    long setPortReader(unsigned char index, BSS::BIO::ReaderC* reader) override
    {
        return record("reader " + std::to_string(index) + (reader ? " set" : " none"));
    }
    long disconnectPort(unsigned char index) override { return record("disconnect " + std::to_string(index)); }

    // The calls once `count` have arrived from the command task; the test
    // fails when fewer arrive within a generous bound.
    std::vector<std::string> awaitCalls(size_t count)
    {
        // An EXPECT and not an ASSERT, so a shortfall still returns the list and the caller's
        // comparison shows which calls are absent.
        EXPECT_TRUE(TestSupport::eventually([&] { return calls().size() >= count; }))
            << calls().size() << " of " << count << " calls arrived";
        // The copy may hold more than `count` lines. A surplus call that has arrived by now makes
        // the caller's comparison fail too.
        return calls();
    }

private:
    // Answers RC_OK to every call, so the interface controller sees a connector on which each step
    // succeeds.
    long record(const std::string& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        return CPI::RC_OK;
    }
    // Returns a copy made under the lock, because the command task may append while the test
    // thread is still reading.
    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

    std::mutex m_mutex;
    // In order of arrival and not cleared between steps, so a later expectation has to list the
    // earlier calls as well.
    std::vector<std::string> m_calls;
};

// A normal occupation that shows whether it stops by itself.
class ProbeOccupationC : public QSC::SVY::NormalOccupationC {
public:
    using OccupationC::getAutoStop;
};

// The items under test get no reference to the configurator, yet what they apply shows in
// m_configurator and m_current. The fixture therefore builds the configurator before a test
// applies its first item.
class RtmeConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        POS::CTL::initControl();
        POS::SAT::init();
        m_configurator = std::make_unique<CorvoConfiguratorC>();
        // Hands out a pointer to the configurator's current set. The fixture does not delete it
        // and uses it only while the configurator lives.
        m_configurator->getCorvoConfigSet(m_current);
        // The fresh drive root holds directories but no set, so the set is saved before load()
        // looks for it under its own file name.
        ASSERT_EQ(CPI::RC_OK, m_current->save());
        CCF::InfoConfigC info;
        m_current->getInfoConfig(info);
        ASSERT_EQ(CPI::RC_OK, m_current->load(info.getFileName()));
        // The password test compares this string with the paths of a directory walk, so it has to
        // be built from the same RAM disk prefix. A set named X gives Config/X.ffg below that
        // prefix.
        m_setFile = m_root.ramDisk("Config/" + std::string(info.getFileName()) + ".ffg");
    }

    // A port takes a free write only while no interface is on it.
    bool portIsFree(unsigned char port)
    {
        const unsigned char probe[] = {'?'};
        // Only RC_NOTOK counts as taken; any other result of the one-byte write counts as free.
        return m_configurator->getCorvoInterfController()->writeToFreePort(port, 0, probe, sizeof(probe), 0) !=
               CPI::RC_NOTOK;
    }

    // Declared before the configurator, so it is built first and destroyed last: the paths still
    // point into the temporary directory while the configurator is torn down.
    TEST::DriveRootT m_root;
    std::unique_ptr<CorvoConfiguratorC> m_configurator;
    USR::CorvoUserConfigSetC* m_current = nullptr;
    std::string m_setFile;
};

} // namespace

TEST_F(RtmeConfigTest, CorrectionLinksTakeTheirPortsAndGiveThemBack)
{
    // The starting state matters: without it, a port found taken later could not be put down to
    // the links.
    ASSERT_TRUE(portIsFree(1));
    ASSERT_TRUE(portIsFree(2));
    EXPECT_FALSE(m_configurator->isRtmeInConfigured());

    ASSERT_EQ(CPI::RC_OK, ntripInput(1).activate(false));
    ASSERT_EQ(CPI::RC_OK, cmrOutput(2).activate(false));
    EXPECT_FALSE(portIsFree(1));
    EXPECT_FALSE(portIsFree(2));
    // Port 3 is named by neither link. It shows that the probe can still succeed at this point, so
    // the two refusals above come from the links.
    EXPECT_TRUE(portIsFree(3));
    EXPECT_TRUE(m_configurator->isRtmeInConfigured());
    EXPECT_TRUE(m_configurator->isRtmeOutConfigured());
    // IsPortUsed() answers with the code of the kind of item on the port, so this also tells the
    // input from the output.
    EXPECT_EQ(RtmeInConfigC::PORT_USER, m_current->IsPortUsed(1));
    EXPECT_EQ(RtmeOutConfigC::PORT_USER, m_current->IsPortUsed(2));

    // The output may not join the input's port; the input item refuses a
    // port the output holds.
    EXPECT_EQ(CPI::RC_NOTOK, cmrOutput(1).checkConsistency());
    EXPECT_EQ(CPI::RC_NOTOK, ntripInput(2).checkConsistency());

    // An input whose first entry is off removes the input and succeeds.
    RtmeInConfigC off = ntripInput(1);
    // Port and format stay filled in; the flag of the first entry alone decides that the input is
    // removed.
    off.m_vecItems[0].setActive(false);
    ASSERT_EQ(CPI::RC_OK, off.activate(false));
    EXPECT_TRUE(portIsFree(1));
    EXPECT_FALSE(m_configurator->isRtmeInConfigured());
    // The other way to remove a link: an output item as constructed, without the helper's entries.
    ASSERT_EQ(CPI::RC_OK, RtmeOutConfigC().activate(false));
    EXPECT_TRUE(portIsFree(2));
    EXPECT_FALSE(m_configurator->isRtmeOutConfigured());
}

TEST_F(RtmeConfigTest, NtripInputAndCmrOutputReachTheOutsideWorldInterfaceInOrder)
{
    RecordingConnectorC connector;
    ITF::CorvoInterfControllerC* interfaces = m_configurator->getCorvoInterfController();
    // Set before the task starts and before a link is applied, so that the first call on a port is
    // already recorded.
    interfaces->setOWIPortConnector(&connector);
    BSS::TSK::CommandTaskC* task = m_configurator->getConfiguratorTask();
    task->start(BSS::TSK::StartModeT{});

    // The input's port is taken from the outside world, which may still
    // write to it; the output's port is taken whole.
    ASSERT_EQ(CPI::RC_OK, ntripInput(1).activate(false));
    ASSERT_EQ(CPI::RC_OK, cmrOutput(2).activate(false));
    // Three calls for two links: the input's port is disconnected and then connected again with a
    // writer alone, while the output's port gets no second call.
    const std::vector<std::string> taken = {"disconnect 1", "connect 1 writer", "disconnect 2"};
    EXPECT_EQ(taken, connector.awaitCalls(taken.size()));

    // Both links off: the ports go back with reader and writer.
    ASSERT_EQ(CPI::RC_OK, RtmeInConfigC().activate(false));
    ASSERT_EQ(CPI::RC_OK, RtmeOutConfigC().activate(false));
    // The recorder keeps its history, so the two new calls are appended to the first three and
    // five are awaited.
    std::vector<std::string> all = taken;
    all.insert(all.end(), {"connect 1 reader writer", "connect 2 reader writer"});
    EXPECT_EQ(all, connector.awaitCalls(all.size()));

    task->stop(BSS::TSK::StopModeT{});
    // The command task makes the calls on the connector, so it has to be at rest before the
    // connector is taken away.
    EXPECT_TRUE(task->waitForStop(TestSupport::HANG_BOUND_MS));
    // The connector is a local of this test, while the fixture's configurator outlives the body
    // and must not keep a pointer to it.
    interfaces->setOWIPortConnector(nullptr);
}

TEST_F(RtmeConfigTest, DeveloperEntriesPutLinksOnAPortAndTakeThemOff)
{
    // The first argument is the port. As second argument, 1 for the output and 0 for the input put
    // a link on; 7 takes either off again.
    testRealtimeOut(2, 1);
    testRealtimeIn(1, 0);
    EXPECT_FALSE(portIsFree(2));
    EXPECT_FALSE(portIsFree(1));
    RtmeOutConfigC output;
    // get() fills a new item from the settings in force, so the checks below see what the entry
    // function applied.
    ASSERT_EQ(CPI::RC_OK, output.get());
    // An ASSERT, since the lines below index entry 0 and must not run on an empty list.
    ASSERT_EQ(1u, output.m_vecItems.size());
    EXPECT_EQ(FORMAT_RTCM3, output.m_vecItems[0].m_ucFormat);
    EXPECT_EQ(2000u, output.m_vecItems[0].m_ulRtcm3DataRate);
    testRealtimeOut(2, 7);
    testRealtimeIn(1, 7);
    EXPECT_TRUE(portIsFree(2));
    EXPECT_TRUE(portIsFree(1));
}

TEST_F(RtmeConfigTest, SatelliteAugmentationNeedsTheSatelliteSettingsSwitch)
{
    RtmeInConfigC sbas = ntripInput(1);
    sbas.m_vecItems[0].m_ucFormat = FORMAT_SBAS;
    sbas.m_vecItems[0].setPortKind(0);
    SatSettingsConfigC satellites;
    ASSERT_EQ(CPI::RC_OK, satellites.get());
    // A precondition of the case: with the switch already on, the refusal below would have another
    // cause.
    ASSERT_FALSE(satellites.isSbasOn());
    EXPECT_EQ(CPI::RC_NOTOK, sbas.activate(false));
    // A refused item must leave no trace, so the port named in it is still free.
    EXPECT_TRUE(portIsFree(1));
}

TEST_F(RtmeConfigTest, NtripPasswordsReachNoOutputAndOnlyTheSetFile)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // EXPECT and not ASSERT while the capture runs: a failed ASSERT would leave the body with
    // stdout and stderr still captured.
    EXPECT_EQ(CPI::RC_OK, ntripInput(1).activate(true));
    EXPECT_EQ(CPI::RC_OK, cmrOutput(2).activate(true));
    EXPECT_EQ(CPI::RC_OK, m_current->save());
    // Both captures end before the checks, so that the messages of a failing check are printed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* password : {CLIENT_PASSWORD, SERVER_PASSWORD}) {
        SCOPED_TRACE(password);
        EXPECT_EQ(std::string::npos, out.find(password));
        EXPECT_EQ(std::string::npos, err.find(password));
        // Walks the whole RAM disk and not just Config, so a copy in a temporary or default
        // directory would be found as well.
        for (const auto& file : std::filesystem::recursive_directory_iterator(m_root.ramDisk(""))) {
            if (!file.is_regular_file()) {
                continue;
            }
            const auto bytes = TestSupport::readBytes(file.path().string());
            // The search leaves out the terminating zero, so the password is found whatever byte
            // follows it, also inside a longer text or record.
            const bool holds = std::search(bytes.begin(), bytes.end(), password, password + std::strlen(password)) !=
                               bytes.end();
            // The set file keeps the record layout that stored sets and
            // peers rely on; nothing else holds the password.
            EXPECT_EQ(file.path().string() == m_setFile, holds) << file.path();
        }
    }
}

TEST_F(RtmeConfigTest, NormalOccupationsGetTheStopCriterionOfTheirKindOfWork)
{
    OccupationConfigC item;
    item.m_bAutoStop = true;
    item.m_ucPostProcessingStop = TIME_INDICATOR;
    item.m_ucRealtimeStop = TIME_INDICATOR; // not a real-time criterion: cleared

    item.m_ucPointOccupation = OccupationConfigC::INSTANTANEOUS_OCCUPATION;
    ProbeOccupationC refused;
    // This kind of work is refused although automatic stop is asked for, and the occupation passed
    // in keeps its automatic stop off.
    EXPECT_EQ(CPI::RC_NOTOK, item.initNormalOccupation(refused));
    EXPECT_FALSE(refused.getAutoStop());

    item.m_ucPointOccupation = OccupationConfigC::NORMAL_OCCUPATION;
    // A criterion beyond the known ones is reported and leaves the
    // indicator; the occupation still stops by itself.
    item.m_ucPostProcessingStop = SAT_TIME_INDICATOR + 1;
    ProbeOccupationC unknown;
    EXPECT_EQ(CPI::RC_OK, item.initNormalOccupation(unknown));
    EXPECT_TRUE(unknown.getAutoStop());
    // Back to a known criterion, so that the two passes below differ only in whether a real-time
    // input is configured.
    item.m_ucPostProcessingStop = TIME_INDICATOR;
    for (bool realtime : {false, true}) {
        SCOPED_TRACE(realtime);
        RtmeInConfigC input = ntripInput(1);
        input.m_vecItems[0].setActive(realtime);
        // In the first pass the entry is off, which removes the input and still succeeds; in the
        // second it is on. isRtmeInConfigured() therefore has to equal the loop variable.
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        ASSERT_EQ(realtime, m_configurator->isRtmeInConfigured());
        ProbeOccupationC occupation;
        EXPECT_EQ(CPI::RC_OK, item.initNormalOccupation(occupation));
        // Holds in the real-time pass too, where the item's criterion is the one that gets
        // cleared: losing the criterion does not switch the automatic stop off.
        EXPECT_TRUE(occupation.getAutoStop());
    }
}

TEST_F(RtmeConfigTest, OneHiddenPointDeviceOnAPortOfItsOwn)
{
    HiddenPntConfigC item;
    HiddenPntConfigItemC entry;
    entry.setActive(true);
    entry.setPort(3);
    // The same entry twice is refused; once pop_back() has left a single one, the item is
    // accepted.
    item.m_vecItems = {entry, entry};
    EXPECT_EQ(CPI::RC_NOTOK, item.checkConsistency());
    item.m_vecItems.pop_back();
    ASSERT_EQ(CPI::RC_OK, item.activate(false));
    EXPECT_FALSE(portIsFree(3));
    EXPECT_EQ(HiddenPntConfigC::PORT_USER, m_current->IsPortUsed(3));
    // The exclusion works across kinds of items: a correction output may not name the port that
    // the hidden point device holds.
    EXPECT_EQ(CPI::RC_NOTOK, cmrOutput(3).checkConsistency());
    ASSERT_EQ(CPI::RC_OK, HiddenPntConfigC().activate(false));
    EXPECT_TRUE(portIsFree(3));
}

TEST(MeasEngItemsTest, PulsesOscillatorAndEventInputsInTheEnginesTerms)
{
    using CDV::MEC::KEEP_LONG;
    // The two switches are the input of a case; the other values are what the time mark has to
    // hold.
    struct PulseCaseT {
        const char* name;
        bool on, delayOn;
        int32_t interval, value1;
        uint8_t polarity, mode;
    };
    // With the delay on, the period 1000 becomes the interval and the delay -250 becomes value1.
    // With it off, value1 is KEEP_LONG although the item still holds -250. Pulses off override the
    // delay switch: interval 0, polarity and mode 255.
    for (const PulseCaseT& c : {PulseCaseT{"off", false, true, 0, KEEP_LONG, 255, 255},
                                PulseCaseT{"without delay", true, false, 1000, KEEP_LONG, 0, 1},
                                PulseCaseT{"with delay", true, true, 1000, -250, 0, 2}}) {
        SCOPED_TRACE(c.name);
        PPSOutConfigC pulses;
        pulses.m_bPPSOn = c.on;
        pulses.m_bDelayOn = c.delayOn;
        // Period, delay and polarity are the same in all three cases, so a differing result comes
        // from the two switches.
        pulses.m_ulPeriod = 1000;
        pulses.m_lDelay = -250;
        pulses.m_ucPolarity = 0;
        const CDV::MEC::MeQX2TimeMarkControlT mark = pulses.timeMark();
        EXPECT_EQ(c.interval, mark.interval);
        EXPECT_EQ(c.value1, mark.value1);
        EXPECT_EQ(KEEP_LONG, mark.value2);
        EXPECT_EQ(c.polarity, mark.byte1);
        EXPECT_EQ(c.mode, mark.mode);
        EXPECT_EQ(1, mark.byte3);
    }

    // Without an external oscillator the engine gets the internal model,
    // whatever the item keeps for the external one.
    ExtOscillatorConfigC oscillator;
    oscillator.m_ucValueA = 2;
    oscillator.m_ucValueB = 7;
    oscillator.m_adCoefficients[0] = 3e-19;
    oscillator.m_ucValueC = 9;
    // Only m_ucValueA passes through, as 2. The item's 7, 3e-19 and 9 are replaced by 1, 1e-21 and
    // 1.
    EXPECT_EQ((CDV::MEC::MeQX2ComponentConfigT{2, 0, 1, 1e-21, 1e-20, 1e-20, 1}), oscillator.componentConfig());
    oscillator.m_ucExtOscillator = 3;
    // With oscillator 3 selected, the item's own 7, 3e-19 and 9 come through. The two coefficients
    // that the test leaves alone read 1e-20 both times.
    EXPECT_EQ((CDV::MEC::MeQX2ComponentConfigT{2, 3, 7, 3e-19, 1e-20, 1e-20, 9}), oscillator.componentConfig());

    struct EventCaseT {
        const char* name;
        uint8_t eventMode;
        bool factoryBias;
        uint8_t notificationMode;
        bool notificationActive;
        uint8_t enable;
        int32_t bias;
    };
    // An input is enabled by a nonzero event mode, or by an active notification with a nonzero
    // mode; an active one with mode 0 is not enough. The bias is the external 40 alone with the
    // factory bias, otherwise 40 + (-15) = 25.
    for (const EventCaseT& c : {EventCaseT{"off", 0, true, 0, true, 0, 40},
                                EventCaseT{"told to a port", 0, true, 1, true, 1, 40},
                                EventCaseT{"told to an inactive port", 0, true, 1, false, 0, 40},
                                EventCaseT{"logged only", 4, true, 0, false, 1, 40},
                                EventCaseT{"user's bias", 1, false, 0, false, 1, 40 - 15}}) {
        SCOPED_TRACE(c.name);
        EventChannelCfgT channel;
        channel.eventMode = c.eventMode;
        channel.factoryBias = c.factoryBias;
        channel.internalBias = -15;
        channel.externalBias = 40;
        channel.timeGuard = 250;
        channel.polarity = 1;
        NotifyConfigItemC notification;
        notification.setActive(c.notificationActive);
        notification.setPort(2);
        notification.setMode(c.notificationMode);
        channel.notifications = {notification};
        const CDV::MEC::MeQX2EventInputControlT control = EventInOutConfigC::inputControl(channel);
        EXPECT_EQ(c.enable, control.enable);
        EXPECT_EQ(c.bias, control.value1);
        EXPECT_EQ(250u, control.value2);
        EXPECT_EQ(1, control.option);
    }
}

TEST_F(RtmeConfigTest, TheLinkedSetsSettingsReachTheMeasurementEngine)
{
    CDV::MEC::MeasEngControllerC* engine = CDV::MEC::MeasEngControllerC::getInstance();
    // The checks below read the settings back from this object, so the test cannot go on without
    // it.
    ASSERT_NE(nullptr, engine);
    // The configurator's engine has no port yet: it keeps what it is given
    // and sends it when its port comes.
    QSC::CorvoSystemControllerC system;
    // The system controller is a local, so the matching disconnect() at the end has to come before
    // it is destroyed.
    m_configurator->connect(&system);

    PPSOutConfigC pulses;
    pulses.m_bPPSOn = true;
    pulses.m_ulPeriod = 2000;
    pulses.m_ucPolarity = 0;
    EXPECT_EQ(CPI::RC_OK, pulses.activate(false));
    CDV::MEC::MeQX2TimeMarkControlT mark;
    // Reads back what the engine keeps: the period of 2000 has arrived as the interval.
    engine->getTimeMarkCtrl(mark);
    EXPECT_EQ(2000, mark.interval);
    EXPECT_EQ(0, mark.byte1);

    // This sensor type offers no external oscillator.
    ExtOscillatorConfigC oscillator;
    oscillator.m_ucExtOscillator = 2;
    EXPECT_EQ(CPI::RC_NOTOK, oscillator.activate(false));
    oscillator.m_ucExtOscillator = 0;
    // m_ucValueA is the one of these settings that reaches the engine even without an external
    // oscillator, so a value of 3 shows that this item arrived.
    oscillator.m_ucValueA = 3;
    EXPECT_EQ(CPI::RC_OK, oscillator.activate(false));
    CDV::MEC::MeQX2ComponentConfigT component;
    engine->getComponentConfig(component);
    EXPECT_EQ(oscillator.componentConfig(), component);

    EventInOutConfigC events;
    // The item counts its channels from 0 and the engine its event inputs from 1: m_aChannels[0]
    // is read back as input 1, m_aChannels[1] as input 2.
    events.m_aChannels[0].eventMode = 2;
    events.m_aChannels[0].timeGuard = 100;
    events.m_aChannels[1].eventMode = 0;
    EXPECT_EQ(CPI::RC_OK, events.activate(false));
    CDV::MEC::MeQX2EventInputControlT input;
    engine->getEventInputCtrl(1, input);
    EXPECT_EQ(1, input.enable);
    EXPECT_EQ(100u, input.value2);
    engine->getEventInputCtrl(2, input);
    EXPECT_EQ(0, input.enable);

    // Augmentation: on with the satellite switch, off again with any other input.
    TEST::RecorderC augmentation;
    // Attached only now, so that whatever the pulse, oscillator and event items announced is not
    // in the list.
    augmentation.attach(engine->getMessageSubject());
    SatSettingsConfigC satellites;
    ASSERT_EQ(CPI::RC_OK, satellites.get());
    satellites.setSbasOn(true);
    ASSERT_EQ(CPI::RC_OK, satellites.activate(false));
    RtmeInConfigC sbas = ntripInput(1);
    sbas.m_vecItems[0].m_ucFormat = FORMAT_SBAS;
    sbas.m_vecItems[0].setPortKind(0);
    EXPECT_EQ(CPI::RC_OK, sbas.activate(false));
    EXPECT_EQ(CPI::RC_OK, ntripInput(1).activate(false));
    // Detached before the list is compared, so nothing more can be added to it.
    augmentation.detach();
    using EventT = std::pair<unsigned short, unsigned long>;
    // Exactly two announcements in this order, event 0 and then event 1, each with parameter 0. A
    // repeated or additional one fails the comparison.
    EXPECT_EQ((std::vector<EventT>{{0, 0}, {1, 0}}), augmentation.events);

    m_configurator->disconnect(&system);
}

// The position engine takes corrections only while an input is configured,
// and uses them for RTK only on a sensor type that offers RTK input;
// satellite augmentation gives corrections without RTK.
TEST_F(RtmeConfigTest, TheInputSwitchesThePositionEnginesRealtimeUse)
{
    SatSettingsConfigC satellites;
    ASSERT_EQ(CPI::RC_OK, satellites.get());
    // Without this switch the augmentation case below would be refused.
    satellites.setSbasOn(true);
    ASSERT_EQ(CPI::RC_OK, satellites.activate(false));
    // Asked of the sensor type instead of fixed, so the expected values follow the model: 1 where
    // RTK input is offered, 0 where it is not.
    const uint8_t rtkIn = m_configurator->getSensorTypeProperties()->isRTKInEnabled() ? 1 : 0;
    RtmeInConfigC rtcm3 = ntripInput(1);
    // Set before `off` and `unknown` are copied from this item, so both take over the changed
    // caster type.
    rtcm3.m_vecItems[0].m_ucCasterType = 0;
    RtmeInConfigC sbas = ntripInput(1);
    sbas.m_vecItems[0].m_ucFormat = FORMAT_SBAS;
    sbas.m_vecItems[0].setPortKind(0);
    RtmeInConfigC off = rtcm3;
    off.m_vecItems[0].setActive(false);
    RtmeInConfigC unknown = rtcm3;
    unknown.m_vecItems[0].m_ucFormat = 9;

    struct CaseT {
        const char* what;
        // A reference, so several rows can apply the same item again.
        RtmeInConfigC& item;
        long rc;
        POS_REF_RTIME_CFG engine;
    };
    // The rows build on each other and their order counts. The refused one expects {1, rtkIn}
    // because the RTCM 3 row before it left the engine so.
    const CaseT cases[] = {
        {"RTCM 3 on a port", rtcm3, CPI::RC_OK, {1, rtkIn}},
        {"the input switched off", off, CPI::RC_OK, {0, 0}},
        {"satellite augmentation", sbas, CPI::RC_OK, {1, 0}},
        {"RTCM 3 again", rtcm3, CPI::RC_OK, {1, rtkIn}},
        {"an unknown format is refused, the input before stays", unknown, CPI::RC_NOTOK, {1, rtkIn}},
        {"an empty item", off, CPI::RC_OK, {0, 0}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.rc, c.item.activate(false));
        // No row expects 9, so a field that the call does not fill in is noticed.
        POS_REF_RTIME_CFG engine{9, 9};
        ASSERT_EQ(CPI::RC_OK, POS_REF_GetRealtimeCfg(&engine));
        EXPECT_EQ(c.engine.rt_input, engine.rt_input);
        EXPECT_EQ(c.engine.rtk_enabled, engine.rtk_enabled);
    }
}
