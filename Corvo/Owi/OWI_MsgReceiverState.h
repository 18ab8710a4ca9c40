#pragma once
// What the receiver is doing, as one-shot answers: whether it is static or
// kinematic, and the reference position it sends corrections from, which a
// client keeps for post-processing.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class MsgCurrentDynamicsC : public MsgBaseC {
public:
    enum DynamicsT : unsigned char { STATIC = 1, KINEMATIC = 2 };

    MsgCurrentDynamicsC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                        bool active);

    // RC_FATAL without status controller.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    unsigned char m_dynamics = KINEMATIC;
};

class MsgPostProcessingRefC : public MsgBaseC {
public:
    MsgPostProcessingRefC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                          bool active);

    // Always answers: without a reference output (or its id and position)
    // the answer says that no reference is available.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    // The quality class of a reference position's three-dimensional quality
    // (metres): 3 below 0.01, 2 below 0.5, 1 below 100, else 0.
    static unsigned char qualityClass(double quality);

private:
    PprRequestT m_record;
};

} // namespace OWI
