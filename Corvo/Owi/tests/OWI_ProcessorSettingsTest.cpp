// Receiver settings requests through a port's real request side (QX2 frames
// through the frame decoder, the request decoder and the processor) against
// a receiver configurator on a real drive directory: each accepted request
// changes its item in the current user set and the change is announced; a
// refused one is answered once and changes nothing. Device control requests
// drive a phone made by the system's maker on a serial port whose far end is
// a scripted handset on a pseudo-terminal.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/Ccf_Itf/CCF_ITF_StationProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_ConfigSetWrapper.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Cdt/Cdt_Fil/CDT_FIL_AntennaList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgRtmeConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Processor.h"
#include "Owi/OWI_QX2_Decoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_QX2_HiDecoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"
#include "Qcf/tests/QcfTestRoot.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qss/Qss_Hal/QSS_HAL_CorvoNvRamController.h"
#include "Qss/Qss_Hal/QSS_HAL_HardwareController.h"
#include "Wup/WUP_Controller.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace OWI;
using namespace OWI::TEST;

namespace {

class CaptureWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    BytesT bytes;
};

template <class Item>
Item current()
{
    Item item;
    EXPECT_EQ(item.get(), CPI::RC_OK);
    return item;
}

// Tasks made by the configurator need the process's task manager first.
struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class SettingsRequestTest : public testing::Test {
protected:
    SettingsRequestTest() : port(container, nullptr, writer, 1)
    {
        POS::CTL::initControl();
        POS::SAT::init();
        container.setConfigurator(&configurator);
        container.setHardwareController(&hardware);
        nvRam().initNvRam(&backup, nullptr);
        container.setCorvoHardwareController(&receiver);
        // The current sets get their files, as a start gives them.
        QCF::SYS::CorvoSystemConfigSetC* system = nullptr;
        configurator.getCorvoConfigSet(system);
        EXPECT_EQ(system->save(), CPI::RC_OK);
        QCF::USR::CorvoUserConfigSetC* set = nullptr;
        configurator.getCorvoConfigSet(set);
        EXPECT_EQ(set->save(), CPI::RC_OK);
        CCF::InfoConfigC info;
        set->getInfoConfig(info);
        EXPECT_EQ(set->load(info.getFileName()), CPI::RC_OK);
        configurator.getNewConfigSubject()->attach(&announced);
        frames.attach(&requests);
        requests.attach(&processor);
    }
    ~SettingsRequestTest() override
    {
        requests.detach(&processor);
        frames.detach(&requests);
        configurator.getNewConfigSubject()->detach(&announced);
        container.setCorvoHardwareController(nullptr);
        nvRam().cleanup(BSS::TSK::StopModeT{});
        container.setHardwareController(nullptr);
        container.setConfigurator(nullptr);
        // A time setting changes the system time zone of the whole process:
        // the tests that follow find it as this one did.
        EXPECT_EQ(CPI::RC_OK, BSS::TIM::TimeZoneC::getSystemTimeZone().setTimeZone(zoneBefore));
        BSS::TIM::GpsC::c_llSysTimeOffset = clockOffsetBefore;
    }
    QSS::HAL::CorvoNvRamControllerC& nvRam() { return *receiver.getNvRamController(); }
    // The one byte of an NV-RAM block; -1 when it is not one byte long.
    int nvRamByte(unsigned char block)
    {
        unsigned char stored[64];
        unsigned short size = sizeof stored;
        return nvRam().readUserDefData(block, stored, &size) == CPI::RC_OK && size == 1 ? stored[0] : -1;
    }

    // The result codes of the acknowledgements the request got, in order.
    std::vector<unsigned> send(const BytesT& frame)
    {
        writer.bytes.clear();
        frames.procReadData(frame.data(), static_cast<unsigned short>(frame.size()));
        std::vector<unsigned> results;
        const BytesT& out = writer.bytes;
        for (size_t at = 0; at + 10 <= out.size(); at += 10) {
            EXPECT_EQ(out[at + 4], 252u) << "an acknowledgement";
            EXPECT_EQ(out[at + 5], frame[4]) << "of the request's class";
            results.push_back(out[at + 7]);
        }
        EXPECT_EQ(out.size() % 10, 0u);
        return results;
    }
    // A one-shot request answered on a port that can answer (one with a
    // reader, never opened): its result and what went out.
    std::pair<unsigned, BytesT> once(unsigned char subClass, bool binary = true, int param = -1)
    {
        BSS::HAL::ExtRS232PortC serial{3};
        BSS::HAL::ReaderTaskC reader{4, &serial};
        SubControllerC ready(container, &reader, writer, 1);
        MsgRequestBuilderC request(250, subClass);
        request.binary(binary).rate(RATE_ONCE);
        if (param >= 0) {
            request.u8(static_cast<uint8_t>(param));
        }
        writer.bytes.clear();
        const unsigned result = ready.procOneShotRequest(request);
        return {result, writer.bytes};
    }
    bool announcedItem(unsigned short id) const
    {
        for (const auto& event : announced.events) {
            if (event.first == id) {
                return true;
            }
        }
        return false;
    }

    const BSS::TIM::TimeZoneC::TimeZoneT zoneBefore = BSS::TIM::TimeZoneC::getSystemTimeZone().getTimeZone();
    const int64_t clockOffsetBefore = BSS::TIM::GpsC::c_llSysTimeOffset;
    TaskManagerT tasks;
    QCF::TEST::DriveRootT root;
    QCF::CorvoConfiguratorC configurator;
    BSS::HAL::HardwareControllerC hardware;
    BSS::HAL::FlashBackupC backup{nullptr};
    QSS::HAL::HardwareControllerC receiver;
    QCF::TEST::RecorderC announced;
    SubControllerContainerC container;
    CaptureWriterC writer;
    SubControllerC port;
    QX2::EncoderC qx2{&writer};
    NMEA::EncoderC text{&writer};
    QX2::DecoderC frames{qx2};
    QX2::HiDecoderC requests;
    ProcessorC processor{&port, qx2, text};
};

using Result = std::vector<unsigned>;

} // namespace

// One case per request: the frame, the answer, the item it changes and what
// that item must hold afterwards.
TEST_F(SettingsRequestTest, AcceptedRequestsChangeTheirItemAndAnnounceIt)
{
    struct CaseT {
        const char* name;
        BytesT request;
        unsigned short item;
        std::function<void()> check;
    };
    const CaseT cases[] = {
        {"position rate 5 s", BodyC().u8(8).frame(250, 152), QCF::PositionConfigC::ID,
         [] { EXPECT_EQ(current<QCF::PositionConfigC>().getPositionRate(), 5000u); }},
        {"antenna height, kind 1", BodyC().u8(0).f32(1.75F).u8(1).frame(250, 128), QCF::AntennaConfigC::ID,
         [] {
             const QCF::AntennaHeightT height = current<QCF::AntennaConfigC>().getStaticHeight();
             EXPECT_FLOAT_EQ(height.height, 1.75F);
             EXPECT_FALSE(height.vertical);
         }},
        {"cut-off 30 and mode 2", BodyC().u8(0x24).u8(30).u8(2).frame(134), QCF::SatSettingsConfigC::ID,
         [] {
             const auto item = current<QCF::SatSettingsConfigC>();
             EXPECT_EQ(item.getElevationMask(), 15);
             EXPECT_EQ(item.getTrackingMode(), 2);
             EXPECT_FALSE(item.isHealthOverrideOn());
         }},
        {"satellite list", BodyC().u8(0x01).u8(2).fill(30, 0).u8(1).fill(33, 0).frame(134),
         QCF::SatSettingsConfigC::ID,
         [] {
             const auto item = current<QCF::SatSettingsConfigC>();
             EXPECT_TRUE(item.isHealthOverrideOn());
             EXPECT_EQ(item.getSatelliteHealth(1), 2);
             EXPECT_EQ(item.getSatelliteHealth(32), 1);
             EXPECT_EQ(item.getElevationMask(), 15) << "cut-off of the case before kept";
         }},
        {"logging files split every 12 h, deleted after 7 days",
         BodyC().u8(0).u8(1).u8(1).u8(7).u8(1).u8(3).u8(1).u8(0).frame(250, 176), QCF::RawDataLogConfigC::ID,
         [] {
             const auto data = current<QCF::RawDataLogConfigC>().getData();
             EXPECT_TRUE(data.splitFiles);
             EXPECT_EQ(data.fileSplitTime, BSS::TIM::GpsC(0, 12 * 3600000ul));
             EXPECT_TRUE(data.splitTracks);
             EXPECT_TRUE(data.deleteFiles);
             EXPECT_EQ(data.deleteFilesAfter, BSS::TIM::GpsC(1, 0));
             EXPECT_TRUE(data.rinexFormat);
         }},
        {"meteo every 10 s with its flag", BodyC().u32(0x02).u8(10).u8(1).frame(250, 167), QCF::MeteoConfigC::ID,
         [] {
             const auto item = current<QCF::MeteoConfigC>();
             ASSERT_EQ(item.m_vecItems.size(), 1u);
             EXPECT_EQ(item.m_vecItems[0].m_ulRate, 10000u);
             EXPECT_TRUE(item.m_vecItems[0].m_bFlag);
         }},
        {"tilt rate code 0 is 0 ms", BodyC().u32(0x04).u8(0).u8(0).frame(250, 167), QCF::TiltConfigC::ID,
         [] {
             const auto item = current<QCF::TiltConfigC>();
             ASSERT_EQ(item.m_vecItems.size(), 1u);
             EXPECT_EQ(item.m_vecItems[0].m_ulRate, 0u);
         }},
        {"satellite option and ASCII mode 2", BodyC().u32(0x30).u8(1).u8(2).frame(250, 167),
         CCF::AsciiInputConfigC::ID,
         [] {
             EXPECT_EQ(current<QCF::SatSettingsConfigC>().getTrackingMode(), 2);
             EXPECT_EQ(current<CCF::AsciiInputConfigC>().getTrigger(), 0);
         }},
        {"ring buffer 3: on, 2 s, one hour kept", BodyC().u8(3).u8(1).u8(1).u8(5).u32(3600).u8(2).frame(250, 162),
         QCF::RawDataRingBufferConfigC::ID,
         [] {
             const auto buffer = current<QCF::RawDataRingBufferConfigC>().getBuffer(3);
             EXPECT_TRUE(buffer.on);
             EXPECT_EQ(buffer.staticRate, 2000u);
             EXPECT_EQ(buffer.kinematicRate, 2000u);
             EXPECT_EQ(buffer.dataIntervalTime, BSS::TIM::GpsC(0, 3600000));
             EXPECT_TRUE(buffer.dynamicMode);
         }},
        {"ring buffer 3 off", BodyC().u8(3).u8(0).frame(250, 163), QCF::RawDataRingBufferConfigC::ID,
         [] { EXPECT_FALSE(current<QCF::RawDataRingBufferConfigC>().getBuffer(3).on); }},
        {"unsmoothed observations", BodyC().u8(1).u8(2).frame(250, 155), QCF::RawDataLogConfigC::ID,
         [this] {
             EXPECT_EQ(nvRamByte(1), 2);
             EXPECT_FALSE(current<QCF::RawDataLogConfigC>().getData().obsSmoothing);
             EXPECT_FALSE(current<QCF::RawDataRingBufferConfigC>().getBuffer(0).obsSmoothing);
         }},
        {"power saving flag", BodyC().u8(2).frame(250, 131), QCF::PowerConfigC::ID,
         [] { EXPECT_EQ(current<QCF::PowerConfigC>().m_ucExtPowerFailureRecovery, 1); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        announced.events.clear();
        EXPECT_EQ(send(c.request), Result{RESULT_DONE});
        EXPECT_TRUE(announcedItem(c.item));
        c.check();
    }
}

TEST_F(SettingsRequestTest, RefusedOrEmptyRequestsLeaveTheItems)
{
    // Ring buffer 4 is switched on first; asking again changes nothing.
    ASSERT_EQ(send(BodyC().u8(4).u8(1).frame(250, 163)), Result{RESULT_DONE});
    const auto position = current<QCF::PositionConfigC>().getPositionRate();
    const auto antenna = current<QCF::AntennaConfigC>().getStaticHeight().height;

    struct CaseT {
        const char* name;
        BytesT request;
        Result answer;
    };
    const CaseT cases[] = {
        {"rate code outside the table", BodyC().u8(99).frame(250, 152), {RESULT_OUT_OF_RANGE}},
        {"antenna height out of range", BodyC().u8(0).f32(1000.0F).u8(0).frame(250, 128), {RESULT_OUT_OF_RANGE}},
        {"no ring buffer 12", BodyC().u8(12).u8(1).u8(1).u8(5).u32(60).u8(1).frame(250, 162), {RESULT_OUT_OF_RANGE}},
        {"ring buffer 4 logging: settings kept", BodyC().u8(4).u8(1).u8(1).u8(5).u32(60).u8(1).frame(250, 162),
         {RESULT_OUT_OF_RANGE}},
        {"ring buffer 4 already on", BodyC().u8(4).u8(1).frame(250, 163), {RESULT_DONE}},
        {"ring buffer of size kind only", BodyC().u8(4).u8(2).u8(1).u8(5).u8(1).u8(2).u8(1).frame(250, 162),
         {RESULT_DONE}},
        {"clearing without a logging manager", BodyC().u8(4).u8(100).frame(250, 163), {RESULT_NOT_AVAILABLE}},
        {"cut-off 255 is unchanged", BodyC().u8(0x04).u8(255).frame(134), {RESULT_DONE}},
    };
    const auto mask = current<QCF::SatSettingsConfigC>().getElevationMask();
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        announced.events.clear();
        EXPECT_EQ(send(c.request), c.answer);
        EXPECT_FALSE(announcedItem(QCF::RawDataRingBufferConfigC::ID));
        EXPECT_FALSE(announcedItem(QCF::PositionConfigC::ID));
        EXPECT_FALSE(announcedItem(QCF::AntennaConfigC::ID));
    }
    EXPECT_EQ(current<QCF::PositionConfigC>().getPositionRate(), position);
    EXPECT_EQ(current<QCF::AntennaConfigC>().getStaticHeight().height, antenna);
    EXPECT_EQ(current<QCF::SatSettingsConfigC>().getElevationMask(), mask);
    EXPECT_TRUE(current<QCF::RawDataRingBufferConfigC>().getBuffer(4).on);
    EXPECT_EQ(current<QCF::RawDataRingBufferConfigC>().getBuffer(4).staticRate, 1000u);
}

// The answer must leave at the old settings: it goes first, and a change is
// answered a second time.
TEST_F(SettingsRequestTest, PortSettingsAreAnsweredBeforeTheyChange)
{
    const BytesT to9600Odd = BodyC().u8(0).u8(6).u8(2).u8(7).u8(2).u8(2).frame(250, 130);
    EXPECT_EQ(send(to9600Odd), (Result{RESULT_DONE, RESULT_DONE}));
    CCF::ITF::RS232PortSettingsT settings;
    ASSERT_EQ(current<CCF::PortDeviceConfigC>().getPortSettings(1, settings), CPI::RC_OK);
    EXPECT_EQ(settings.baudRate, 9600u);
    EXPECT_TRUE(settings.parityEnabled);
    EXPECT_TRUE(settings.parityOdd);
    EXPECT_EQ(settings.dataBits, 7);
    EXPECT_TRUE(settings.twoStopBits);
    EXPECT_FALSE(settings.local);
    EXPECT_TRUE(announcedItem(CCF::PortDeviceConfigC::ID));

    announced.events.clear();
    EXPECT_EQ(send(to9600Odd), Result{RESULT_DONE}) << "unchanged: one answer";
    EXPECT_TRUE(announced.events.empty());
}

// The request names a port by its index: 0 this port (index 1), 1..4 the
// serial ports, 5..7 the extra ports with the numbers 6..8. Only the named
// port's entry changes, and the port-settings poll of that index reads it
// back (answered with the index).
TEST_F(SettingsRequestTest, PortSettingsGoToThePortNumberOfTheIndex)
{
    const auto poll = [&](unsigned char index) {
        const auto [result, out] = once(130, true, index);
        EXPECT_EQ(result, RESULT_DONE);
        return out.size() > 7 ? BytesT(out.begin() + 6, out.begin() + 8) : BytesT{};
    };

    struct CaseT {
        unsigned char index;
        short number;
    };
    const CaseT cases[] = {{0, 1}, {3, 3}, {5, 6}, {6, 7}, {7, 8}};
    configurator.getCorvoInterfController()->setNetworkFlags(0x01, true); // the extra ports are there
    unsigned char baudCode = 3;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << unsigned(c.index));
        const auto before = current<CCF::PortDeviceConfigC>().getPortSettingsList();
        ++baudCode;
        EXPECT_EQ(send(BodyC().u8(c.index).u8(baudCode).u8(0).u8(8).u8(1).u8(0).frame(250, 130)).front(),
                  RESULT_DONE);
        const CCF::PortDeviceConfigC after = current<CCF::PortDeviceConfigC>();
        CCF::ITF::RS232PortSettingsT settings;
        ASSERT_EQ(after.getPortSettings(c.number, settings), CPI::RC_OK);
        EXPECT_EQ(settings.baudRate, static_cast<unsigned long>(decodeBaudRate(baudCode)));
        for (short number = 0; number < static_cast<short>(before.size()); ++number) {
            if (number != c.number) {
                ASSERT_EQ(after.getPortSettings(number, settings), CPI::RC_OK);
                EXPECT_EQ(settings.baudRate, before[number].baudRate) << "port number " << number;
            }
        }
        const unsigned char answeredIndex = c.index == 0 ? 1 : c.index;
        EXPECT_EQ(poll(c.index), (BytesT{answeredIndex, baudCode}));
    }
    EXPECT_EQ(send(BodyC().u8(8).u8(6).u8(0).u8(8).u8(1).u8(0).frame(250, 130)), Result{RESULT_OUT_OF_RANGE})
        << "no port has index 8";
}

TEST_F(SettingsRequestTest, SwitchingOffWithoutHardwareIsNotAnsweredAsDone)
{
    container.setHardwareController(nullptr);
    EXPECT_EQ(send(BodyC().u8(3).u8(60).frame(250, 131)), Result{RESULT_NOT_AVAILABLE});
    EXPECT_EQ(send(BodyC().u8(4).frame(250, 131)), Result{RESULT_NOT_AVAILABLE});
}

// Binary time first in GPS time, then its zone; the instrument id by flag 2.
// A text request with flag 4 sets only the zone.
TEST_F(SettingsRequestTest, TimeZoneAndInstrumentIdFollowTheFlagsOfEachForm)
{
    ClockT clock(0, 0);
    EXPECT_EQ(send(BodyC().u8(0x05).u8(14).u8(12).u8(26).u8(11).u8(30).u8(0).u16(2).str("AB12").frame(133)),
              Result{RESULT_DONE});
    const BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC(BSS::TIM::GpsC::getCurrentTime());
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.month, 12);
    EXPECT_EQ(now.day, 14);
    EXPECT_EQ(now.hour, 11);
    EXPECT_EQ(now.minute, 30);
    EXPECT_EQ(decodeTimeZone(static_cast<unsigned char>(current<CCF::TimeConfigC>().getTimeZone())), 2);
    char id[8];
    current<CCF::InstIdConfigC>().getInstrumentId(id, sizeof id);
    EXPECT_STREQ(id, "AB12");

    IniRequestT text;
    text.flags = 4;
    text.timeSetting = -4;
    std::strcpy(text.instrumentId, "ZZZZ");
    processor.procINI(text);
    EXPECT_EQ(decodeTimeZone(static_cast<unsigned char>(current<CCF::TimeConfigC>().getTimeZone())), -4);
    current<CCF::InstIdConfigC>().getInstrumentId(id, sizeof id);
    EXPECT_STREQ(id, "AB12") << "a text request never sets the instrument id";
}

// An initial position that the status controller does not take ends the
// request before the instrument id.
TEST_F(SettingsRequestTest, RefusedInitialPositionEndsTheRequest)
{
    char before[8];
    current<CCF::InstIdConfigC>().getInstrumentId(before, sizeof before);
    EXPECT_EQ(send(BodyC().u8(0x06).u8(0).f64(0.8).f64(0.1).f64(400).str("NEW1").frame(133)),
              Result{RESULT_OUT_OF_RANGE});
    char after[8];
    current<CCF::InstIdConfigC>().getInstrumentId(after, sizeof after);
    EXPECT_STREQ(after, before);
}

TEST_F(SettingsRequestTest, UnknownAntennaIsMadeFromTheFirstAndBecomesTheRoverAntenna)
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(2, 101, path));
    std::filesystem::create_directories(path);
    CDT::FIL::AntennaListC list;
    ASSERT_TRUE(list.setup((std::string(path) + "list.ant").c_str()));
    QCF::ANT::AntennaProxyCollectionC& antennas = *configurator.getAntennaProxyCollection();
    antennas.connect(&list);

    BodyC body;
    body.u8(0).str("FIELD POLE 2").str("second");
    for (int i = 1; i <= 8; ++i) {
        body.f32(0.5F * i);
    }
    EXPECT_EQ(send(body.frame(250, 129)), Result{RESULT_DONE});
    QCF::ANT::AntennaProxyPtrT made = antennas.findByName(u"FIELD POLE 2");
    ASSERT_TRUE(made);
    const CDT::FIL::AntennaT& record = *made->getData()->getRecord();
    EXPECT_EQ(record.header.type, 2);
    EXPECT_STREQ(record.header.text, "FIELD POLE 2");
    EXPECT_STREQ(record.header.text2, "second");
    EXPECT_FLOAT_EQ(record.offset.height2, 1.0F);
    EXPECT_FLOAT_EQ(record.phaseCenter.constOffset.offset[5], 4.0F);
    EXPECT_EQ(std::u16string(current<QCF::AntennaConfigC>().getRoverAntennaName()), u"FIELD POLE 2");
    EXPECT_TRUE(announcedItem(QCF::AntennaConfigC::ID));

    // For the correction input: refused while it has no link.
    announced.events.clear();
    EXPECT_EQ(send(BodyC().u8(1).str("FIELD POLE 2").str("").fill(32, 0).frame(250, 129)),
              Result{RESULT_NOT_AVAILABLE});
    EXPECT_TRUE(announced.events.empty());
    antennas.disconnect(&list);
}

// A logging session needs the logging manager: without it nothing changes.
TEST_F(SettingsRequestTest, LoggingSessionNeedsTheLoggingManager)
{
    const auto before = current<QCF::RawDataLogConfigC>().getData().staticRate;
    announced.events.clear();
    EXPECT_EQ(send(BodyC().u8(4).u8(5).u8(7).u8(0).u32(3601).str("JOB1").str("ID").f32(1.5F).u8(0).frame(250, 134)),
              Result{RESULT_REFUSED});
    EXPECT_EQ(current<QCF::RawDataLogConfigC>().getData().staticRate, before);
    EXPECT_TRUE(announced.events.empty());
}

// The file options that CMD sets are read back in its layout (250/176).
// An enabled split interval or deletion age outside the tables cannot be
// reported: nothing goes out and the answer fails (4).
TEST_F(SettingsRequestTest, FileOptionsAreReadBackAsTheRequestSetsThem)
{
    const BodyC options = BodyC().u8(0).u8(1).u8(1).u8(3).u8(1).u8(2).u8(1).u8(1);
    ASSERT_EQ(send(options.frame(250, 176)), Result{RESULT_DONE});
    EXPECT_EQ(once(176), (std::pair<unsigned, BytesT>{RESULT_DONE, options.frame(250, 176)}));
    const auto [textResult, text] = once(176, false);
    EXPECT_EQ(textResult, RESULT_DONE);
    EXPECT_EQ(std::string(text.begin(), text.end()).rfind("$PKVAR,CMD,", 0), 0u) << std::string(text.begin(), text.end());

    struct CaseT {
        const char* name;
        std::function<void(QCF::RawDataLogConfigC::DataT&)> change;
        unsigned result;
    };
    const CaseT cases[] = {
        {"split every 45 min", [](auto& d) { d.fileSplitTime = BSS::TIM::GpsC(0, 45 * 60000); }, RESULT_ANSWER_FAILED},
        {"deletion after 3 days", [](auto& d) { d.deleteFilesAfter = BSS::TIM::GpsC(0, 3 * 86400000); },
         RESULT_ANSWER_FAILED},
        {"45 min while splitting is off",
         [](auto& d) {
             d.splitFiles = false;
             d.fileSplitTime = BSS::TIM::GpsC(0, 45 * 60000);
         },
         RESULT_DONE},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(send(options.frame(250, 176)), Result{RESULT_DONE});
        QCF::RawDataLogConfigC item = current<QCF::RawDataLogConfigC>();
        QCF::RawDataLogConfigC::DataT data = item.getData();
        c.change(data);
        item.setData(data);
        ASSERT_EQ(item.activate(false), CPI::RC_OK);
        const auto [result, out] = once(176);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.empty(), c.result != RESULT_DONE);
    }
}

// The session that LOG sets is read back in its layout (250/134): the
// split interval the session length chose, the job name of the logging
// manager. Without the logging manager the answer fails (4).
TEST_F(SettingsRequestTest, LoggingSessionIsReadBackAsTheRequestSetsIt)
{
    EXPECT_EQ(once(134).first, RESULT_ANSWER_FAILED);
    DAT::DatManagerC logging;
    container.setDatManager(&logging);
    ASSERT_EQ(send(BodyC().u8(4).u8(5).u8(7).u8(1).u32(3601).str("JOB1").str("ID").f32(1.5F).u8(0).frame(250, 134)),
              Result{RESULT_DONE});
    const BytesT expected =
        BodyC().u8(4).u8(5).u8(7).u8(1).u32(7200).str("JOB1").str("ID").f32(1.5F).u8(0).frame(250, 134);
    EXPECT_EQ(once(134), (std::pair<unsigned, BytesT>{RESULT_DONE, expected}));

    // Memory device 0, a height that is not vertical, no splitting.
    ASSERT_EQ(send(BodyC().u8(4).u8(0).u8(7).u8(0).u32(0).str("JOB2").str("ID").f32(2.0F).u8(1).frame(250, 134)),
              Result{RESULT_DONE});
    const BytesT second =
        BodyC().u8(4).u8(4).u8(7).u8(0).u32(0).str("JOB2").str("ID").f32(2.0F).u8(1).frame(250, 134);
    EXPECT_EQ(once(134).second, second);
    const auto [textResult, text] = once(134, false);
    EXPECT_EQ(textResult, RESULT_DONE);
    EXPECT_EQ(std::string(text.begin(), text.end()).rfind("$PKVAR,LOG,", 0), 0u) << std::string(text.begin(), text.end());
    container.setDatManager(nullptr);
}

// A session with the logging manager is kept in NV-RAM (block 7) and its
// items change. Once the NV-RAM keeps nothing (its image file cannot be
// written), observation options and logging sessions are refused and the
// items stay as they were.
TEST_F(SettingsRequestTest, OptionsAndSessionsThatNvRamDoesNotKeepAreRefused)
{
    DAT::DatManagerC logging;
    container.setDatManager(&logging);
    const BytesT session = BodyC().u8(4).u8(5).u8(7).u8(0).u32(3601).str("JOB1").str("ID").f32(1.5F).u8(0).frame(250, 134);
    EXPECT_EQ(send(session), Result{RESULT_DONE});
    EXPECT_EQ(current<QCF::RawDataLogConfigC>().getData().staticRate, decodeOutputRate(4));
    unsigned char stored[1024];
    unsigned short size = sizeof stored;
    ASSERT_EQ(nvRam().readUserDefData(7, stored, &size), CPI::RC_OK);
    EXPECT_EQ(size, sizeof(DAT::MDB::SurveyInfoDataT));

    char image[BSS::HAL::Win32NvRamC::FILE_NAME_SIZE];
    nvRam().getFileName(image);
    std::filesystem::remove(image);
    std::filesystem::create_directory(image);

    struct CaseT {
        const char* name;
        BytesT request;
    };
    const CaseT cases[] = {
        {"preprocessing mode", BodyC().u8(1).u8(2).frame(250, 155)},
        {"output option", BodyC().u8(2).u8(0).frame(250, 155)},
        {"logging session", BodyC().u8(8).u8(8).u8(7).u8(0).u32(60).str("JOB2").str("ID").f32(1.5F).u8(0).frame(250, 134)},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        announced.events.clear();
        EXPECT_EQ(send(c.request), Result{RESULT_REFUSED});
        EXPECT_TRUE(announced.events.empty()) << "no item changed";
        EXPECT_EQ(current<QCF::RawDataLogConfigC>().getData().staticRate, decodeOutputRate(4));
    }
    container.setDatManager(nullptr);
}

// Each flagged part runs: the meteo device that is not in the device list
// fails, the ASCII input and the correction input option are still set.
TEST_F(SettingsRequestTest, SensorDevicePartsRunEvenAfterOneFailed)
{
    EXPECT_EQ(send(BodyC().u32(0x62).u8(1).u8(2).u8(0).u8(1).u8(3).u8(1).frame(250, 165)),
              Result{RESULT_NOT_AVAILABLE});
    const auto meteo = current<QCF::MeteoConfigC>();
    ASSERT_EQ(meteo.m_vecItems.size(), 1u);
    EXPECT_TRUE(meteo.m_vecItems[0].isActive());
    EXPECT_EQ(meteo.m_vecItems[0].getPort(), 2);
    const auto ascii = current<CCF::AsciiInputConfigC>();
    EXPECT_TRUE(ascii.isEnabled());
    EXPECT_EQ(ascii.getPort(), 3);
    const auto input = current<QCF::RtmeInConfigC>();
    ASSERT_EQ(input.m_vecItems.size(), 1u);
    EXPECT_EQ(input.m_vecItems[0].m_ucEngineFlags, 2);

    // Switching the meteo sensor off again needs no device.
    EXPECT_EQ(send(BodyC().u32(0x02).u8(0).u8(2).u8(0).frame(250, 165)), Result{RESULT_DONE});
    EXPECT_FALSE(current<QCF::MeteoConfigC>().m_vecItems[0].isActive());
}

// Switching a sensor off reads no device: a device byte beyond the device
// list is not looked at.
TEST_F(SettingsRequestTest, SwitchingSensorsOffLeavesTheDeviceByteAlone)
{
    EXPECT_EQ(send(BodyC().u32(0x06).u8(0).u8(2).u8(2).u8(0).u8(1).u8(2).frame(250, 165)), Result{RESULT_DONE});
    EXPECT_TRUE(current<QCF::MeteoConfigC>().m_vecItems.empty());
    EXPECT_TRUE(current<QCF::TiltConfigC>().m_vecItems.empty());
}

// Pause and resume act on the addressed port's three output groups, port 5
// on every port; a port without sub-controller is left alone.
TEST_F(SettingsRequestTest, OutputsArePausedAndResumedOnTheAddressedPorts)
{
    NullWriterC otherWriter;
    SubControllerC other(container, nullptr, otherWriter, 3);
    container.setSubController(1, &port);
    container.setSubController(3, &other);
    auto groupsSuspended = [](SubControllerC& p) {
        MessageTableC& table = p.getMessageTable();
        return std::vector<bool>{table.isSuspended(MessageTableC::GROUP_BINARY),
                                 table.isSuspended(MessageTableC::GROUP_TEXT),
                                 table.isSuspended(MessageTableC::GROUP_NMEA)};
    };
    const std::vector<bool> all(3, true);
    const std::vector<bool> none(3, false);

    EXPECT_EQ(send(BodyC().u8(5).u8(2).frame(250, 148)), Result{RESULT_DONE});
    EXPECT_EQ(groupsSuspended(port), none);
    EXPECT_EQ(groupsSuspended(other), none);
    EXPECT_EQ(send(BodyC().u8(0).u8(1).frame(250, 148)), Result{RESULT_DONE});
    EXPECT_EQ(groupsSuspended(port), all) << "port 0 is the requesting port";
    EXPECT_EQ(groupsSuspended(other), none);
    EXPECT_EQ(send(BodyC().u8(3).u8(1).frame(250, 148)), Result{RESULT_DONE});
    EXPECT_EQ(groupsSuspended(other), all);
    EXPECT_EQ(send(BodyC().u8(4).u8(2).frame(250, 148)), Result{RESULT_DONE}) << "no port 4 here";
    EXPECT_EQ(send(BodyC().u8(5).u8(2).frame(250, 148)), Result{RESULT_DONE});
    EXPECT_EQ(groupsSuspended(port), none);
    EXPECT_EQ(groupsSuspended(other), none);
    EXPECT_EQ(send(BodyC().u8(5).u8(0).frame(250, 148)), Result{RESULT_DONE}) << "stop";
    EXPECT_EQ(send(BodyC().u8(5).u8(3).frame(250, 148)), Result{RESULT_OUT_OF_RANGE});
    container.setSubController(3, nullptr);
    container.setSubController(1, nullptr);
}

namespace {

// A port writer read by the test while the port task writes to it.
class SharedWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_bytes.insert(m_bytes.end(), data, data + length);
        m_written.notify_all();
        return length;
    }
    void discardWr() override {}
    // The bytes once there are `length` of them, or what came within the
    // hang bound.
    BytesT take(size_t length)
    {
        std::unique_lock lock(m_mutex);
        m_written.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_bytes.size() >= length; });
        BytesT out;
        out.swap(m_bytes);
        return out;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_written;
    BytesT m_bytes;
};

// A port of its own whose task runs, for requests answered from it.
class ConfigurationSetTest : public SettingsRequestTest {
protected:
    ConfigurationSetTest()
    {
        taskPort.init(BSS::TSK::StartModeT{});
        taskPort.start(BSS::TSK::StartModeT{});
    }
    ~ConfigurationSetTest() override
    {
        taskPort.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(taskPort.waitForStop(TestSupport::HANG_BOUND_MS));
        taskPort.cleanup(BSS::TSK::StopModeT{});
    }
    // The result of the one acknowledgement (250, 153) the request got.
    int activate(const char* name)
    {
        CnfRequestT request;
        request.binary = 1;
        std::strcpy(request.name, name);
        taskProcessor.procCNF(request);
        const BytesT ack = shared.take(10);
        if (ack.size() != 10 || ack[4] != 252 || ack[5] != 250 || ack[6] != 153) {
            ADD_FAILURE() << "one acknowledgement (250, 153), got " << ack.size() << " bytes";
            return -1;
        }
        return ack[7];
    }
    std::string currentSetName()
    {
        QCF::USR::CorvoUserConfigSetC* set = nullptr;
        configurator.getCorvoConfigSet(set);
        CCF::InfoConfigC info;
        set->getInfoConfig(info);
        char name[CCF::InfoConfigC::TEXT_LENGTH];
        BSS_UTI_WCharToAscii(info.getName(), name);
        return name;
    }

    SharedWriterC shared;
    SubControllerC taskPort{container, nullptr, shared, 2};
    QX2::EncoderC taskQx2{&shared};
    NMEA::EncoderC taskText{&shared};
    ProcessorC taskProcessor{&taskPort, taskQx2, taskText};
};

} // namespace

// The current set saved under a new name, changed, and the saved set
// activated again: the acknowledgement comes once the set is in force.
TEST_F(ConfigurationSetTest, SavedSetIsActivatedBeforeItIsAcknowledged)
{
    EXPECT_EQ(send(BodyC().u8(1).str("FIELD2").str("crew").str("before rate").frame(250, 177)), Result{RESULT_DONE});
    ASSERT_EQ(send(BodyC().u8(8).frame(250, 152)), Result{RESULT_DONE});
    EXPECT_EQ(send(BodyC().u8(1).str("FIELD3").str("crew").str("after rate").frame(250, 177)), Result{RESULT_DONE});
    ASSERT_EQ(current<QCF::PositionConfigC>().getPositionRate(), 5000u);

    EXPECT_EQ(activate("FIELD2"), RESULT_DONE);
    EXPECT_EQ(currentSetName(), "FIELD2");
    EXPECT_EQ(current<QCF::PositionConfigC>().getPositionRate(), 1000u) << "the saved set's rate";
    EXPECT_TRUE(shared.take(0).empty());
    CnfRequestT again;
    again.binary = 1;
    std::strcpy(again.name, "FIELD2");
    taskProcessor.procCNF(again);
    EXPECT_EQ(shared.take(10), BodyC().u8(250).u8(153).u8(0).frame(252)) << "the current set is active already";

    EXPECT_EQ(activate("FIELD3"), RESULT_DONE);
    EXPECT_EQ(currentSetName(), "FIELD3");
    EXPECT_EQ(current<QCF::PositionConfigC>().getPositionRate(), 5000u);
}

TEST_F(ConfigurationSetTest, UnknownSetIsRefusedAndNothingChanges)
{
    const std::string original = currentSetName();
    EXPECT_EQ(activate("NOSUCH"), RESULT_NOT_AVAILABLE);
    EXPECT_EQ(currentSetName(), original);
    EXPECT_EQ(send(BodyC().u8(0).frame(250, 177)), Result{RESULT_DONE}) << "save with action 0 does nothing";
    CCF::ConfigSetListC sets;
    configurator.getConfigSetList(CCF::DEVICE_RAM_DISK, sets);
    for (size_t i = 0; i < sets.size(); ++i) {
        char name[CCF::InfoConfigC::TEXT_LENGTH];
        BSS_UTI_WCharToAscii(sets[i].getName(), name);
        EXPECT_STRNE(name, "FIELD2");
    }
}

// An uploaded set that replaces the active one is activated again in the
// port's task, and the upload's last block is answered once that is through:
// with the failure when the set could not be activated.
TEST_F(ConfigurationSetTest, AnUploadReplacingTheActiveSetIsAnsweredWithItsActivation)
{
    constexpr unsigned long ROOMY = 1ul << 30;
    hardware.getMemDeviceController()->setFreeMemorySpace(ROOMY, ROOMY, ROOMY, ROOMY, ROOMY, ROOMY, ROOMY, ROOMY,
                                                          0x0F, true);
    CDT::FIL::PathMapC::createDefDir(CCF::DEVICE_RAM_DISK);
    // The sessions say whether a set may go (the replaced one goes).
    WUP::ControllerC sessions;
    configurator.connect(&sessions);
    char directory[CDT::FIL::PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(CDT::FIL::PathMapC::getPath(CCF::DEVICE_RAM_DISK, 100, directory));
    const struct {
        const char* what;
        bool removedMeanwhile;
        unsigned char answer;
    } cases[] = {
        {"activated again", false, RESULT_DONE},
        {"gone before its activation", true, RESULT_NOT_AVAILABLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = currentSetName();
        QCF::USR::CorvoUserConfigSetC* active = nullptr;
        configurator.getCorvoConfigSet(active);
        CCF::InfoConfigC info;
        active->getInfoConfig(info);
        ASSERT_EQ(CCF::ConfigSetWrapperC().packConfigSet(info, CCF::DEVICE_RAM_DISK, directory), CPI::RC_OK);
        const std::string packed = std::string(directory) + info.getFileName() + ".xfg";
        const BytesT exported = TestSupport::readBytes(packed);
        std::filesystem::remove(packed);
        ASSERT_FALSE(exported.empty());

        // The activation queues behind work that waits for the test.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        ASSERT_EQ(taskPort.runLater(0, [released] { released.wait(); }), CPI::RC_OK);
        // In blocks of 1000 bytes; all but the last are answered at once.
        constexpr size_t BLOCK = 1000;
        UlfRequestT block;
        block.binary = 1;
        block.memDevice = CCF::DEVICE_RAM_DISK;
        block.totalBlocks = static_cast<uint16_t>((exported.size() + BLOCK - 1) / BLOCK);
        block.fileKind = 100;
        std::strcpy(block.fileName, "upload.xfg");
        for (size_t from = 0; from < exported.size(); from += BLOCK) {
            block.blockNumber = static_cast<uint16_t>(from / BLOCK + 1);
            block.dataLength = static_cast<uint16_t>(std::min(BLOCK, exported.size() - from));
            taskProcessor.procULF(block, exported.data() + from);
            if (block.blockNumber < block.totalBlocks) {
                ASSERT_EQ(shared.take(10), BodyC().u8(250).u8(146).u8(RESULT_DONE).frame(252));
            }
        }
        EXPECT_TRUE(shared.take(0).empty()) << "answered before the activation";
        if (c.removedMeanwhile) {
            CCF::ConfigSetListC sets;
            configurator.getConfigSetList(CCF::DEVICE_RAM_DISK, sets);
            for (size_t i = 0; i < sets.size(); ++i) {
                char setName[CCF::InfoConfigC::TEXT_LENGTH];
                BSS_UTI_WCharToAscii(sets[i].getName(), setName);
                if (setName == name) {
                    ASSERT_EQ(configurator.deleteUserConfig(sets[i], false), CPI::RC_OK);
                }
            }
        }
        release.set_value();
        EXPECT_EQ(shared.take(10), BodyC().u8(250).u8(146).u8(c.answer).frame(252));
        EXPECT_EQ(currentSetName(), name);
    }
    configurator.disconnect(&sessions);
}

namespace {

RtkRequestT linkRequest(uint8_t kind, uint8_t format, uint8_t portIndex, int16_t station)
{
    RtkRequestT r;
    r.binary = 1;
    r.linkKind = kind;
    r.format = format;
    r.port = portIndex;
    r.stationId = station;
    r.rtcmInput = 6;
    r.inputByte = 1;
    return r;
}

// The correction links need the reference store of the position engine.
class RealTimeLinkTest : public SettingsRequestTest {
protected:
    RealTimeLinkTest()
    {
        POS::ROV::init();
        POS::REF::init();
    }
    Result carryOut(const RtkRequestT& request)
    {
        writer.bytes.clear();
        processor.procRTK(request);
        Result results;
        for (size_t at = 0; at + 10 <= writer.bytes.size(); at += 10) {
            EXPECT_EQ(writer.bytes[at + 5], 250);
            EXPECT_EQ(writer.bytes[at + 6], 147);
            results.push_back(writer.bytes[at + 7]);
        }
        return results;
    }
};

} // namespace

// The second output link is made when there is only one, and takes the
// RTCM 3 format with its output flag, station id and three rates.
TEST_F(RealTimeLinkTest, SecondOutputLinkIsAddedAndConfigured)
{
    QCF::RtmeOutConfigC one;
    one.m_vecItems.resize(1);
    ASSERT_EQ(one.activate(true), CPI::RC_OK);
    announced.events.clear();

    RtkRequestT r = linkRequest(13, 13, 2, 1234);
    r.referenceId1 = 1;
    r.referenceId2 = 2;
    r.rates[0] = 4;  // 1 s
    r.rates[1] = 10; // 10 s
    r.rates[2] = 15; // 1 min
    EXPECT_EQ(carryOut(r), Result{RESULT_DONE});
    const auto output = current<QCF::RtmeOutConfigC>();
    ASSERT_EQ(output.m_vecItems.size(), 2u);
    const QCF::RtmeOutConfigItemC& link = output.m_vecItems[1];
    EXPECT_TRUE(link.isActive());
    EXPECT_EQ(link.getPort(), 2);
    EXPECT_EQ(link.m_ucFormat, QCF::FORMAT_RTCM3);
    EXPECT_TRUE(link.m_bRtcm3ExtendedObs);
    EXPECT_EQ(link.m_usRtcm3StationId, 1234);
    EXPECT_EQ(link.m_ulRtcm3DataRate, 1000u);
    EXPECT_EQ(link.m_ulRtcm3CoordRate, 10000u);
    EXPECT_EQ(link.m_ulRtcm3InfoRate, 60000u);
    EXPECT_FALSE(output.m_vecItems[0].isActive()) << "the first link is left alone";
    EXPECT_TRUE(announcedItem(QCF::RtmeOutConfigC::ID));
}

// Station id -2 makes the input link take the first station it hears; RTCM
// input with eight data bits a byte and its version.
TEST_F(RealTimeLinkTest, InputLinkTakesFormatAndStationChoice)
{
    RtkRequestT r = linkRequest(1, 5, 3, -2);
    r.rtcmInput = 8;
    r.rtcmVariant = 2;
    EXPECT_EQ(carryOut(r), Result{RESULT_DONE});
    const auto input = current<QCF::RtmeInConfigC>();
    ASSERT_EQ(input.m_vecItems.size(), 1u);
    const QCF::RtmeInConfigItemC& link = input.m_vecItems[0];
    EXPECT_TRUE(link.isActive());
    EXPECT_EQ(link.getPort(), 3);
    EXPECT_EQ(link.m_ucFormat, QCF::FORMAT_RTCM2);
    EXPECT_EQ(link.m_ucRtcm2Message, 2);
    EXPECT_EQ(link.m_ucRtcm2Version, 2);
    EXPECT_TRUE(link.m_bEightBitsPerByte);
    EXPECT_EQ(link.m_ucAcceptance, QCF::RtmeInConfigItemC::ACCEPT_1ST);

    // Kind 2 switches the first output and input links off.
    EXPECT_EQ(carryOut(linkRequest(2, 0, 0, 0)), Result{RESULT_DONE});
    EXPECT_FALSE(current<QCF::RtmeInConfigC>().m_vecItems[0].isActive());
    // A kind the check lets through but no link answers to gets no answer.
    EXPECT_TRUE(carryOut(linkRequest(11, 0, 0, 0)).empty());
}

// The first output link with a reference position: the position is kept
// for the next start (NV-RAM block 2 set, block 5 the request's tag).
TEST_F(RealTimeLinkTest, ReferenceOutputPositionIsKept)
{
    RtkRequestT r = linkRequest(0, 0, 1, 7);
    std::strcpy(r.pointId, "BASE1");
    r.referencePosition[0] = 0.8;
    r.referencePosition[1] = 0.1;
    r.referencePosition[2] = 300.0;
    r.accuracyClass = 2;
    r.rates[0] = 4;
    EXPECT_EQ(carryOut(r), Result{RESULT_DONE});
    const auto output = current<QCF::RtmeOutConfigC>();
    ASSERT_FALSE(output.m_vecItems.empty());
    EXPECT_EQ(output.m_vecItems[0].m_ucCmrStationId, 7);
    EXPECT_EQ(output.m_vecItems[0].m_ucCmrVariant, 1);
    EXPECT_EQ(nvRamByte(2), 1);
    unsigned char stored[256];
    unsigned short size = sizeof stored;
    ASSERT_EQ(nvRam().readUserDefData(5, stored, &size), CPI::RC_OK);
    EXPECT_EQ(stored[0], 147);
}

// The request's option flag and, for the kinds with reference ids, the two
// ids (when the second is not 0) are kept on the link and reported back:
// an output link with ids as kind 3 or 13.
TEST_F(RealTimeLinkTest, OptionAndReferenceIdsAreKeptAndReported)
{
    struct CaseT {
        const char* name;
        uint8_t kind;
        uint8_t option;
        uint8_t id1;
        uint8_t id2;
        size_t link;
        uint8_t optionValue;
        bool withIds;
        uint8_t reportedKind;
    };
    const CaseT cases[] = {
        {"first link with ids", 3, 1, 2, 3, 0, 13, true, 3},
        {"first link without", 0, 0, 2, 3, 0, 0, false, 0},
        {"second link, second id 0", 13, 1, 4, 0, 1, 13, false, 10},
        {"second link with ids", 13, 0, 4, 1, 1, 0, true, 13},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        RtkRequestT r = linkRequest(c.kind, 13, 2, 1001);
        std::strcpy(r.pointId, "BASE1");
        r.referencePosition[0] = 0.8;
        r.referencePosition[1] = 0.1;
        r.referencePosition[2] = 300.0;
        r.optionFlag = c.option;
        r.referenceId1 = c.id1;
        r.referenceId2 = c.id2;
        ASSERT_EQ(carryOut(r), Result{RESULT_DONE});
        const auto output = current<QCF::RtmeOutConfigC>();
        ASSERT_GT(output.m_vecItems.size(), c.link);
        const QCF::RtmeOutConfigItemC& link = output.m_vecItems[c.link];
        EXPECT_EQ(link.m_ucOptionValue, c.optionValue);
        EXPECT_EQ(link.m_bRefIds, c.withIds);
        if (c.withIds) {
            EXPECT_EQ(link.m_ucRefId1, c.id1);
            EXPECT_EQ(link.m_ucRefId2, c.id2);
        }

        // Every output link is reported; the last one is this case's link.
        MsgRtmeConfigC report(true, 0, RATE_ONCE, &port, true, MsgRtmeConfigC::MODE_OUTPUT);
        ASSERT_EQ(report.request(0, 0), CPI::RC_OK);
        const RtkRequestT& reported = report.getRecord();
        EXPECT_EQ(reported.linkKind, c.reportedKind);
        EXPECT_EQ(reported.optionFlag, c.option);
        EXPECT_EQ(reported.referenceId1, c.withIds ? c.id1 : 0);
        EXPECT_EQ(reported.referenceId2, c.withIds ? c.id2 : 0);
    }
}

TEST_F(RealTimeLinkTest, RestrictedRemoteControlLeavesTheLinks)
{
    configurator.restrictRemoteControl(true);
    announced.events.clear();
    EXPECT_EQ(carryOut(linkRequest(1, 0, 3, 5)), Result{RESULT_REFUSED});
    EXPECT_TRUE(announced.events.empty());
    EXPECT_TRUE(current<QCF::RtmeInConfigC>().m_vecItems.empty());
    configurator.restrictRemoteControl(false);
}

namespace {

constexpr unsigned char PHONE_PORT = 3;
constexpr char STATION_NUMBER[] = "0791234567";
// Initialisations and dials of the phone take a few of its 3 s steps.
constexpr auto PHONE_BOUND = std::chrono::seconds(60);

// Serial port 3 is the near end of a pseudo-terminal while the test runs.
struct PhoneLineT {
    PhoneLineT() { BSS::HAL::ExtRS232PortC::setDevicePath(PHONE_PORT, pty.slaveName()); }
    ~PhoneLineT() { BSS::HAL::ExtRS232PortC::setDevicePath(PHONE_PORT, ""); }
    PhoneLineT(const PhoneLineT&) = delete;
    PhoneLineT& operator=(const PhoneLineT&) = delete;

    TestSupport::PtyPair pty;
};

// The device requests with the receiver's interface controller started,
// its device and station lists on the RAM disk, the system's maker of
// device controllers, and at the far end of serial port 3 a scripted
// handset that answers the phone's initialisation as a phone with an
// unlocked SIM, registered at home, whatever bearer the station asks for.
// The line comes first: the configurator opens its ports when it is made.
class DeviceControlTest : public PhoneLineT, public SettingsRequestTest {
protected:
    DeviceControlTest()
    {
        for (const char* command : {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CBST=71,0,1\r",
                                    "AT+CBST=7,0,1\r", "ATH\r", "+++"}) {
            handset.answer(command, {"\r\nOK\r\n"});
        }
        handset.answer("AT+CPIN?\r", {"\r\n+CPIN: READY\r\n\r\nOK\r\n"});
        handset.answer("AT+CREG?\r", {"\r\n+CREG: 0,1\r\n\r\nOK\r\n"});
        interfaces().start(BSS::TSK::StartModeT{});
        EXPECT_TRUE(devices.setup(root.ramDisk("devices.dev").c_str()));
        EXPECT_TRUE(stations.setup(root.ramDisk("stations.fil").c_str()));
        interfaces().getDeviceProxyCollection()->connect(&devices);
        interfaces().getDeviceProxyCollection()->loadDeviceList(0, 0);
        interfaces().getStationProxyCollection()->connect(&stations);
        interfaces().getStationProxyCollection()->loadStationList(0, 0);
    }
    ~DeviceControlTest() override
    {
        EXPECT_EQ(interfaces().removeRS232PortDevice(PHONE_PORT), CPI::RC_OK);
        interfaces().stop(BSS::TSK::StopModeT{});
        interfaces().cleanup(BSS::TSK::StopModeT{});
        interfaces().getStationProxyCollection()->disconnect(&stations);
        interfaces().getDeviceProxyCollection()->disconnect(&devices);
    }
    QCF::ITF::CorvoInterfControllerC& interfaces() { return *configurator.getCorvoInterfController(); }

    // The built-in GSM phone put on serial port 3 and ready; null when that
    // failed.
    CDV::COM::PhoneBaseC* readyPhone()
    {
        CCF::ITF::DeviceProxyCollectionC* collection = interfaces().getDeviceProxyCollection();
        CCF::ITF::DeviceProxyPtrT proxy = collection->findByName(u"GSM");
        if (!proxy) {
            ADD_FAILURE() << "no built-in GSM phone";
            return nullptr;
        }
        proxy->setPortNum(PHONE_PORT);
        EXPECT_EQ(collection->change(proxy), CPI::RC_OK);
        EXPECT_EQ(interfaces().addRS232PortDevice(PHONE_PORT, proxy), CPI::RC_OK);
        EXPECT_EQ(collection->setActive(proxy), CPI::RC_OK);
        auto* phone = dynamic_cast<CDV::COM::PhoneBaseC*>(interfaces().getRS232DeviceController(PHONE_PORT));
        if (phone == nullptr) {
            ADD_FAILURE() << "no phone on the port";
            return nullptr;
        }
        if (!TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; },
                                     PHONE_BOUND)) {
            ADD_FAILURE() << "the phone did not become ready";
            return nullptr;
        }
        return phone;
    }

    CDV::COM::TEST::ScriptedModemC handset{pty};
    CDV::COM::SystemDevControllerMakerC maker;
    CDT::FIL::DeviceListC devices;
    CDT::FIL::StationListC stations;
};

// The handset's SIM answers its status query at once, or only the third
// query after a restart of the phone.
class ConnectRequestTest : public DeviceControlTest, public testing::WithParamInterface<int> {};

} // namespace

// A phone's connect request (station "OWI_Station_1" with the number, dial
// mode 0, no position, 9600 bit/s, non-transparent, connect): its settings
// restart the phone's initialisation and the connect follows at once. It
// waits for the phone to be ready again, dials the request's station with
// its bearer and is acknowledged as done, also when the initialisation
// outlasts the request's own connection attempts (three, 3 s apart).
TEST_P(ConnectRequestTest, AConnectRequestThatRestartsThePhoneConnectsOnceThePhoneIsReady)
{
    const int unansweredSimQueries = GetParam();
    const std::string dial = std::string("ATD") + STATION_NUMBER + "\r";
    handset.answer(dial, {"\r\nCONNECT 9600\r\n"});
    handset.dataModeAfter(dial);
    CDV::COM::PhoneBaseC* phone = readyPhone();
    ASSERT_NE(phone, nullptr);
    const size_t before = handset.commands().size();
    std::vector<std::string> simReplies(static_cast<size_t>(unansweredSimQueries), "");
    simReplies.push_back("\r\n+CPIN: READY\r\n\r\nOK\r\n");
    handset.answer("AT+CPIN?\r", simReplies);

    const BytesT request =
        BodyC().u8(1).str("GSM").u8(2).str(STATION_NUMBER).u8(0).u8(0).u8(3).u8(1).u8(1).frame(250, 173);
    EXPECT_EQ(send(request), Result{RESULT_DONE});
    EXPECT_EQ(phone->getState(), CDV::COM::CDDeviceBaseC::DATAMODE);
    std::vector<std::string> expected = {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r"};
    expected.insert(expected.end(), simReplies.size(), "AT+CPIN?\r");
    for (const std::string& command :
         {std::string("AT+CREG?\r"), std::string("AT+CBST=7,0,1\r"), std::string("AT+CBST=7,0,1\r"),
          std::string("AT+CREG?\r"), dial}) {
        expected.push_back(command);
    }
    const std::vector<std::string> all = handset.commands();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), expected)
        << "initialised again with the station's analogue bearer at 9600 bit/s, then dialled once";
}

INSTANTIATE_TEST_SUITE_P(SimAnswering, ConnectRequestTest, testing::Values(0, 2),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("AtOnce") : std::string("AfterTwoQueries");
                         });
