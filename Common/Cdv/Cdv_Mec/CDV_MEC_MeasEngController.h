#pragma once
// The measurement-engine controller as the data layer sees it: the one
// instance, and the engine's almanac with its 35 validity flags going out
// of and into the engine. The controller itself belongs to device control,
// which derives from this class.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstddef>
#include <cstdint>

namespace BSS::TSK {
class SubjectC;
}
namespace CIO::QX2 {
struct Msg08BodyT;
struct Msg13HdrT;
struct Msg13ComponentHdrT;
struct Msg13ComponentME2T;
} // namespace CIO::QX2

namespace CDV::MEC {

// Time, date and initial position handed to the engine; coordinates as the
// NV-RAM keeps them.
struct MeQX2TimeDateInitPosT {
    BSS::TIM::GpsC time;
    double position[3] = {};
    bool positionValid = false;
};

// Tracking mode of the engine; bit 0 of the mode byte: L1 only.
struct MeQX2TrackingModeT {
    static constexpr uint8_t L1_ONLY = 0x01;
    uint8_t mode = 0;
};

// Quality of the augmentation (SBAS) corrections of one satellite.
struct WAASQualityT {
    uint8_t prn = 0;
    uint8_t quality = 0;
};

// The engine's almanac: 32 satellite entries of 24 bytes, then 72 bytes of
// global parameters; kept and stored byte for byte in this order.
struct MeAlmanacT {
    static constexpr unsigned SATELLITES = 32;
    static constexpr unsigned ENTRY_SIZE = 24;
    static constexpr unsigned PARAMETER_SIZE = 72;

    uint8_t satellites[SATELLITES][ENTRY_SIZE] = {};
    uint8_t parameters[PARAMETER_SIZE] = {};
};
static_assert(sizeof(MeAlmanacT) == 840);
static_assert(offsetof(MeAlmanacT, parameters) == 768);

class MeasEngControllerC {
public:
    static constexpr unsigned ALMANAC_FLAGS = 35;

    MeasEngControllerC(const MeasEngControllerC&) = delete;
    MeasEngControllerC& operator=(const MeasEngControllerC&) = delete;
    virtual ~MeasEngControllerC();

    // The one controller, null when none exists.
    static MeasEngControllerC* getInstance();

    // The engine's current almanac and its validity flags.
    virtual long getAlmanacData(MeAlmanacT& almanac, bool (&flags)[ALMANAC_FLAGS]) const = 0;
    // Sends the entries whose flag is set to the engine.
    virtual long sendAlmanacData(const MeAlmanacT& almanac, const bool (&flags)[ALMANAC_FLAGS]) = 0;

    // External events: the subject is notified with an event id and the
    // engine's event handle; a handle the engine no longer holds answers
    // false.
    virtual BSS::TSK::SubjectC* getExternalEventSubject() = 0;
    virtual bool getEventData(unsigned long handle, CIO::QX2::Msg08BodyT& body) = 0;
    virtual bool getEventData(unsigned short handle, unsigned long input, CIO::QX2::Msg08BodyT& body) = 0;
    // 0xFFFF when the input has no event.
    virtual unsigned short getExtEventHandleLast(unsigned long input) = 0;
    virtual long doEventInputReset(bool input1, bool input2) = 0;

    virtual long setTimeDateInitPos(const MeQX2TimeDateInitPosT& init) = 0;
    virtual long getTrackingMode(MeQX2TrackingModeT& mode) = 0;
    virtual long setTrackingMode(const MeQX2TrackingModeT& mode) = 0;
    // Raw observation output interval in milliseconds.
    virtual long setRateMsg0D(unsigned long rate) = 0;
    // Notified with events 0..n for received augmentation messages.
    virtual BSS::TSK::SubjectC* getMessageSubject() = 0;
    virtual BSS::TSK::SubjectC* getWaasResetSubject() = 0;
    virtual long getWaasQuality(BSS::TIM::GpsC time, WAASQualityT* quality, unsigned char& count) = 0;
    // RC_OK once the engine's version message has been received.
    virtual long getMEVersionInfo(CIO::QX2::Msg13HdrT& header, CIO::QX2::Msg13ComponentHdrT& component,
                                  CIO::QX2::Msg13ComponentME2T& me2) = 0;

protected:
    MeasEngControllerC();
};

} // namespace CDV::MEC
