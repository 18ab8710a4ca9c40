#pragma once
// The internet gateway's cycle of sentences, sent once a second on a port
// that carries the gateway: a GGA every 5 s, the satellites in view
// ("$PGPPADV,120") every 20 s, and the position ("$PGPPADV,110") every
// second while the rover moves more than 10 m a second, and every 5 s
// anyway. Positions whose three-dimensional coordinate quality is worse
// than 10 m are not reported.
#include "Owi/Nmea/OWI_NMEA_MsgGGA.h"
#include "Owi/Nmea/OWI_NMEA_MsgSurvey.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MsgSatellite.h"

#include <cstdint>
#include <memory>

namespace OWI::NMEA {

// The position sentence: a GGQ record with the local ellipsoidal height.
class MsgAdv110C : public MsgGGQC {
public:
    MsgAdv110C(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);

    // Forced: sent whether or not the rover moved since the last one.
    void setForce(bool force) { m_force = force; }
    // RC_OK also when nothing was due; the failure when the sentence did
    // not go out.
    [[nodiscard]] long output() override;

    bool hasLastPosition() const { return m_lastValid; }

private:
    bool m_force = true;
    bool m_lastValid = false;
    // Latitude and longitude (WGS84, radians) and height of the last one sent.
    double m_last[3] = {};
};

// The satellites sentence, from the satellite visibility record.
class MsgAdv120C : public MsgSatelliteVisibilityC {
public:
    MsgAdv120C(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);

    // RC_OK also when no satellite is in view (nothing sent); the failure
    // when the sentence did not go out.
    [[nodiscard]] long output() override;
};

class MsgAdvC : public MsgBaseC {
public:
    MsgAdvC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);

    // One step of the cycle. Without satellite status the step sends
    // neither ADV sentence and answers the satellites' failure; otherwise
    // RC_OK unless a sentence of the step did not go out (RC_NOT_SENT).
    long request(unsigned short event, unsigned long param) override;
    // The members send from their own requests.
    [[nodiscard]] long output() override;
    // The members' rate codes become 3 s whatever is asked; the group keeps its own.
    void setRate(unsigned char rate);

    // The message table's output of the group.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    uint16_t getCounter() const { return m_counter; }
    const MsgAdv110C& getPositionSentence() const { return m_adv110; }
    const MsgAdv120C& getSatelliteSentence() const { return m_adv120; }

private:
    MsgAdv110C m_adv110;
    MsgAdv120C m_adv120;
    MsgGGAC m_gga;
    uint16_t m_counter = 0;
};

} // namespace OWI::NMEA
