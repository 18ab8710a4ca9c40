#pragma once
// The records of receiver items: a byte 0 and a version byte, then the
// item's field list (CCF::RecordArchiveC). A duration is the 16-bit week
// followed by the 32-bit milliseconds.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Ccf/CCF_RecordArchive.h"

#include <algorithm>
#include <iterator>

namespace QCF::REC {

// How an item frames its record.
struct ItemFormatT {
    // The version written, then the older ones still read (0 ends them).
    unsigned char versions[3];
    // The bytes a buffer must offer to be written, and to be read.
    unsigned short writeRoom;
    unsigned short readRoom;
};

inline void durationField(CCF::RecordArchiveC& archive, BSS::TIM::GpsC& time)
{
    auto week = static_cast<uint16_t>(time.getWeek());
    uint32_t ms = time.getMilliseconds();
    archive.field(week);
    archive.field(ms);
    if (archive.isReading() && archive.isOk()) {
        time = BSS::TIM::GpsC(week, ms);
    }
}

// The item's record of the current version; RC_IVPARAM when the buffer
// holds less than the write room.
template <class ItemT>
long writeItem(ItemT& item, const ItemFormatT& format, unsigned short& length, unsigned char* buffer)
{
    return CCF::writeRecord(item, 0, format.versions[0], format.writeRoom, length, buffer);
}

// Reads a record of one of the format's versions: RC_IVPARAM when less than
// the read room is offered or the record ends inside a field, RC_NOTOK (the
// item untouched) for another leading byte or version.
template <class ItemT>
long readItem(ItemT& item, const ItemFormatT& format, unsigned short length, const unsigned char* buffer)
{
    if (length < format.readRoom || length < 2) {
        return CPI::RC_IVPARAM;
    }
    const unsigned char* known = std::find(std::begin(format.versions), std::end(format.versions), buffer[1]);
    if (buffer[0] != 0 || buffer[1] == 0 || known == std::end(format.versions)) {
        return CPI::RC_NOTOK;
    }
    return CCF::readFields(item, length, buffer);
}

} // namespace QCF::REC
