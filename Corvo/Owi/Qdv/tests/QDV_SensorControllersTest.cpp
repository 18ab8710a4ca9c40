// The sensor controllers on a serial port whose far end is a pseudo-terminal
// that plays the sensor.
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Checksum.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Owi/Qdv/QDV_HPT_Procs.h"
#include "Owi/Qdv/QDV_SensorControllers.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>

namespace {

using CDV::COM::TEST::eventually;
using CDV::COM::TEST::ScriptedPeerC;
using QDV::QDV_DATA;

constexpr double DEG = std::numbers::pi / 180.0;

// A checked text sentence around `body`.
std::string sentence(const std::string& body)
{
    char digits[3];
    OWI::NMEA::computeChecksum(reinterpret_cast<const unsigned char*>(body.data()),
                               reinterpret_cast<const unsigned char*>(body.data() + body.size()), digits);
    return "$" + body + "*" + digits + "\r\n";
}

// What a test expects of the record after one reading.
struct ExpectedT {
    std::optional<double> pressure{}, temperature{}, humidity{}, tiltN{}, tiltE{}, azimuth{}, inclination{};
    std::optional<int32_t> distance{};
    std::optional<uint32_t> errorCode{};
    const char* sensorId = nullptr;
    bool failure = false;
};

void expectRecord(const ExpectedT& expected, const QDV_DATA& record, const std::string& what)
{
    SCOPED_TRACE(what);
    auto value = [&](const std::optional<double>& want, uint8_t valid, double got, const char* name) {
        EXPECT_EQ(want.has_value(), valid != 0) << name;
        if (want && valid) {
            EXPECT_NEAR(*want, got, 1e-9) << name;
        }
    };
    value(expected.pressure, record.pressureValid, record.pressure, "pressure (mbar)");
    value(expected.temperature, record.temperatureValid, record.temperature, "temperature (C)");
    value(expected.humidity, record.humidityValid, record.humidity, "humidity (%)");
    value(expected.tiltN, record.tiltNValid, record.tiltN, "tiltN (rad)");
    value(expected.tiltE, record.tiltEValid, record.tiltE, "tiltE (rad)");
    value(expected.azimuth, record.azimuthValid, record.azimuth, "azimuth (rad)");
    value(expected.inclination, record.inclinationValid, record.inclination, "inclination (rad)");
    EXPECT_EQ(expected.distance.has_value(), record.distanceValid != 0) << "distance";
    if (expected.distance && record.distanceValid) {
        EXPECT_EQ(*expected.distance, record.distance) << "distance (0.1 mm)";
    }
    EXPECT_EQ(expected.errorCode.has_value(), record.errorCodeValid != 0) << "error code";
    if (expected.errorCode && record.errorCodeValid) {
        EXPECT_EQ(*expected.errorCode, record.errorCode);
    }
    EXPECT_EQ(expected.sensorId != nullptr, record.sensorIdValid != 0) << "sensor id";
    if (expected.sensorId != nullptr) {
        EXPECT_STREQ(expected.sensorId, record.sensorId);
    }
    EXPECT_EQ(expected.failure, record.processingFailure != 0) << "processing failure";
}

class SensorLineTest : public CDV::COM::TEST::SerialLineFixture {
protected:
    static constexpr unsigned short KEY = PORT_NO;

    void SetUp() override
    {
        SerialLineFixture::SetUp();
        m_peer = std::make_unique<ScriptedPeerC>(m_pty);
    }
    void TearDown() override
    {
        release(m_meteo);
        release(m_tilt);
        release(m_hidden);
        m_peer.reset();
        SerialLineFixture::TearDown();
    }
    // Stopped and waited for before it is deleted, as the interface
    // controller releases a device: its control task is over when it goes.
    template <class Device>
    static void release(std::unique_ptr<Device>& device)
    {
        if (device) {
            device->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(device->waitForStop(TestSupport::HANG_BOUND_MS));
            device.reset();
        }
    }

    // A fresh record of `kind` for the port.
    void freshRecord(unsigned char kind)
    {
        (void)m_store.removeDataInterface(KEY); // RC_NA while the port has none yet
        ASSERT_EQ(CPI::RC_OK, m_store.addDataInterface(KEY, kind));
    }
    // The record once it took `updates` readings.
    QDV_DATA recordAfter(uint32_t updates)
    {
        QDV_DATA record;
        EXPECT_TRUE(eventually([&] {
            return m_store.getDeviceData(KEY, record) == CPI::RC_OK && record.updateCount >= updates;
        }));
        EXPECT_EQ(updates, record.updateCount);
        return record;
    }

    QDV::DeviceDataControllerC m_store;
    std::unique_ptr<ScriptedPeerC> m_peer;
    std::unique_ptr<QDV::MET::Met3ControllerC> m_meteo;
    std::unique_ptr<QDV::TLT::TiltControllerC> m_tilt;
    std::unique_ptr<QDV::HPT::HiddenPointControllerC> m_hidden;
};

// ---- meteo ----

TEST_F(SensorLineTest, MeteoSentencesGiveMillibarCelsiusAndPercent)
{
    struct CaseT {
        const char* sentence;
        ExpectedT expected;
    };
    const CaseT cases[] = {
        {"$PASHS,XDR,P,1.0132,B,1,C,21.5,C,2,H,45,P,3*1F\r\n", {.pressure = 1013.2, .temperature = 21.5, .humidity = 45.0, .sensorId = "3"}},
        {"$PASHS,XDR,P,101320,P,1,C,21.5,C,2,H,45,P,3*1F\r\n", {.pressure = 1013.2, .temperature = 21.5, .humidity = 45.0, .sensorId = "3"}},
        // A temperature in Fahrenheit is not taken; the others are.
        {"$PASHS,XDR,P,1.0132,B,1,C,70.7,F,2,H,45,P,3*1F\r\n", {.pressure = 1013.2, .humidity = 45.0, .sensorId = "3"}},
        // Unknown pressure and humidity units.
        {"$PASHS,XDR,P,1.0132,K,1,C,21.5,C,2,H,45,G,3*1F\r\n", {.temperature = 21.5, .sensorId = "3"}},
        // The first id wins when it starts like the last.
        {"$PASHS,XDR,P,1.0132,B,3A,C,21.5,C,2,H,45,P,3*1F\r\n", {.pressure = 1013.2, .temperature = 21.5, .humidity = 45.0, .sensorId = "3A"}},
        // Without a last id there is no sensor id.
        {"$PASHS,XDR,P,1.0132,B,1,C,21.5,C,2,H,45,P,*1F\r\n", {.pressure = 1013.2, .temperature = 21.5, .humidity = 45.0}},
        // Transducers in another order, or too few of them.
        {"$PASHS,XDR,C,21.5,C,1,P,1.0132,B,2,H,45,P,3*1F\r\n", {.failure = true}},
        {"$PASHS,XDR,P,1.0132,B,1*1F\r\n", {.failure = true}},
    };
    m_meteo = std::make_unique<QDV::MET::Met3ControllerC>(m_port.get(), PORT_NO, &m_store);
    for (const CaseT& c : cases) {
        freshRecord(QDV_DATA::KIND_METEO);
        // The sensor's echo of the set-up command is no reading.
        m_peer->send("$PASHS,\r\n");
        m_peer->send(c.sentence);
        const QDV_DATA record = recordAfter(1);
        EXPECT_EQ(QDV_DATA::KIND_NONE + QDV_DATA::KIND_METEO, record.kind);
        expectRecord(c.expected, record, c.sentence);
        QDV_DATA last;
        ASSERT_TRUE(m_meteo->getLastData(last));
        EXPECT_EQ(KEY, last.key);
        EXPECT_EQ(QDV_DATA::KIND_METEO, last.kind);
    }
}

TEST_F(SensorLineTest, MeteoSentencesMaySplitAndShareAChunk)
{
    m_meteo = std::make_unique<QDV::MET::Met3ControllerC>(m_port.get(), PORT_NO, &m_store);
    freshRecord(QDV_DATA::KIND_METEO);
    QDV_DATA last;
    EXPECT_FALSE(m_meteo->getLastData(last));
    m_peer->send("noise$PASHS,XDR,P,1.0132,B,1,C,21.5,C,2,H,45,P,3*1F\r\n$PASHS,XDR,P,1.0");
    recordAfter(1);
    m_peer->send("000,B,1,C,19.0,C,2,H,50,P,3*1F\r\n");
    const QDV_DATA record = recordAfter(2);
    expectRecord({.pressure = 1000.0, .temperature = 19.0, .humidity = 50.0, .sensorId = "3"}, record, "second");
}

// A sentence start followed by more than the sentence buffer holds, with no
// line end, is a reading that failed; the next sentence reads again.
TEST_F(SensorLineTest, AMeteoSentenceThatFillsTheBufferWithoutEndingIsAFailure)
{
    m_meteo = std::make_unique<QDV::MET::Met3ControllerC>(m_port.get(), PORT_NO, &m_store);
    freshRecord(QDV_DATA::KIND_METEO);
    m_peer->send("$PASHS,XDR," + std::string(600, '7'));
    m_peer->send("$PASHS,XDR,P,1.0132,B,1,C,21.5,C,2,H,45,P,3*1F\r\n");
    const QDV_DATA record = recordAfter(2);
    expectRecord({.pressure = 1013.2, .temperature = 21.5, .humidity = 45.0, .sensorId = "3", .failure = true}, record,
                 "overlong, then good");
}

TEST_F(SensorLineTest, MeteoControllerSetsUpPollsAndAsksItsSerialNumber)
{
    m_meteo = std::make_unique<QDV::MET::Met3ControllerC>(m_port.get(), PORT_NO, &m_store);
    m_peer->answer("*0100SN\r\n", {"*0100SN=K5607\r\n"});
    m_peer->answer("*0100P9\r\n", {""});
    m_meteo->start(BSS::TSK::StartModeT{});
    const std::string setUp = "*0100EW*0100NH=$PASHS,\r\n";
    EXPECT_EQ(setUp, m_peer->transcriptOf(setUp.size()));

    char serial[16] = "untouched";
    ASSERT_EQ(CPI::RC_OK, m_meteo->getSerialNo(serial, sizeof serial));
    EXPECT_STREQ("K5607", serial);
    ASSERT_EQ(CPI::RC_OK, m_meteo->getSerialNo(serial, 4));
    EXPECT_STREQ("K56", serial);

    // A rate sets the sensor up again and polls it at that interval.
    m_meteo->setRate(20);
    ASSERT_TRUE(m_peer->waitForRequest("*0100P9\r\n", 2));
    m_meteo->setRate(0xFFFFFFFF);
    const std::string transcript = m_peer->transcript();
    EXPECT_EQ(setUp + "*0100SN\r\n*0100SN\r\n" + setUp + "*0100P9\r\n", transcript.substr(0, 2 * setUp.size() + 27));
    m_meteo->stop(BSS::TSK::StopModeT{});
}

TEST_F(SensorLineTest, ASerialNumberQueryWithoutAnswerTimesOutAndLeavesTheBuffer)
{
    m_meteo = std::make_unique<QDV::MET::Met3ControllerC>(m_port.get(), PORT_NO, &m_store);
    // An answer without '=' is no answer.
    m_peer->answer("*0100SN\r\n", {"*0100SN K5607\r\n"});
    char serial[16] = "untouched";
    EXPECT_EQ(CPI::RC_TIME_OUT, m_meteo->getSerialNo(serial, sizeof serial));
    EXPECT_STREQ("untouched", serial);

    m_tilt = std::make_unique<QDV::TLT::MD900TControllerC>(m_port.get(), PORT_NO + 1, &m_store);
    EXPECT_EQ(CPI::RC_TIME_OUT, m_tilt->getSerialNo(serial, sizeof serial));
    EXPECT_STREQ("untouched", serial);
}

// ---- tilt ----

TEST_F(SensorLineTest, TiltSentencesGiveRadiansAndCelsius)
{
    struct CaseT {
        std::string sentence;
        ExpectedT expected;
    };
    const CaseT cases[] = {
        {sentence("YXXDR,A,1.5,D,N,A,-0.5,D,E,C,21.0,C,T-K12"), {.temperature = 21.0, .tiltN = 1.5 * DEG, .tiltE = -0.5 * DEG, .sensorId = "K12"}},
        {sentence("YXXDR,A,1500,M,N,A,-250,M,E,C,20,C,T"), {.temperature = 20.0, .tiltN = 0.0015, .tiltE = -0.00025}},
        {sentence("YXXDR,A,100,G,N,A,0.01,R,E,C,20,F,T"), {.tiltN = 90.0 * DEG, .tiltE = 0.01}},
        // An unknown angle unit leaves that angle out.
        {sentence("YXXDR,A,1.5,X,N,A,2.0,D,E,C,20,C,T"), {.temperature = 20.0, .tiltE = 2.0 * DEG}},
        {sentence("YXXDR,A,1.5,D,N,C,2.0,D,E,C,20,C,T"), {.failure = true}},
        // A checksum that does not match.
        {"$YXXDR,A,1.5,D,N,A,-0.5,D,E,C,21.0,C,T*00\r\n", {.failure = true}},
    };
    m_tilt = std::make_unique<QDV::TLT::MD900TControllerC>(m_port.get(), PORT_NO, &m_store);
    for (const CaseT& c : cases) {
        freshRecord(QDV_DATA::KIND_TILT);
        m_peer->send(c.sentence);
        expectRecord(c.expected, recordAfter(1), c.sentence);
    }
}

TEST_F(SensorLineTest, TiltSerialNumberRunsFromItsMarkToTheFirstBlank)
{
    m_tilt = std::make_unique<QDV::TLT::DMCSXControllerC>(m_port.get(), PORT_NO, &m_store);
    m_peer->answer("*0100XYVR\r\n", {"VER 2.1 SN-D2K4711 OK\r\n"});
    char serial[32] = {};
    ASSERT_EQ(CPI::RC_OK, m_tilt->getSerialNo(serial, sizeof serial));
    EXPECT_STREQ("SN-D2K4711", serial);
    ASSERT_EQ(CPI::RC_OK, m_tilt->getSerialNo(serial, 6));
    EXPECT_STREQ("SN-D2", serial);
    // No room: nothing is written.
    ASSERT_EQ(CPI::RC_OK, m_tilt->getSerialNo(serial + 1, 0));
    EXPECT_STREQ("SN-D2", serial);
}

TEST_F(SensorLineTest, BothTiltSensorsSpeakOneProtocol)
{
    const std::string setUp = "*0100XY-SP\r\n*0100XY-SE\r\n*0100SO-XDR\r\n";
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(model == 0 ? "MD900-T" : "DMC-SX");
        m_peer = std::make_unique<ScriptedPeerC>(m_pty);
        m_peer->answer("*0100XY\r\n", {""});
        if (model == 0) {
            m_tilt = std::make_unique<QDV::TLT::MD900TControllerC>(m_port.get(), PORT_NO, &m_store);
        } else {
            m_tilt = std::make_unique<QDV::TLT::DMCSXControllerC>(m_port.get(), PORT_NO, &m_store);
        }
        m_tilt->start(BSS::TSK::StartModeT{});
        EXPECT_EQ(setUp, m_peer->transcriptOf(setUp.size()));
        m_tilt->setRate(20);
        ASSERT_TRUE(m_peer->waitForRequest("*0100XY\r\n", 2));
        m_tilt->setRate(0xFFFFFFFF);
        EXPECT_EQ(setUp + setUp + "*0100XY\r\n", m_peer->transcript().substr(0, 2 * setUp.size() + 9));
        release(m_tilt);
    }
}

// ---- hidden point ----

// A binocular record: letter, six characters, checksum, CR.
std::string vectorRecord(char letter, const std::string& six, int checksumOffset = 0)
{
    std::string record = letter + six;
    unsigned sum = 0;
    for (unsigned char c : record) {
        sum += c;
    }
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (sum + checksumOffset) & 0xFF);
    return record + checksum + "\r";
}

struct DeviceCaseT {
    std::string input;
    std::optional<ExpectedT> expected; // none: nothing is read
};

class HiddenPointTest : public SensorLineTest {
protected:
    // Each case on a fresh record; a case that reads nothing is followed by
    // a marker reading that must then be the first.
    void runCases(unsigned short kind, const DeviceCaseT* cases, std::size_t count, const std::string& marker,
                  const ExpectedT& markerExpected)
    {
        m_hidden = std::make_unique<QDV::HPT::HiddenPointControllerC>(m_port.get(), PORT_NO, kind, &m_store);
        for (std::size_t i = 0; i < count; ++i) {
            const DeviceCaseT& c = cases[i];
            freshRecord(QDV_DATA::KIND_HIDDEN_POINT);
            m_peer->send(c.input);
            if (!c.expected) {
                m_peer->send(marker);
            }
            const QDV_DATA record = recordAfter(1);
            EXPECT_EQ(QDV_DATA::KIND_HIDDEN_POINT, record.kind);
            expectRecord(c.expected ? *c.expected : markerExpected, record, CDV::COM::TEST::shown(c.input));
        }
    }
};

TEST_F(HiddenPointTest, DistanceMeterWordsAndAnswers)
{
    const DeviceCaseT cases[] = {
        {"31..00+00004567 \r\n", ExpectedT{.distance = 45670}},
        {"31..01+00004567 \r\n", ExpectedT{.distance = 139202}},
        {"31..02+00000100 \r\n", ExpectedT{.distance = 2540}},
        {"31..06+00004567 \r\n", ExpectedT{.distance = 4567}},
        {"31..03+00001216 \r\n", ExpectedT{.distance = 3175}},  // 12 1/2 inches
        {"31..08+00050308 \r\n", ExpectedT{.distance = 16129}}, // 5 ft 3 1/2 in, sixteenths
        {"31..09-00050316 \r\n", ExpectedT{.distance = -16129}},
        {"31..04+00000000 \r\n", ExpectedT{.distance = 0}},
        {"@E203\r\n", ExpectedT{.errorCode = 203}},
        // An answer without its CR is dropped, and the next word is read.
        {"@E2031\r\n31..06+00000005 \r\n", ExpectedT{.distance = 5}},
        {"31..00+abcdefgh \r\n", ExpectedT{.failure = true}},
        {"xx..00+00004567 \r\n", ExpectedT{.failure = true}},
        // A word that would not fit the record is a failure, not a wrapped value.
        {"31..01+99999999 \r\n", ExpectedT{.failure = true}},
        // Not a distance word; a two-number value.
        {"32..00+00004567 \r\n", std::nullopt},
        {"31..05+1234+567 \r\n", std::nullopt},
        // A lost byte or blank: the word after it is found again.
        {"31..00+0004567 \r\n31..00+00000007 \r\n", ExpectedT{.distance = 70}},
        {"31..00+00004567X\r\n", std::nullopt},
    };
    runCases(0, cases, std::size(cases), "31..06+00000001 \r\n", {.distance = 1});
}

TEST_F(HiddenPointTest, BinocularRecordGroups)
{
    const std::string d = vectorRecord('d', "001234");
    const std::string a = vectorRecord('a', "007854"); // a quarter turn of 31416
    const std::string e = vectorRecord('e', "005236");  // 30 degrees
    const double azimuth = 7854 * std::numbers::pi / 31416;
    const double elevation = 5236 * std::numbers::pi / 31416;
    const DeviceCaseT cases[] = {
        {d + a + e, ExpectedT{.azimuth = azimuth, .inclination = elevation,
                              .distance = static_cast<int32_t>(std::cos(elevation) * 1234 * 100)}},
        // A bad elevation: no distance, and the reading says so.
        {d + a + vectorRecord('e', "005236", 1), ExpectedT{.azimuth = azimuth, .failure = true}},
        // A bad azimuth does not spoil distance and elevation.
        {d + vectorRecord('a', "007854", 1) + e,
         ExpectedT{.inclination = elevation, .distance = static_cast<int32_t>(std::cos(elevation) * 1234 * 100)}},
        {d + a + vectorRecord('M', "00012A"), ExpectedT{.errorCode = 0x12A}},
        // Out of step: the group is found from its 'd'.
        {a + e + d + a + e, ExpectedT{.azimuth = azimuth, .inclination = elevation,
                                      .distance = static_cast<int32_t>(std::cos(elevation) * 1234 * 100)}},
    };
    runCases(1, cases, std::size(cases), "", {});
}

TEST_F(HiddenPointTest, LaserSentencesByKind)
{
    struct KindCaseT {
        unsigned short kind;
        std::string sentence;
        ExpectedT expected;
    };
    const KindCaseT cases[] = {
        {2, sentence("PMDLA,HV,999.99,M,45.0,D,10.0,D"), {.azimuth = 45.0 * DEG, .inclination = 10.0 * DEG}},
        {2, sentence("PMDLA,HV,12.5,M,000.0,D,100,G"), {.inclination = 90.0 * DEG, .distance = 125000}},
        {2, sentence("PLTIT,HV,12.5,M,45.0,D,10.0,D"), {.failure = true}},
        {3, sentence("PLTIT,HV,10,F,,D,-5,D"), {.inclination = -5.0 * DEG, .distance = 30480}},
        {3, sentence("PLTIT,SD,12.5,M"), {.failure = true}},
        {4, sentence("XXLRF,SD,12.5,M"), {.distance = 125000}},
        {4, sentence("XXLRF,HD,12.5,Y,3,D"), {.inclination = 3.0 * DEG}},
        {4, sentence("XXLRF,AZ,200,G"), {.azimuth = 180.0 * DEG}},
        {4, sentence("XXLRF,XY,12.5,M"), {.failure = true}},
        {4, sentence("XXLRF,SD,12.5x,M"), {.failure = true}},
        {4, "$XXLRF,SD,12.5,M*00\r\n", {.failure = true}},
    };
    for (const KindCaseT& c : cases) {
        m_hidden = std::make_unique<QDV::HPT::HiddenPointControllerC>(m_port.get(), PORT_NO, c.kind, &m_store);
        freshRecord(QDV_DATA::KIND_HIDDEN_POINT);
        m_peer->send(c.sentence);
        expectRecord(c.expected, recordAfter(1), std::to_string(c.kind) + " " + c.sentence);
        m_hidden.reset();
    }
}

TEST_F(HiddenPointTest, OnlyTheDistanceMeterIsAskedToMeasure)
{
    m_hidden = std::make_unique<QDV::HPT::HiddenPointControllerC>(m_port.get(), PORT_NO, 0, &m_store);
    freshRecord(QDV_DATA::KIND_HIDDEN_POINT);
    m_peer->answer("sm 4\r\n", {"?\r\n", "@E204\r\n", ""});
    EXPECT_EQ(CPI::RC_OK, m_hidden->initMeasurement());
    // An error answer fails the request and reaches the store as a reading.
    EXPECT_EQ(CPI::RC_NOTOK, m_hidden->initMeasurement());
    expectRecord({.errorCode = 204}, recordAfter(1), "error answer");
    EXPECT_EQ(CPI::RC_TIME_OUT, m_hidden->initMeasurement());
    EXPECT_EQ(std::string("sm 4\r\nsm 4\r\nsm 4\r\n"), m_peer->transcriptOf(18));

    for (unsigned short kind : {1, 2, 3, 4, 5}) {
        m_hidden = std::make_unique<QDV::HPT::HiddenPointControllerC>(m_port.get(), PORT_NO, kind, &m_store);
        EXPECT_EQ(CPI::RC_OK, m_hidden->initMeasurement());
        unsigned short type = 0;
        EXPECT_EQ(CPI::RC_OK, m_hidden->getType(type));
        EXPECT_EQ(kind, type);
    }
    EXPECT_EQ(18u, m_peer->transcript().size());
}


// A reader whose answers the test hands out itself, on its own thread.
class AnswerSourceC : public BSS::HAL::ReaderBaseC {
public:
    AnswerSourceC() : ReaderBaseC(-1) {}
    void answer(const std::string& text)
    {
        handleToConsumers(reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<unsigned short>(text.size()));
    }
    bool isActive() override { return true; }
    void discardRd() override {}

protected:
    void openR() override {}
    void closeR() override {}
};

// The distance meter keeps answering while one catcher after the other takes
// its answer and ends: each must leave the reader before any of it is torn
// down, so a delivery still inside it finds the whole object (the sanitizers
// catch a call into a half-destroyed one).
TEST(LaskoCmdProcTest, ACatcherEndsWhileAnswersArrive)
{
    AnswerSourceC meter;
    std::atomic<bool> stop{false};
    std::thread answers([&] {
        while (!stop) {
            meter.answer("?\r\n");
        }
    });
    int failedRound = -1;
    for (int round = 0; round < 2000 && failedRound < 0; ++round) {
        QDV::HPT::LaskoCmdProcC catcher(&meter);
        if (catcher.wait(TestSupport::HANG_BOUND_MS) != CPI::RC_OK || catcher.getVerdict() != CPI::RC_OK) {
            failedRound = round;
        }
    }
    stop = true;
    answers.join();
    EXPECT_EQ(-1, failedRound) << "a catcher did not take its answer";
}

} // namespace
