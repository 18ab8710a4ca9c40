/*
 * Sends stored requests in text form and in binary form to the remote-command server and compares
 * the replies. Tables cover single functions, their refusal codes and packets that must get no
 * reply at all. Two further fixtures supply what some functions need: a scripted measurement
 * engine on a serial port, and a replayed rover log that gives positions and events. Each reply
 * repeats its request's transaction number, which ties the two together, and several requests rely
 * on state that earlier ones in the same test have set.
 */
#include "Cdv/Cdv_Mec/tests/EngineLink.h"
#include "Rem/REM_COX_CorvoOrdex.h"
#include "Rem/tests/RemoteCommandFixture.h"
#include "Tst/TST_SEN_TestController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qmn/tests/ReplayLog.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Com/COM_OrdexController.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qcf/QCF_SensorTypeProperties.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "Qmn/QMN_FirmwareStatus.h"
#include "Qmn/QMN_MainFirmware.h"

#include <TestSupport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace REM::COX::TEST;

// The cases run in order on one server: 107 sends the 15 that 108 answers, and 5007 sets the clock
// that 5008 reads at the end. The last case gives 108 an argument it has no use for and still
// expects the normal reply.
TEST_F(RemoteCommandTest, TheStoredTextRequestsGetTheirReplies)
{
    const std::string name = sensorTypeName();
    const struct {
        const char* request;
        std::string reply;
    } cases[] = {
        {"%R1Q,0,0:", "%R1P,0,0:0"},
        {"%R1Q,107,1:15", "%R1P,0,1:0"},
        {"%R1Q,108,2:", "%R1P,0,2:0,15"},
        {"%R1Q,110,3:", "%R1P,0,3:0,1,0,0"},
        {"%R1Q,113,4:", "%R1P,0,4:0,1"},
        {"%R1Q,114,5:1", "%R1P,0,5:0"},
        {"%R1Q,5003,0:", "%R1P,0,0:0,4711"},
        {"%R1Q,5004,1:", "%R1P,0,1:0,\"" + name + "\""},
        {"%R1Q,5007,2:2002,'08','1e','0c','1e','00'", "%R1P,0,2:0"},
        {"%R1Q,5016,4:2000", "%R1P,0,4:3081"},
        {"%R1Q,5017,5:\"Nimbo\"", "%R1P,0,5:3081"},
        {"%R1Q,5011,6:", "%R1P,0,6:3081"},
        {"%R1Q,108,2:abc", "%R1P,0,2:0,15"},
    };
    for (const auto& c : cases) {
        const BytesT reply = ask(bytes(c.request));
        EXPECT_EQ(std::string(reply.begin(), reply.end()), c.reply) << c.request;
    }
    // The clock was set to 30 August 2002, 12:30:00 local time a moment ago.
    const BytesT reply = ask(bytes("%R1Q,5008,3:"));
    const std::string text(reply.begin(), reply.end());
    // The last four characters are the quoted seconds, such as '00'. They are cut off because the
    // clock has moved on since it was set.
    EXPECT_EQ(text.substr(0, text.size() - 4), "%R1P,0,3:0,2002,'08','1e','0c','1e',") << text;
}

// A binary request is 0x21, the transaction, the RPC number with its high byte first, then the
// arguments; 0x138B is 5003. The reply adds 0x20 to the transaction and carries a two-byte code,
// so 0C 09 is the 3081 of the text form. Success without values shrinks to the single byte 0x40.
TEST_F(RemoteCommandTest, TheStoredBinaryRequestsGetTheirReplies)
{
    const std::string name = sensorTypeName();
    // Header, transaction 1 with 0x20 added, and code 0; the name follows with a closing zero, as
    // strings do in this form.
    BytesT sensorReply = {0x21, 0x21, 0x00, 0x00};
    sensorReply.insert(sensorReply.end(), name.begin(), name.end());
    sensorReply.push_back(0x00);
    // With 0x40 set in the transaction byte, byte 4 holds a checksum: the low byte of the sum of
    // all the others. For this reply that is 0x21 + 0x60 + 0x12 + 0x67 = 0xFA, given the serial
    // number 0x1267 (4711).
    const unsigned char serialChecksum = static_cast<unsigned char>(0x21 + 0x60 + (SERIAL_NUMBER >> 8) + (SERIAL_NUMBER & 0xFF));
    const struct {
        BytesT request;
        BytesT reply;
    } cases[] = {
        {{0x21, 0x00, 0x00, 0x00}, {0x40}},
        {{0x21, 0x01, 0x06, 0x0B, 0x00, 0x0F}, {0x21, 0x21, 0x0C, 0x09}},
        {{0x21, 0x02, 0x06, 0x0C}, {0x21, 0x22, 0x0C, 0x09}},
        {{0x21, 0x03, 0x06, 0x0E}, {0x21, 0x23, 0x0C, 0x09}},
        {{0x21, 0x04, 0x07, 0x01}, {0x21, 0x24, 0x0C, 0x09}},
        {{0x21, 0x05, 0x07, 0x02, 0x00, 0x01}, {0x21, 0x25, 0x0C, 0x09}},
        {{0x21, 0x00, 0x13, 0x8B}, {0x21, 0x20, 0x00, 0x00, 0x00, 0x00, 0x12, 0x67}},
        {{0x21, 0x01, 0x13, 0x8C}, sensorReply},
        {{0x21, 0x02, 0x13, 0x8F, 0x07, 0xD2, 0x08, 0x1E, 0x0C, 0x1E, 0x00}, {0x40}},
        {{0x21, 0x04, 0x13, 0x98, 0x00, 0x00, 0x07, 0xD0}, {0x21, 0x24, 0x0C, 0x09}},
        {{0x21, 0x05, 0x13, 0x99, 0x4E, 0x69, 0x6D, 0x62, 0x6F, 0x00}, {0x21, 0x25, 0x0C, 0x09}},
        {{0x21, 0x06, 0x13, 0x93}, {0x21, 0x26, 0x0C, 0x09}},
        {{0x21, 0x40, 0x13, 0x8B, 0xFF}, {0x21, 0x60, 0x00, 0x00, serialChecksum, 0x00, 0x00, 0x12, 0x67}},
        {{0x21, 0x44, 0x13, 0x98, 0xE7, 0x00, 0x00, 0x07, 0xD0}, {0x21, 0x64, 0x0C, 0x09, 0x9A}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ask(c.request), c.reply) << std::string(c.request.begin(), c.request.end());
    }
    // Asks 5008. The 11 bytes are four of header and code, two for the year (07 D2 is 2002), then
    // month, day, hour, minute and second. The second is left out of the comparison because the
    // clock runs.
    const BytesT time = ask({0x21, 0x03, 0x13, 0x90});
    ASSERT_EQ(time.size(), 11u);
    EXPECT_EQ(BytesT(time.begin(), time.end() - 1), (BytesT{0x21, 0x23, 0x00, 0x00, 0x07, 0xD2, 0x08, 0x1E, 0x0C, 0x1E}));
}

// Tries each packet twice: parseHeader gives the code, which the line would never show, and the
// server then has to stay silent about the same bytes. The first packet is a proper request with
// its checksum one too low: 0x21 + 0x40 + 0x13 + 0x8B is 0xFF, but 0xFE is sent.
TEST_F(RemoteCommandTest, ChecksumErrorsAndMalformedPacketsAreDroppedWithTheirCodes)
{
    const struct {
        BytesT packet;
        unsigned short code;
    } cases[] = {
        {{0x21, 0x40, 0x13, 0x8B, 0xFE}, COM::RC_COM_CHECKSUM},
        {bytes("%R2Q,0,0:"), COM::RC_COM_VERSION},
        {bytes("%R1P,0,0:0"), COM::RC_COM_MALFORMED},
        {{0x21, 0x08, 0x00, 0x00}, COM::RC_COM_VERSION},
        {bytes("%R1Q,0"), COM::RC_COM_MALFORMED},
    };
    unsigned short transaction = 40;
    for (const auto& c : cases) {
        // The code the packet's header gives, on a request object of this
        // thread (the server's is its task's) ...
        BytesT terminated = c.packet;
        // Ends the text form as a string; the length passed below leaves this zero out, so it is
        // not part of the packet.
        terminated.push_back('\0');
        COM::RpcRequestC request;
        unsigned short rpc = 0;
        EXPECT_EQ(request.parseHeader(terminated.data(), static_cast<unsigned short>(c.packet.size()), rpc), c.code);
        // ... and on the line nothing answers it: the next reply is the next request's.
        send(c.packet);
        // The transaction numbers start at 40, so an answer to the dropped packet would carry
        // another number and be caught as the wrong reply.
        const std::string next = "%R1Q,0," + std::to_string(transaction) + ":";
        const BytesT reply = ask(bytes(next));
        EXPECT_EQ(std::string(reply.begin(), reply.end()), "%R1P,0," + std::to_string(transaction) + ":0");
        ++transaction;
    }
}

} // namespace

namespace {

// The ids 403 and 402 are accepted; the others get 27 or, for 2, 26. The checks after them run
// without loop-back hardware and without a position, so they expect the codes for just that state.
TEST_F(RemoteCommandTest, TheCycleTestIsSetUpByIdRangesAndTheHardwareChecksAnswerTheirCodes)
{
    TST::SEN::TestControllerC* test = TST::SEN::TestControllerC::getInstance();
    ASSERT_NE(test, nullptr);
    const struct {
        int id;
        const char* code;
    } cases[] = {{100, "27"}, {400, "27"}, {5, "27"}, {301, "27"}, {403, "0"}, {402, "0"}, {2, "26"}};
    unsigned short transaction = 1;
    for (const auto& c : cases) {
        const std::string t = std::to_string(transaction++);
        EXPECT_EQ(askText("%R1Q,30104," + t + ":" + std::to_string(c.id)), "%R1P,0," + t + ":" + c.code) << c.id;
    }
    TST::SEN::TestControllerC::SettingsT settings{};
    // The replies carry nothing but a code, so the outcome is read from the controller itself,
    // after the accepted and the refused ids have all been through.
    ASSERT_EQ(test->getSettings(settings), CPI::RC_OK);
    EXPECT_EQ(settings.cycles, 2);

    EXPECT_EQ(askText("%R1Q,30106,20:4"), "%R1P,0,20:27") << "the remote-command port is not looped";
    EXPECT_EQ(askText("%R1Q,30106,21:7"), "%R1P,0,21:27");
    EXPECT_EQ(askText("%R1Q,30106,22:1"), "%R1P,0,22:26") << "no loop-back hardware here";
    EXPECT_EQ(askText("%R1Q,30100,23:9"), "%R1P,0,23:27");
    EXPECT_EQ(askText("%R1Q,30005,24:"), "%R1P,0,24:5");
    // A refused function still answers its values, as zeros after the code: one here, three for
    // 30001.
    EXPECT_EQ(askText("%R1Q,5064,25:2"), "%R1P,0,25:26,0");
    EXPECT_EQ(askText("%R1Q,5064,26:0"), "%R1P,0,26:27,0");
    EXPECT_EQ(askText("%R1Q,30001,27:"), "%R1P,0,27:27,0,0,0") << "no position yet";
    // EventLoopTest provides a position first and then gets real results from this same function.
    EXPECT_EQ(askText("%R1Q,30101,28:"), "%R1P,0,28:24") << "the event-input loop test needs a position";
}

} // namespace

namespace {

using CDV::MEC::TEST::EngineLinkC;
using CDV::MEC::TEST::statusFrame;

// The firmware with a scripted measurement engine at the far end of its
// serial port 3, which the firmware gives the engine as the configuration's
// "PORT MEC" line does.
class EnginePortTest : public RemoteCommandTest {
protected:
    static constexpr unsigned char ENGINE_PORT = 3;

    // The device path is set ahead of the base set-up, so port 3 already leads to the scripted
    // engine whenever the firmware opens it.
    void SetUp() override
    {
        BSS::HAL::ExtRS232PortC::setDevicePath(ENGINE_PORT, link.deviceName());
        RemoteCommandTest::SetUp();
    }
    // Takes things down in reverse: the link first, then the base fixture, and the path last,
    // because it is static and would otherwise carry over into later tests.
    void TearDown() override
    {
        link.disconnect();
        RemoteCommandTest::TearDown();
        BSS::HAL::ExtRS232PortC::setDevicePath(ENGINE_PORT, "");
    }

    // Being a member, the link exists before SetUp asks for its device name and lasts until after
    // TearDown.
    EngineLinkC link{{}, EngineLinkC::PortT::FIRMWARE};
};

// The engine's version, status and Bluetooth module, asked through the
// measurement-engine controller the configurator owns.
TEST_F(EnginePortTest, TheEnginesVersionStatusAndBluetoothModuleAnswerThroughTheEngine)
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    CDV::MEC::MeasEngControllerC* controller = configurator->getMeasEngController();
    ASSERT_NE(controller, nullptr);
    // The remote functions must use the very controller that is connected below; with another one
    // the scripted engine would never be heard.
    ASSERT_EQ(REM::COX::CorvoOrdexC::getMEController(), controller);
    EXPECT_EQ(askText("%R1Q,30003,1:").substr(0, 13), "%R1P,0,1:27,\"") << "the engine has not spoken yet";
    EXPECT_EQ(askText("%R1Q,30002,2:"), "%R1P,0,2:27,\\x00,0,0,0,0,0");

    // The port is assigned and the script loaded before the link connects, so that the engine can
    // answer from the first command on.
    ASSERT_EQ(configurator->getCorvoInterfController()->setMeasEngPort(ENGINE_PORT), CPI::RC_OK);
    EXPECT_EQ(controller->getReadPort(), configurator->getCorvoInterfController()->getPortAccess(ENGINE_PORT));
    link.setScript(CDV::MEC::TEST::bluetoothModule({{"AT*AILBA?\r", "*AILBA: 0012F3AABBCC\r\nOK\r\n"},
                                                    {"AT*AGDM?\r", "*AGDM: 3\r\nOK\r\n"},
                                                    {"AT*AGCM?\r", "*AGCM: 2\r\nOK\r\n"}}));
    ASSERT_TRUE(link.connect(*controller));
    // Bytes travel as escaped characters, 16-bit numbers as numbers.
    EXPECT_EQ(askText("%R1Q,30003,3:"), "%R1P,0,3:0,\"ME2-SIM\",\"SN0000815\",\\x03,\\x00,2,7,\\x02,110,13,\\x03,\\x01,4,5,"
                                        "\\x00,\\x1a,\\x0c,\\x0e,\\x0c,\\x00,\\x00");

    // Status words b0..b3 are answered as b2, b3, b0, b1; a status word with
    // an error bit answers 26.
    const struct {
        uint32_t status;
        const char* reply;
    } statuses[] = {{0x00000002, "%R1P,0,4:0,\\x01,1,51,68,17,2"},
                    {0x00000100, "%R1P,0,5:26,\\x01,1,51,68,17,256"},
                    {0x00000001, "%R1P,0,6:26,\\x01,1,51,68,17,1"}};
    unsigned short transaction = 4;
    for (const auto& c : statuses) {
        // The values after the 1 are b0 to b3: 17, the status, 51 and 68. The reply turns them
        // into 51, 68, 17 and the status, so 0x100 appears at the end as 256.
        link.engine().send(statusFrame(1, 17, c.status, 51, 68));
        // The frame travels over the serial link, so a request sent at once could still get the
        // previous status. The wait ends when the controller holds this one.
        ASSERT_TRUE(TestSupport::eventually([&] {
            CIO::QX2::MsgF0HdrT header{};
            CIO::QX2::MsgF0BodyT body{};
            return controller->getMEErrorStatusInfo(header, body) == CPI::RC_OK && body.ulValue[1] == c.status;
        }));
        // An error bit changes the code to 26, but the status values are answered all the same.
        // The value 2 has none and gives 0.
        EXPECT_EQ(askText("%R1Q,30002," + std::to_string(transaction++) + ":"), c.reply);
    }

    EXPECT_EQ(askText("%R1Q,30008,7:"), "%R1P,0,7:0,\"0012F3AABBCC\"");
    EXPECT_EQ(askText("%R1Q,30007,8:"), "%R1P,0,8:0,1");
    EXPECT_EQ(askText("%R1Q,30004,9:\"rover 7\""), "%R1P,0,9:0");
    // Code 0 does not show that the name reached the module, so the commands it received are
    // searched for it.
    const std::vector<std::string> commands = CDV::MEC::TEST::moduleCommands(link.engine().sent());
    EXPECT_NE(std::find(commands.begin(), commands.end(), "AT*AGLN=\"rover 7\",1\r"), commands.end());
}

} // namespace

namespace {

using QMN::TEST::ReplayLogC;

// The firmware replaying a recorded rover log in place of its measurement
// engine: the rover's epochs give it positions, and the engine's event
// messages in the log are what its event inputs counted.
class EventLoopTest : public RemoteCommandTest {
protected:
    // The event-input loop test counts for 11 seconds, and once more after a
    // minute when too few events came.
    static constexpr int LOOP_REPLY_BOUND_MS = 120000;
    // The count at which the loop test passes; the test below uses this value and one less.
    static constexpr uint16_t EVENTS_NEEDED = 10;
    // The kind of position the remote functions read as the last one.
    static constexpr unsigned char LAST_POSITION_KIND = 1;

    // The log's first epochs one by one until the firmware has a last
    // position (the orbits are fitted first, so the first epoch gives one).
    bool positioned(const PosTest::RinexObsFile& rover, const std::vector<POS_SAT_EPHEMERIS>& nav)
    {
        if (!ReplayLogC::replaying() || !m_log.startOrbits(rover.epochs.front(), nav)) {
            return false;
        }
        CSC::CommonStatusControllerC* status =
            QMN::CorvoSystemAccessorC::getCorvoSystemController()->getCommonStatusController();
        const auto hasPosition = [status] {
            return status->getPositionHandleLast(LAST_POSITION_KIND) != BSS::UTI::RingCollectionMgrC::NO_HANDLE;
        };
        constexpr size_t EPOCHS_TRIED = 3;
        // Gives one epoch at a time and waits for a position before the next, for at most three
        // epochs or as many as the log has.
        for (size_t k = 0; k < std::min(EPOCHS_TRIED, rover.epochs.size()); ++k) {
            m_log.append(m_log.epoch(rover.epochs[k]));
            // Kept before the wait, since reportEvents() dates its events with the latest epoch
            // sent.
            m_lastEpoch = rover.epochs[k].time;
            if (TestSupport::eventually(hasPosition)) {
                return true;
            }
        }
        return false;
    }
    // The engine reports the latest event of each input with the number of
    // events it counted since its counters were reset.
    void reportEvents(uint16_t count)
    {
        QMN::TEST::BytesT bytes;
        // Both inputs go out in one append with the same count.
        for (uint8_t input : {1, 2}) {
            QMN::TEST::append(bytes, CIO::QX2::TEST::BodyC()
                                         .u8(1)
                                         .u8(input)
                                         .u32(static_cast<uint32_t>(m_lastEpoch.getMilliseconds()))
                                         .u32(0)
                                         .u16(m_lastEpoch.getWeek())
                                         .u16(count)
                                         .u16(0)
                                         .frame(0x08));
        }
        m_log.append(bytes);
    }
    // The loop test asked as `transaction` while the engine reports `count`
    // events on each input.
    std::string loopTest(int transaction, uint16_t count)
    {
        // Sent without waiting for the reply: the loop test answers after it has counted, so the
        // events must be reported while it is running. The reply is then awaited with the long
        // bound.
        send(bytes("%R1Q,30101," + std::to_string(transaction) + ":"));
        reportEvents(count);
        const BytesT reply = nextReply(LOOP_REPLY_BOUND_MS);
        return std::string(reply.begin(), reply.end());
    }

    ReplayLogC m_log;
    BSS::TIM::GpsC m_lastEpoch;
};

TEST_F(EventLoopTest, TenEventsOnEachInputPassFewerFailAndTheSettingsComeBack)
{
    REAL_BASELINE_REQUIRE_DATA();
    PosTest::RinexObsFile rover, base;
    std::vector<POS_SAT_EPHEMERIS> nav;
    ASSERT_TRUE(RealBaseline::load(&rover, &base, &nav));
    ASSERT_TRUE(positioned(rover, nav)) << "the replayed epochs gave no position";
    // The settings before the loop tests, kept as the reference for the comparison after each of
    // them.
    QCF::EventInOutConfigC events;
    QCF::PPSOutConfigC pulses;
    ASSERT_EQ(events.get(), CPI::RC_OK);
    ASSERT_EQ(pulses.get(), CPI::RC_OK);
    // If the receiver already had the pulse on with period 1000, a loop test that failed to
    // restore its settings would go unnoticed.
    ASSERT_FALSE(pulses.m_bPPSOn && pulses.m_ulPeriod == 1000) << "the test's settings must differ from the loop's";

    const struct {
        uint16_t count;
        const char* reply;
    } cases[] = {{EVENTS_NEEDED, "%R1P,0,1:0"}, {EVENTS_NEEDED - 1, "%R1P,0,2:26"}};
    int transaction = 1;
    for (const auto& c : cases) {
        // Ten events pass with 0 and nine fail with 26. The settings are compared after both,
        // because a failed test has to restore them too.
        EXPECT_EQ(loopTest(transaction++, c.count), c.reply) << c.count << " events";
        // The pulse output and the event inputs are as they were.
        QCF::EventInOutConfigC eventsAfter;
        // Read into new objects right after the reply, so the restoring must be finished by the
        // time the reply is sent.
        QCF::PPSOutConfigC pulsesAfter;
        ASSERT_EQ(eventsAfter.get(), CPI::RC_OK);
        ASSERT_EQ(pulsesAfter.get(), CPI::RC_OK);
        EXPECT_EQ(pulsesAfter.m_bPPSOn, pulses.m_bPPSOn);
        EXPECT_EQ(pulsesAfter.m_ulPeriod, pulses.m_ulPeriod);
        for (size_t input = 0; input < events.m_aChannels.size(); ++input) {
            EXPECT_EQ(eventsAfter.m_aChannels[input].eventMode, events.m_aChannels[input].eventMode) << input;
        }
    }
}

} // namespace
