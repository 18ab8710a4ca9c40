#pragma once
// Raw observations of the receiver on a port: every epoch of the rover's
// observation store that reaches the next output time (periodic rates),
// every epoch (rate 201) or the newest one once (rate 200), smoothed by an
// observation preprocessor of its own unless the preprocessing mode says
// otherwise.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_RateController.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <memory>

class POS_CTL_OBS_PREPROCESSOR;

namespace OWI {

class MsgObservationC : public MsgBaseC {
public:
    MsgObservationC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active);
    ~MsgObservationC() override;

    // The newest epoch.
    long request(unsigned short event, unsigned long param) override;
    // A new epoch of the rover store (its handle): RC_NA when it cannot be
    // read.
    long update(unsigned short handle, unsigned long param) override;
    [[nodiscard]] long output() override;
    void detach() override;
    void setRate(unsigned char rate);

    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

private:
    // The epoch's smoothing bit follows the smoothing flag.
    void markSmoothing();
    // The preprocessor's smoothed epoch replaces the one read.
    void takeSmoothedEpoch();
    bool isBeforeNextOutput() const;

    ObservationRateControllerC m_rateController;
    std::unique_ptr<POS_CTL_OBS_PREPROCESSOR> m_preprocessor;
    POS_OBSERVATION m_epoch{};
    bool m_smoothing = false;
    // Observations carry Doppler.
    bool m_withDoppler = false;
};

} // namespace OWI
