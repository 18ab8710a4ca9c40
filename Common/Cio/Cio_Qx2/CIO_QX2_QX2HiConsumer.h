#pragma once
// Receives decoded measurement-engine messages; every kind has an empty
// default, so a consumer overrides only the kinds it wants. Records and
// pointers are valid during the call only; optional parts are null when
// the message does not carry them.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace CIO::QX2 {

class QX2HiConsumerC : public BSS::TSK::NodeC {
public:
    virtual void proc0D(const Msg0DHdrT&, const Msg0DChanT* /*channels*/, unsigned /*count*/) {}
    virtual void proc16(const Msg16T&) {}
    virtual void proc88Eph(const Msg88EphHdrT&, const Msg88EphBodyT*, const Msg88EphExtT*) {}
    virtual void proc88Alm(const Msg88AlmDataHdrT&, const Msg88AlmDataBodyT*, const Msg88AlmDataExtT*) {}
    virtual void proc88Iono(const Msg88IonoUTCHdrT&, const Msg88IonoBodyT*, const Msg88UTCBodyT*,
                            const Msg88IonoUTCExtT*)
    {
    }
    virtual void proc88Sf5(const Msg88Sf5P25HdrT&, const Msg88Sf5P25BodyT*, const Msg88Sf5P25ExtT*) {}
    virtual void proc88Sf4(const Msg88Sf4P25HdrT&, const Msg88Sf4P25BodyT*, const Msg88Sf4P25ExtT*) {}
    virtual void procFF(const MsgFFT&) {}
    virtual void proc14(const Msg14T&) {}
    virtual void proc85(const Msg85HdrT&, const Msg85DateTimeT*, const Msg85InitPosT*) {}
    virtual void proc8D(const Msg8DHdrT&, const Msg8DTrackModeT*, const Msg8DSmoothIntervalT*, const Msg8DPLLConfigT*)
    {
    }
    virtual void procA1(const MsgA1T&) {}
    virtual void proc08(const Msg08HdrT&, const Msg08BodyT*) {}
    // The entry count is the header's; null entries when it is 0.
    virtual void proc20(const Msg20HdrT&, const Msg20BodyT*) {}
    // Not called by QX2HiDecoderC, which reads 0x21 without passing it on.
    virtual void proc21(const Msg21T&) {}
    // Component headers: null when there are none; ME2: null without a type-1 component.
    virtual void proc13(const Msg13HdrT&, const Msg13ComponentHdrT*, const Msg13ComponentME2T*) {}
    virtual void proc15(const Msg15T&) {}
    virtual void procF0(const MsgF0HdrT&, const MsgF0BodyT*) {}
    virtual void procFA_A0(const MsgFA_A0T&) {}
    virtual void procB0(const MsgB0HdrT&, const unsigned char* /*data*/, unsigned short /*length*/) {}
    virtual void procCB(const MsgCBHdrT&, const unsigned char* /*data*/, unsigned short /*length*/) {}
};

} // namespace CIO::QX2
