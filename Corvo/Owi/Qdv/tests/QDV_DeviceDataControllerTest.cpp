/*
 * Drives the device data store directly, with no sensor or port. The tests add records by key and
 * kind, feed readings through updateDeviceData and read the merged record back with getDeviceData,
 * while an observer on the store's subject collects what is announced. Together they pin down how
 * records are found, how readings merge and what a reset leaves behind.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_DeviceDataController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using QDV::QDV_DATA;

// Remembers the events the store announced.
class EventsC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        events.push_back(event);
        params.push_back(param);
    }
    std::vector<unsigned short> events;
    std::vector<unsigned long> params;
};

// Sets only kind and key. A test must set a quantity's valid flag along with its value, or the
// store does not take the value.
QDV_DATA reading(unsigned char kind, unsigned short key)
{
    QDV_DATA r;
    r.kind = kind;
    r.key = key;
    return r;
}

TEST(DeviceDataControllerTest, RecordsComeAndGoByKeyAndKind)
{
    QDV::DeviceDataControllerC store;
    QDV_DATA out;
    EXPECT_EQ(CPI::RC_NA, store.getDeviceData(1, out));
    EXPECT_EQ(CPI::RC_OK, store.addDataInterface(1, QDV_DATA::KIND_METEO));
    EXPECT_EQ(CPI::RC_NA, store.addDataInterface(1, QDV_DATA::KIND_TILT)); // one record per key
    EXPECT_EQ(CPI::RC_OK, store.addDataInterface(2, QDV_DATA::KIND_TILT));
    EXPECT_EQ(CPI::RC_OK, store.addDataInterface(3, QDV_DATA::KIND_METEO));
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(1, out));
    EXPECT_EQ(QDV_DATA::KIND_METEO, out.kind);
    EXPECT_EQ(1, out.key);
    EXPECT_EQ(0u, out.updateCount);

    // No record has this kind, which is reported as RC_NA. The meteo removal below takes keys 1
    // and 3 in one call and leaves the tilt record at key 2.
    EXPECT_EQ(CPI::RC_NA, store.removeDataInterfaceByType(QDV_DATA::KIND_HIDDEN_POINT));
    EXPECT_EQ(CPI::RC_OK, store.removeDataInterfaceByType(QDV_DATA::KIND_METEO));
    EXPECT_EQ(CPI::RC_NA, store.getDeviceData(1, out));
    EXPECT_EQ(CPI::RC_NA, store.getDeviceData(3, out));
    EXPECT_EQ(CPI::RC_OK, store.getDeviceData(2, out));
    // The meteo records are already gone, so a repeated removal finds nothing.
    EXPECT_EQ(CPI::RC_NA, store.removeDataInterfaceByType(QDV_DATA::KIND_METEO));
    EXPECT_EQ(CPI::RC_OK, store.removeDataInterface(2));
    EXPECT_EQ(CPI::RC_NA, store.removeDataInterface(2));
    EXPECT_EQ(CPI::RC_NA, store.resetDeviceData(2));
}

TEST(DeviceDataControllerTest, ReadingsAccumulateTheLatestOfEachQuantity)
{
    QDV::DeviceDataControllerC store;
    EventsC observer;
    store.getDataDeviceSubject()->attach(&observer);
    ASSERT_EQ(CPI::RC_OK, store.addDataInterface(4, QDV_DATA::KIND_METEO));

    QDV_DATA full = reading(QDV_DATA::KIND_METEO, 4);
    full.pressure = 1013.2;
    full.pressureValid = 1;
    full.temperature = 21.5;
    full.temperatureValid = 1;
    full.humidity = 45.0;
    full.humidityValid = 1;
    std::strcpy(full.sensorId, "3");
    full.sensorValue = 7;
    full.sensorIdValid = 1;
    store.updateDeviceData(full);

    QDV_DATA onlyTemperature = reading(QDV_DATA::KIND_METEO, 4);
    onlyTemperature.temperature = 19.0;
    onlyTemperature.temperatureValid = 1;
    onlyTemperature.pressure = 1.0; // not valid: must not be taken
    store.updateDeviceData(onlyTemperature);

    QDV_DATA out;
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(4, out));
    EXPECT_DOUBLE_EQ(1013.2, out.pressure);
    // The second reading replaces 21.5 with 19.0. Pressure, humidity and sensor id remain from the
    // first, because the second did not flag them as valid.
    EXPECT_DOUBLE_EQ(19.0, out.temperature);
    EXPECT_DOUBLE_EQ(45.0, out.humidity);
    EXPECT_STREQ("3", out.sensorId);
    EXPECT_EQ(7u, out.sensorValue);
    // Counts accepted readings, not quantities.
    EXPECT_EQ(2u, out.updateCount);
    EXPECT_EQ(0, out.processingFailure);

    // A failure stays until the record is reset.
    QDV_DATA failure = reading(QDV_DATA::KIND_METEO, 4);
    failure.processingFailure = 1;
    store.updateDeviceData(failure);
    // A good reading follows the failure, to show that it does not clear the flag.
    store.updateDeviceData(onlyTemperature);
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(4, out));
    EXPECT_EQ(1, out.processingFailure);
    // Each of the four accepted readings, the failure included, is announced with the record's key
    // as the event and 0 as the parameter.
    EXPECT_EQ((std::vector<unsigned short>{4, 4, 4, 4}), observer.events);
    EXPECT_EQ((std::vector<unsigned long>{0, 0, 0, 0}), observer.params);

    // Readings of another kind or for a key without a record are dropped
    // unannounced.
    store.updateDeviceData(reading(QDV_DATA::KIND_TILT, 4));
    store.updateDeviceData(reading(QDV_DATA::KIND_METEO, 5));
    EXPECT_EQ(4u, observer.events.size());
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(4, out));
    // The two dropped readings did not count either: the record still stands at the four accepted
    // ones.
    EXPECT_EQ(4u, out.updateCount);
    // The observer is declared after the store and so is destroyed before it; it has to leave the
    // subject while both exist.
    store.getDataDeviceSubject()->detach(&observer);
}

TEST(DeviceDataControllerTest, AResetRecordTakesTheNextReadingOfAnyKindAndKeepsKindZero)
{
    QDV::DeviceDataControllerC store;
    ASSERT_EQ(CPI::RC_OK, store.addDataInterface(6, QDV_DATA::KIND_HIDDEN_POINT));
    QDV_DATA distance = reading(QDV_DATA::KIND_HIDDEN_POINT, 6);
    distance.distance = 45670;
    distance.distanceValid = 1;
    // A failure is set beside a valid distance, so that the reset has both to clear.
    distance.processingFailure = 1;
    store.updateDeviceData(distance);

    ASSERT_EQ(CPI::RC_OK, store.resetDeviceData(6));
    QDV_DATA out;
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(6, out));
    // The reset keeps the record and its key but drops the kind it was added with.
    EXPECT_EQ(QDV_DATA::KIND_NONE, out.kind);
    EXPECT_EQ(6, out.key);
    EXPECT_EQ(0, out.distanceValid);
    EXPECT_EQ(0, out.processingFailure);
    EXPECT_EQ(0u, out.updateCount);

    QDV_DATA tilt = reading(QDV_DATA::KIND_TILT, 6);
    tilt.tiltN = 0.01;
    tilt.tiltNValid = 1;
    // This tilt reading goes to a key that was added for a hidden point. With the kind gone it is
    // accepted, whereas a record that still has its kind drops a reading of another.
    store.updateDeviceData(tilt);
    ASSERT_EQ(CPI::RC_OK, store.getDeviceData(6, out));
    // The record does not take over the reading's kind, and its update count starts again from
    // zero, giving 1 here.
    EXPECT_EQ(QDV_DATA::KIND_NONE, out.kind);
    EXPECT_EQ(1, out.tiltNValid);
    EXPECT_DOUBLE_EQ(0.01, out.tiltN);
    EXPECT_EQ(1u, out.updateCount);
}

} // namespace
