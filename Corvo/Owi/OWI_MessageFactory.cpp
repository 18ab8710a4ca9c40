#include "Owi/OWI_MessageFactory.h"

#include "Owi/Nmea/OWI_NMEA_MsgUID.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MsgRealTimeStatus.h"
#include "Owi/OWI_MsgReferenceStationPosition.h"

#include <vector>

namespace OWI {

namespace {

// One row per slot: {slot, &Class::create} or {slot, &Class::create, &Class::rerate}.
// Slots: Owi/OWI_MessageTable.cpp (OUTPUT_SLOTS, NMEA_SLOTS and the correction-link slots).
const std::vector<MsgFactoryRowT> MESSAGE_FACTORIES = {
    {27, &MsgRealTimeStatusC::create, &MsgRealTimeStatusC::rerate},
    {33, &MsgReferenceStationPositionC::create},
    {64, &NMEA::MsgUIDC::create},
};

} // namespace

std::span<const MsgFactoryRowT> messageFactories()
{
    return MESSAGE_FACTORIES;
}

} // namespace OWI
