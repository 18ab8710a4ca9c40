/*
 * Keeps the latest state of the external sensors in one record per key and merges incoming
 * readings into it. A key has to be added before readings for it are kept; updateDeviceData then
 * copies over the quantities a reading marks as valid and notifies the observers, and
 * getDeviceData hands out a copy. The records are shared state under m_lock, which every method
 * except find takes for its whole run. One table of quantities drives both the tracing and the
 * merging.
 */
#include "Owi/Qdv/QDV_DeviceDataController.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace QDV {

namespace {

// One measured quantity of a reading: its flag, its trace line and how it
// is carried into the stored record.
struct QuantityT {
    // The flag is held as a pointer to member, so the same row can test it in the reading and set
    // it in the stored record.
    uint8_t QDV_DATA::* valid;
    void (*trace)(const QDV_DATA&);
    void (*copy)(const QDV_DATA& from, QDV_DATA& to);
};

// The member is a template argument so that the lambda needs no capture; only a lambda without
// captures converts to the plain function pointer in QuantityT.
template <double QDV_DATA::* value>
constexpr QuantityT measured(uint8_t QDV_DATA::* valid, void (*trace)(const QDV_DATA&))
{
    return {valid, trace, [](const QDV_DATA& from, QDV_DATA& to) { to.*value = from.*value; }};
}

// A quantity without a row here is neither traced nor stored. A null trace means the quantity is
// stored silently. Distance has its row written out because it is an integer, while measured takes
// only double members.
const QuantityT QUANTITIES[] = {
    {&QDV_DATA::distanceValid, [](const QDV_DATA& r) { std::printf("hpt> distance %ld\n", static_cast<long>(r.distance)); },
     [](const QDV_DATA& from, QDV_DATA& to) { to.distance = from.distance; }},
    measured<&QDV_DATA::azimuth>(&QDV_DATA::azimuthValid,
                                     [](const QDV_DATA& r) { std::printf("hpt> azimuth %f\n", r.azimuth); }),
    measured<&QDV_DATA::inclination>(&QDV_DATA::inclinationValid,
                                         [](const QDV_DATA& r) { std::printf("hpt> inclination %f\n", r.inclination); }),
    measured<&QDV_DATA::pressure>(&QDV_DATA::pressureValid,
                                      [](const QDV_DATA& r) { std::printf("hpt> pressure %f\n", r.pressure); }),
    measured<&QDV_DATA::temperature>(&QDV_DATA::temperatureValid,
                                         [](const QDV_DATA& r) { std::printf("hpt> temperature %f\n", r.temperature); }),
    measured<&QDV_DATA::humidity>(&QDV_DATA::humidityValid,
                                      [](const QDV_DATA& r) { std::printf("hpt> humidity %f\n", r.humidity); }),
    measured<&QDV_DATA::tiltN>(&QDV_DATA::tiltNValid, [](const QDV_DATA& r) { std::printf("hpt> tilt_N %f\n", r.tiltN); }),
    measured<&QDV_DATA::tiltE>(&QDV_DATA::tiltEValid, [](const QDV_DATA& r) { std::printf("hpt> tilt_E %f\n", r.tiltE); }),
    {&QDV_DATA::textValid, nullptr,
     [](const QDV_DATA& from, QDV_DATA& to) { std::memcpy(to.text, from.text, sizeof to.text); }},
    {&QDV_DATA::valueValid, nullptr, [](const QDV_DATA& from, QDV_DATA& to) { to.value = from.value; }},
    {&QDV_DATA::sensorIdValid, nullptr,
     [](const QDV_DATA& from, QDV_DATA& to) {
         // The sensor's value has no flag of its own: it travels with the sensor id under
         // sensorIdValid.
         std::memcpy(to.sensorId, from.sensorId, sizeof to.sensorId);
         to.sensorValue = from.sensorValue;
     }},
    {&QDV_DATA::errorCodeValid,
     [](const QDV_DATA& r) { std::printf("hpt> errorcode 0x%lx\n", static_cast<unsigned long>(r.errorCode)); },
     [](const QDV_DATA& from, QDV_DATA& to) { to.errorCode = from.errorCode; }},
};

} // namespace

// Takes no lock, so the caller must hold m_lock. The pointer leads into m_records and must not be
// used after the lock is released or records are added or removed.
QDV_DATA* DeviceDataControllerC::find(unsigned short key)
{
    auto found = std::find_if(m_records.begin(), m_records.end(), [key](const QDV_DATA& r) { return r.key == key; });
    return found == m_records.end() ? nullptr : &*found;
}

long DeviceDataControllerC::getDeviceData(unsigned short key, QDV_DATA& out)
{
    BSS::TSK::GuardC guard(m_lock);
    const QDV_DATA* record = find(key);
    if (record == nullptr) {
        return CPI::RC_NA;
    }
    // Copied under the lock, so the caller cannot see a half-merged reading. `out` is left as it
    // was when the key is unknown.
    out = *record;
    return CPI::RC_OK;
}

long DeviceDataControllerC::resetDeviceData(unsigned short key)
{
    BSS::TSK::GuardC guard(m_lock);
    QDV_DATA* record = find(key);
    if (record == nullptr) {
        return CPI::RC_NA;
    }
    *record = QDV_DATA{};
    // The fresh record has key 0, so the key must be put back or the record could no longer be
    // found. The kind stays KIND_NONE, which updateDeviceData accepts for a reading of any kind.
    record->key = key;
    return CPI::RC_OK;
}

long DeviceDataControllerC::addDataInterface(unsigned short key, unsigned char kind)
{
    BSS::TSK::GuardC guard(m_lock);
    // A key is refused when it is already present, whatever its kind. This keeps the keys unique,
    // which find relies on when it stops at the first match.
    if (find(key) != nullptr) {
        return CPI::RC_NA;
    }
    QDV_DATA& record = m_records.emplace_back();
    record.key = key;
    record.kind = kind;
    return CPI::RC_OK;
}

long DeviceDataControllerC::removeDataInterfaceByType(unsigned char kind)
{
    BSS::TSK::GuardC guard(m_lock);
    // Several keys may share a kind, and all of their records go at once; RC_NA means that there
    // was none.
    const auto removed = std::erase_if(m_records, [kind](const QDV_DATA& r) { return r.kind == kind; });
    return removed > 0 ? CPI::RC_OK : CPI::RC_NA;
}

long DeviceDataControllerC::removeDataInterface(unsigned short key)
{
    BSS::TSK::GuardC guard(m_lock);
    const auto removed = std::erase_if(m_records, [key](const QDV_DATA& r) { return r.key == key; });
    return removed > 0 ? CPI::RC_OK : CPI::RC_NA;
}

void DeviceDataControllerC::updateDeviceData(const QDV_DATA& reading)
{
    BSS::TSK::GuardC guard(m_lock);
    // Tracing comes before the lookup, so readings for an unknown key show up in the trace
    // although they are then dropped.
    for (const QuantityT& quantity : QUANTITIES) {
        if (reading.*quantity.valid != 0 && quantity.trace != nullptr) {
            quantity.trace(reading);
        }
    }
    if (reading.processingFailure != 0) {
        std::printf("hpt> processing failure\n");
    }
    // A record of KIND_NONE takes readings of any kind; otherwise the kind must agree, so a meteo
    // reading does not reach a tilt record with the same key.
    auto stored = std::find_if(m_records.begin(), m_records.end(), [&reading](const QDV_DATA& r) {
        return r.key == reading.key && (r.kind == reading.kind || r.kind == QDV_DATA::KIND_NONE);
    });
    if (stored == m_records.end()) {
        return;
    }
    // Quantities the reading does not flag keep their earlier value and flag. After one reading
    // with only a pressure and another with only a temperature, the record holds both as valid.
    for (const QuantityT& quantity : QUANTITIES) {
        if (reading.*quantity.valid != 0) {
            quantity.copy(reading, *stored);
            (*stored).*quantity.valid = 1;
        }
    }
    // The failure mark stays set through later good readings; resetDeviceData clears it.
    if (reading.processingFailure != 0) {
        stored->processingFailure = 1;
    }
    ++stored->updateCount;
    // The record gets the time of storing, not the time carried in the reading.
    stored->time = BSS::TIM::GpsC::getCurrentTime();
    // Sent last, when values, count and time are complete, and with m_lock still held.
    m_subject.notify(stored->key, 0);
}

} // namespace QDV
