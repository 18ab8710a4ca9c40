#pragma once
// Satellite messages of a port: the tracking settings (CUT), the
// satellites in view with their state, and the broadcast almanac and
// ephemerides. Each serves as a one-shot answer and as a periodic or
// on-new-data output of the port's message table.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageRecords.h"
#include "Owi/OWI_Requests.h"

namespace CSC {
class CommonStatusControllerC;
}

namespace OWI {

// Tracking settings; the selection names the parts: 1 satellite list, 2
// tracking set A, 4 elevation mask (half degrees), 8 tracking byte B, 16
// tracking set C, 32 tracking mode, 64 the position engine's minimum
// elevation (half degrees). The text form carries the elevation mask only.
class MsgSatelliteTrackingCtrlC : public MsgBaseC {
public:
    MsgSatelliteTrackingCtrlC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                              bool active, unsigned char selection);

    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void setRate(unsigned char rate, unsigned char selection);

private:
    unsigned char m_selection;
    CutRequestT m_record;
};

// The satellites in view: 1 visible, 3 also tracked with a signal, 7 also
// used in the last position.
class MsgSatelliteVisibilityC : public MsgBaseC {
public:
    MsgSatelliteVisibilityC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                            bool active);

    // RC_NOTOK (nothing sent) without satellite status; otherwise output's
    // result: RC_OK when the record went out, the failure when it did not.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void setRate(unsigned char rate);
    // The satellites of the last request.
    const SatelliteVisibilityRecT& getRecord() const { return m_record; }

    // The message table's output of the class.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

private:
    CSC::CommonStatusControllerC* m_status;
    SatelliteVisibilityRecT m_record;
};

// Almanac (part 1), ephemerides (2) and the almanac's parameter blocks (4,
// 8, 16), binary only. At rate 201 every almanac notification sends the
// selected almanac parts and every ephemeris notification that satellite's
// ephemeris.
class MsgSatelliteDataC : public MsgBaseC {
public:
    MsgSatelliteDataC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                      unsigned char selection);
    ~MsgSatelliteDataC() override;

    // RC_OK when every record of the selected parts went out, RC_NOT_SENT
    // when one did not, RC_NA when there was nothing to send.
    long request(unsigned short event, unsigned long param) override;
    // An almanac notification: the selected almanac parts, with request's
    // results.
    long update(unsigned short event, unsigned long param) override;
    // As every message's, and RC_NA when the record had nothing to send
    // (an almanac of no satellites).
    [[nodiscard]] long output() override;
    void detach() override;
    void setRate(unsigned char rate, unsigned char selection);

    // The message table's output of the class: the request's first
    // parameter selects the parts.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

private:
    void attach();
    // Sends the selected almanac parts, one record each; RC_NA without an
    // almanac or without a selected almanac part.
    long sendAlmanac();
    // An ephemeris notification: satellite and issue of data.
    void onEphemeris(unsigned short satellite, unsigned long issue);

    unsigned char m_selection;
    BSS::TSK::ObserverCmdGenC m_ephemerisObserver;
    SatelliteDataRecT m_record;
};

} // namespace OWI
