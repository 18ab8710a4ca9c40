#pragma once
// The reference station position output ("RTP", text only): the position
// the correction links work with - the reference output position when the
// receiver sends corrections, else the received reference position - in
// WGS84 (coordinate kind 0) or in the local grid of the active coordinate
// system (any other kind).
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageRecords.h"

#include <memory>

namespace OWI {

class MsgReferenceStationPositionC : public MsgBaseC {
public:
    MsgReferenceStationPositionC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                 bool active, unsigned char coordinateKind);

    // The request's first parameter is the coordinate kind.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    // RC_FATAL without configurator, RC_NA without a configured correction
    // input or output; RC_NOTOK, nothing sent, when there is no reference
    // position or it cannot be converted.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    const ReferenceStationPositionRecT& getRecord() const { return m_record; }

private:
    unsigned char m_coordinateKind;
    ReferenceStationPositionRecT m_record;
};

} // namespace OWI
