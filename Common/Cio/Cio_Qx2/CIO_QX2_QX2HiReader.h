/*
 * Forms the distribution half of a decoder: a class such as QX2HiDecoderC inherits it, converts a
 * frame and calls the matching protected provide method, which runs through the one private
 * consumer list. Attaching and detaching are public, so outside code can choose who listens but
 * cannot inject messages.
 */
#pragma once
// Hands decoded measurement-engine messages to the consumers attached to it,
// first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace CIO::QX2 {

// A forward declaration is enough, since only pointers to consumers appear in this header.
class QX2HiConsumerC;

class QX2HiReaderC {
public:
    void attach(QX2HiConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(QX2HiConsumerC* consumer);
    void detachWhileInCallback(QX2HiConsumerC* consumer);

protected:
    // References mark the parts a message always has, pointers the parts that are arrays or may be
    // passed as null.
    void provide0D(const Msg0DHdrT& header, const Msg0DChanT* channels, unsigned count);
    void provide16(const Msg16T& msg);
    void provide88Eph(const Msg88EphHdrT& header, const Msg88EphBodyT* body, const Msg88EphExtT* ext);
    void provide88Alm(const Msg88AlmDataHdrT& header, const Msg88AlmDataBodyT* body, const Msg88AlmDataExtT* ext);
    void provide88Iono(const Msg88IonoUTCHdrT& header, const Msg88IonoBodyT* iono, const Msg88UTCBodyT* utc,
                       const Msg88IonoUTCExtT* ext);
    void provide88Sf5(const Msg88Sf5P25HdrT& header, const Msg88Sf5P25BodyT* body, const Msg88Sf5P25ExtT* ext);
    void provide88Sf4(const Msg88Sf4P25HdrT& header, const Msg88Sf4P25BodyT* body, const Msg88Sf4P25ExtT* ext);
    void provideFF(const MsgFFT& msg);
    void provide14(const Msg14T& msg);
    void provide85(const Msg85HdrT& header, const Msg85DateTimeT* dateTime, const Msg85InitPosT* initPos);
    void provide8D(const Msg8DHdrT& header, const Msg8DTrackModeT* trackMode, const Msg8DSmoothIntervalT* smooth,
                   const Msg8DPLLConfigT* pll);
    void provideA1(const MsgA1T& msg);
    void provide08(const Msg08HdrT& header, const Msg08BodyT* body);
    void provide20(const Msg20HdrT& header, const Msg20BodyT* entries);
    void provide13(const Msg13HdrT& header, const Msg13ComponentHdrT* components, const Msg13ComponentME2T* me2);
    void provide15(const Msg15T& msg);
    void provideF0(const MsgF0HdrT& header, const MsgF0BodyT* body);
    void provideFA_A0(const MsgFA_A0T& msg);
    void provideB0(const MsgB0HdrT& header, const unsigned char* data, unsigned short length);
    void provideCB(const MsgCBHdrT& header, const unsigned char* data, unsigned short length);

private:
    // Shared by all provide methods, so a consumer is attached once and gets every kind of
    // message. Only attach adds to it, which keeps its entries to the one type the deliveries
    // name.
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::QX2
