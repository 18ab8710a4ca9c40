#pragma once
// The real-time link configuration report (the RTK pair 250/147): one
// message per reported link, in the layout of the link request. Mode 0
// reports what runs (the input link when it is active, else the output
// links of a static reference), mode 1 the input link, mode 2 every output
// link.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_Requests.h"

#include <memory>

namespace CSC {
class CommonStatusControllerC;
}
namespace ODM {
class PositionC;
}

namespace OWI {

class MsgRtmeConfigC : public MsgBaseC {
public:
    enum ModeT : unsigned char { MODE_RUNNING = 0, MODE_INPUT = 1, MODE_OUTPUT = 2 };

    MsgRtmeConfigC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                   unsigned char mode);

    // The request's first parameter is the mode.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    // Sends one message per reported link; RC_NA when there is no link to
    // report, RC_NOTOK for a link whose format has no code or whose port
    // has no index, the message's
    // result for one that did not go out (the links before either were sent).
    long request(unsigned short event, unsigned long param) override;
    // The current link's message.
    [[nodiscard]] long output() override;

    const RtkRequestT& getRecord() const { return m_record; }

private:
    void fillPoint(unsigned short link, CSC::CommonStatusControllerC* status);

    unsigned char m_mode;
    RtkRequestT m_record;
    bool m_positionValid = false;
};

// The accuracy class of a position: 3 below 1 cm, 2 below 0.5 m, 1 below
// 100 m, else 0 (the root of the summed coordinate variances, scaled).
unsigned char accuracyClassOf(const ODM::PositionC& position);

} // namespace OWI
