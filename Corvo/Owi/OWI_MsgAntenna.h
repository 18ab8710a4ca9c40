#pragma once
// The antenna a port's client asks about: its height (the configured one,
// or the reference station's) and its type (the configured antenna, or the
// one the real-time input names) with the values of its antenna list entry.
// One-shot answers.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class MsgAntennaHeightC : public MsgBaseC {
public:
    // `source`: 0 the configured height, else the reference station's.
    MsgAntennaHeightC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                      unsigned char source);

    // RC_NOTOK (nothing sent) without a reference position that has a height.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    unsigned char m_source;
    AhtRequestT m_record;
};

class MsgAntennaTypeC : public MsgBaseC {
public:
    // `source`: 0 the configured antenna, else the real-time input's.
    MsgAntennaTypeC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                    unsigned char source);

    // RC_NOTOK (nothing sent) without antenna list, without a real-time input
    // entry, or when the list has no antenna of that name.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

private:
    unsigned char m_source;
    AntRequestT m_record;
};

} // namespace OWI
