#pragma once
// The correction-link identification sentence "$GPUID,<id 1>,<id 2>": the
// two user identifications of a real-time input, sent to the correction
// source at the output's rate while a real-time input is active.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"

#include <memory>

namespace OWI::NMEA {

class MsgUIDC : public MsgBaseC {
public:
    static constexpr unsigned USER_ID_SIZE = 17; // up to 16 characters and a NUL

    // The identifications of real-time input entry `entryNumber` (both
    // empty when there is no such entry). `requireActiveInput`: silent while
    // no real-time input is active.
    MsgUIDC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
            unsigned long entryNumber, bool requireActiveInput);

    // The message table's slot of the correction-link UID.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    long request(unsigned short event, unsigned long param) override;
    // RC_OK when the sentence went out, RC_NOT_SENT when the port did not
    // take it; RC_IVPARAM, nothing sent, when an identification holds a
    // character that would break the sentence (',', '*', CR, LF).
    [[nodiscard]] long output() override;

    const char* getUserId1() const { return m_userId1; }
    const char* getUserId2() const { return m_userId2; }

private:
    bool m_requireActiveInput;
    char m_userId1[USER_ID_SIZE] = {};
    char m_userId2[USER_ID_SIZE] = {};
};

// A real-time input is active: an enabled entry whose caster type is 0, or
// 1 while the NTRIP client is online.
bool isRealTimeInputActive(SubControllerC& subController);

} // namespace OWI::NMEA
