#pragma once
// The user-defined position sentence ("U<nn>", text only): the last
// position in WGS84 scaled by the definition's angle and height factors,
// the current date and time, the satellites used and the GDOP and PDOP,
// sent at the definition's rate or once. A definition whose framing byte
// is 1 gets the whole sentence; any other value sends the body with the
// sentence's checksum and line end only.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_RateController.h"
#include "Owi/OWI_Requests.h"

#include <memory>
#include <string>

namespace OWI {

class MsgUserDefinedC : public MsgBaseC, public PositionRateControllerC {
public:
    MsgUserDefinedC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                    const UsrRequestT& definition, bool active);

    // RC_OK when the sentence went out or output is disabled; RC_NA when
    // there is no position yet (nothing sent); RC_FATAL without status
    // controller; the encoder's or writer's failure otherwise.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    // The message table's output of the class (the setup's definition).
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    const UsrRequestT& getDefinition() const { return m_definition; }
    const std::string& getBody() const { return m_body; }

private:
    UsrRequestT m_definition;
    std::string m_body;
};

} // namespace OWI
