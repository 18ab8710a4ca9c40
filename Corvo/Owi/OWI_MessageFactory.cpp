#include "Owi/OWI_MessageFactory.h"

#include "Owi/Nmea/OWI_NMEA_MsgAdv.h"
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgStandard.h"
#include "Owi/Nmea/OWI_NMEA_MsgSurvey.h"
#include "Owi/Nmea/OWI_NMEA_MsgUID.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MsgEventData.h"
#include "Owi/OWI_MsgHighPriorityTime.h"
#include "Owi/OWI_MsgMessageLog.h"
#include "Owi/OWI_MsgMeteoTilt.h"
#include "Owi/OWI_MsgObservation.h"
#include "Owi/OWI_MsgPosition.h"
#include "Owi/OWI_MsgRealTimeStatus.h"
#include "Owi/OWI_MsgReferenceStationPosition.h"
#include "Owi/OWI_MsgSatellite.h"
#include "Owi/OWI_MsgUserDefined.h"

#include <vector>

namespace OWI {

namespace {

// The GGA for the correction link: silent while no real-time input is
// active, holding the last sent position when the controller's GGA hold flag
// (the setup's parameter) says so.
std::unique_ptr<MsgBaseC> createCorrectionGga(const MsgSetupT& setup)
{
    return std::make_unique<NMEA::MsgGGAC>(setup.msgId, setup.rate, setup.subController, true, setup.parameter != 0,
                                           true);
}

// One row per slot: {slot, &Class::create} or {slot, &Class::create, &Class::rerate}.
// Slots: Owi/OWI_MessageTable.cpp (OUTPUT_SLOTS, NMEA_SLOTS and the correction-link slots).
const std::vector<MsgFactoryRowT> MESSAGE_FACTORIES = {
    {27, &MsgRealTimeStatusC::create, &MsgRealTimeStatusC::rerate},
    {33, &MsgReferenceStationPositionC::create},
    {63, &createCorrectionGga},
    {64, &NMEA::MsgUIDC::create},
    // NMEA sentences.
    {42, &NMEA::createSentence<NMEA::MsgGGAC>, &NMEA::rerateSentence},
    {43, &NMEA::createSentence<NMEA::MsgGGQC>, &NMEA::rerateSentence},
    {44, &NMEA::createSentence<NMEA::MsgGLLC>, &NMEA::rerateSentence},
    {45, &NMEA::createSentence<NMEA::MsgGNSC>, &NMEA::rerateSentence},
    {46, &NMEA::createSentence<NMEA::MsgVTGC>, &NMEA::rerateSentence},
    {47, &NMEA::createSentence<NMEA::MsgZDAC>, &NMEA::rerateSentence},
    {48, &NMEA::createSentence<NMEA::MsgGSAC>, &NMEA::rerateSentence},
    {49, &NMEA::createSentence<NMEA::MsgGSVC>, &NMEA::rerateSentence},
    {50, &NMEA::createSentence<NMEA::MsgLLKC>, &NMEA::rerateSentence},
    {51, &NMEA::createSentence<NMEA::MsgLLQC>, &NMEA::rerateSentence},
    {52, &NMEA::MsgGGKC::create, &NMEA::rerateSentence},
    {53, &NMEA::MsgGGKC::create, &NMEA::rerateSentence},
    {4, &MsgObservationC::create, &MsgObservationC::rerate},
    {31, &MsgObservationC::create, &MsgObservationC::rerate},
    {5, &MsgSatelliteDataC::create, &MsgSatelliteDataC::rerate},
    {6, &MsgSatelliteVisibilityC::create, &MsgSatelliteVisibilityC::rerate},
    {26, &MsgSatelliteVisibilityC::create, &MsgSatelliteVisibilityC::rerate},
    // Time marks, events, user-defined sentences, the message log and the gateway group.
    {1, &MsgHighPriorityTimeC::create},
    {22, &MsgHighPriorityTimeC::create},
    {2, &MsgEventDataC::create},
    {23, &MsgEventDataC::create},
    {3, &MsgEventDataC::create},
    {24, &MsgEventDataC::create},
    {7, &MsgUserDefinedC::create},
    {28, &MsgUserDefinedC::create},
    {32, &MsgMessageLogC::create},
    {65, &NMEA::MsgAdvC::create},
    // Position and quality (0/21), with quality (9/29), velocity and direction (10/30).
    {0, &MsgPositionAndQualityC::create, &MsgPositionAndQualityC::rerate},
    {21, &MsgPositionAndQualityC::create, &MsgPositionAndQualityC::rerate},
    {9, &MsgPositionAndQualityC::create, &MsgPositionAndQualityC::rerate},
    {29, &MsgPositionAndQualityC::create, &MsgPositionAndQualityC::rerate},
    {10, &MsgVelocityAndDirectionC::create, &MsgVelocityAndDirectionC::rerate},
    {30, &MsgVelocityAndDirectionC::create, &MsgVelocityAndDirectionC::rerate},
    // Meteo and tilt readings (8), made while the parts configuration switches them on.
    {8, &MsgMeteoTiltDataC::create, &MsgMeteoTiltDataC::partsOn, &MsgMeteoTiltDataC::partsOff},
};

} // namespace

std::span<const MsgFactoryRowT> messageFactories()
{
    return MESSAGE_FACTORIES;
}

} // namespace OWI
