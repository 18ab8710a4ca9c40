// The meteo and tilt output of a port (slot 8 of its message table) on the
// firmware's status controller with the external sensors' store connected:
// readings announced by the store go out on the port, those of a part that
// is switched off do not.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/tests/TaskBarrier.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageTable.h"
#include "Owi/OWI_MsgMeteoTilt.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "Qsc/Qsc_Sta/QSC_STA_CorvoStatusController.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <mutex>

using namespace OWI;
using OWI::TEST::BytesT;

namespace {

constexpr unsigned short TILT_KEY = 2;
constexpr unsigned short METEO_KEY = 3;

class KeptBytesC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(mutex);
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    BytesT take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(bytes, {});
    }
    std::mutex mutex;
    BytesT bytes;
};

QDV::QDV_DATA meteoReading()
{
    QDV::QDV_DATA reading;
    reading.kind = QDV::QDV_DATA::KIND_METEO;
    reading.key = METEO_KEY;
    reading.pressure = 1013.2;
    reading.pressureValid = 1;
    reading.temperature = 21.5;
    reading.temperatureValid = 1;
    reading.humidity = 45.0;
    reading.humidityValid = 1;
    std::strcpy(reading.sensorId, "K5607");
    reading.sensorIdValid = 1;
    reading.time = BSS::TIM::GpsC(2300, 123456700);
    return reading;
}

QDV::QDV_DATA tiltReading()
{
    QDV::QDV_DATA reading;
    reading.kind = QDV::QDV_DATA::KIND_TILT;
    reading.key = TILT_KEY;
    reading.tiltN = 0.25 * M_PI / 180.0;
    reading.tiltNValid = 1;
    reading.tiltE = -0.5 * M_PI / 180.0;
    reading.tiltEValid = 1;
    std::strcpy(reading.sensorId, "T12");
    reading.sensorIdValid = 1;
    reading.time = BSS::TIM::GpsC(2300, 123456800);
    return reading;
}

class MeteoTiltMessageTest : public testing::Test {
protected:
    MeteoTiltMessageTest()
    {
        system.getCorvoStatusController()->connect(store);
        container.setSystemController(&system);
        EXPECT_EQ(store.addDataInterface(TILT_KEY, QDV::QDV_DATA::KIND_TILT), CPI::RC_OK);
        EXPECT_EQ(store.addDataInterface(METEO_KEY, QDV::QDV_DATA::KIND_METEO), CPI::RC_OK);
        port->init(BSS::TSK::StartModeT{});
        port->start(BSS::TSK::StartModeT{});
    }
    ~MeteoTiltMessageTest() override
    {
        port->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(port->waitForStop(TestSupport::HANG_BOUND_MS));
        port->cleanup(BSS::TSK::StopModeT{});
        port.reset();
        system.getCorvoStatusController()->disconnect(store);
    }

    // The store takes the reading; what the port sent for it once its task
    // ran the announcement.
    BytesT announce(const QDV::QDV_DATA& reading)
    {
        store.updateDeviceData(reading);
        return settled();
    }
    // What the port sent once its task worked off what was queued before
    // (the readings' notifications post to the task's queue; a delayed
    // command of runLater comes through the task's timers and may overtake
    // them, so the barrier goes through the queue itself).
    BytesT settled()
    {
        BSS::TSK::TEST::BarrierC barrier;
        EXPECT_TRUE(barrier.pass(port->getPortTask()));
        return line.take();
    }
    // The message body of the stored record of a key, as the encoder writes it.
    BytesT storedFrame(unsigned short key)
    {
        QDV::QDV_DATA stored;
        EXPECT_EQ(store.getDeviceData(key, stored), CPI::RC_OK);
        KeptBytesC expected;
        QX2::EncoderC(&expected).writeMeteoTiltData(stored);
        return expected.take();
    }
    MsgMeteoTiltDataC* output() { return static_cast<MsgMeteoTiltDataC*>(port->getMessageTable().getMessage(8)); }

    struct TaskManagerT {
        TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
    } tasks;
    QSC::CorvoSystemControllerC system;
    QDV::DeviceDataControllerC store;
    SubControllerContainerC container;
    KeptBytesC line;
    TEST::NullReaderC reader; // a port without reader sends nothing
    std::unique_ptr<SubControllerC> port = std::make_unique<SubControllerC>(container, &reader, line, 1);
};

} // namespace

TEST_F(MeteoTiltMessageTest, ReadingsOfTheSwitchedOnPartsGoOut)
{
    port->getMessageTable().addMeteoTilt(false, true);
    ASSERT_NE(output(), nullptr);
    EXPECT_EQ(output()->getParts(), TILT_PART);
    EXPECT_TRUE(output()->isActive());
    EXPECT_EQ(output()->getMsgId(), 0);
    EXPECT_EQ(output()->getRate(), RATE_ON_NEW_DATA);

    EXPECT_TRUE(announce(meteoReading()).empty()) << "meteo is off";
    const BytesT tilt = announce(tiltReading());
    EXPECT_EQ(tilt, storedFrame(TILT_KEY));
    ASSERT_GT(tilt.size(), 5u);
    EXPECT_EQ(tilt[4], 16) << "message 16";
    EXPECT_EQ(tilt[5], 2) << "tilt values";

    port->getMessageTable().addMeteoTilt(true, false);
    EXPECT_EQ(output()->getParts(), METEO_PART | TILT_PART);
    const BytesT meteo = announce(meteoReading());
    EXPECT_EQ(meteo, storedFrame(METEO_KEY));
    ASSERT_GT(meteo.size(), 5u);
    EXPECT_EQ(meteo[5], 1) << "meteo values";

    port->getMessageTable().removeMeteoTilt(false, true);
    EXPECT_TRUE(announce(tiltReading()).empty()) << "tilt is off";
    port->getMessageTable().removeMeteoTilt(true, false);
    EXPECT_EQ(output(), nullptr);
    EXPECT_TRUE(announce(meteoReading()).empty()) << "the output is gone";
}

// A request for class 16 switches both parts on; a paused output and a text
// one never send, an unknown key fails.
TEST_F(MeteoTiltMessageTest, RequestedOutputAndWhatNeverSends)
{
    const MsgRequestT request = TEST::MsgRequestBuilderC(16).binary().rate(4);
    ASSERT_EQ(port->getMessageTable().configureOutput(request, false), RESULT_DONE);
    ASSERT_NE(output(), nullptr);
    EXPECT_EQ(output()->getParts(), METEO_PART | TILT_PART);
    EXPECT_EQ(output()->getRate(), RATE_ON_NEW_DATA) << "whatever rate was asked";
    const BytesT tilt = announce(tiltReading());
    EXPECT_EQ(tilt, storedFrame(TILT_KEY));

    output()->setActive(false);
    EXPECT_TRUE(announce(tiltReading()).empty());
    output()->setActive(true);

    MsgMeteoTiltDataC text(false, port.get(), true, true, true);
    store.updateDeviceData(meteoReading());
    EXPECT_EQ(text.update(METEO_KEY, 0), CPI::RC_OK);
    EXPECT_EQ(text.update(9, 0), CPI::RC_NA);
    text.detach();
    const BytesT sent = settled();
    EXPECT_EQ(sent, storedFrame(METEO_KEY)) << "only the table's binary output sent";
}
