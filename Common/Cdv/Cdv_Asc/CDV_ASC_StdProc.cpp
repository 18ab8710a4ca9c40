/*
 * Turns each received line into up to four announcements. The decoder base cuts the byte stream
 * into lines and hands them to procLine on this same object, which tests the line against the
 * slots in order and passes a record to the device data controller for each slot that matches. One
 * mutex guards the slots, so setSlot and getLabel can be called while lines arrive.
 */
#include "Cdv/Cdv_Asc/CDV_ASC_StdProc.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_RegexGrep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace CDV::ASC {

namespace {
constexpr short LINE_END = '\n';
constexpr short NO_START = 0;
} // namespace

StdProcC::StdProcC(unsigned short portNumber, DeviceDataControllerC* deviceData)
    : LineDecoderC(MAX_LINE, LINE_END, NO_START), m_deviceData(deviceData), m_portNumber(portNumber)
{
    attach(this);
}

StdProcC::~StdProcC()
{
    detach(this);
}

bool StdProcC::setSlot(unsigned char slot, const char* pattern, const char* label, bool withLabel, unsigned char value)
{
    if (slot < 1 || slot > SLOT_COUNT) {
        return false;
    }
    // Compiled before the lock is taken and before the slot is touched, so a pattern that fails
    // leaves the old one in force.
    auto grep = std::make_unique<RegexGrepC>(pattern);
    if (!grep->isCompiled()) {
        return false;
    }
    BSS::TSK::GuardC guard(m_mutex);
    SlotT& entry = m_slots[slot - 1];
    entry.grep = std::move(grep);
    std::snprintf(entry.label, sizeof entry.label, "%s", label != nullptr ? label : "");
    entry.withLabel = withLabel;
    entry.value = value;
    return true;
}

const char* StdProcC::getLabel(unsigned char slot) const
{
    if (slot < 1 || slot > SLOT_COUNT) {
        return nullptr;
    }
    BSS::TSK::GuardC guard(m_mutex);
    const SlotT& entry = m_slots[slot - 1];
    return entry.grep ? entry.label : nullptr;
}

void StdProcC::procLine(const unsigned char* bytes, unsigned short length)
{
    char line[MAX_LINE + 1];
    std::size_t kept = length < MAX_LINE ? length : MAX_LINE;
    std::memcpy(line, bytes, kept);
    while (kept > 0 && (line[kept - 1] == '\r' || line[kept - 1] == '\n')) {
        --kept;
    }
    line[kept] = '\0';

    // One record serves all slots of the line, so the announcement for slot 3 still carries the
    // text and mark that slot 1 left.
    AsciiInputDataT record{};
    // Held until the last slot is done, so setSlot cannot swap a pattern in the middle of a line.
    BSS::TSK::GuardC guard(m_mutex);
    for (unsigned char slot = 0; slot < SLOT_COUNT; ++slot) {
        SlotT& entry = m_slots[slot];
        if (!entry.grep || entry.grep->is_reg_exp_present(line) != 1) {
            continue;
        }
        // Cut to the record's room.
        const std::string text = entry.withLabel ? "@" + std::string(entry.label) + "@" + line : std::string(line);
        const std::size_t length = std::min<std::size_t>(text.size(), AsciiInputDataT::TEXT_SIZE - 1);
        std::memcpy(record.text[slot], text.data(), length);
        record.text[slot][length] = '\0';
        record.anyMatch = 1;
        record.matched[slot] = 1;
        record.time = BSS::TIM::GpsTimeC(BSS::TIM::GpsC::getCurrentTime());
        record.source = m_portNumber;
        if (m_deviceData != nullptr) {
            m_deviceData->newAsciiInputData(record, entry.value);
        }
    }
}

} // namespace CDV::ASC
