/*
 * Base for a source of message records. Outside code registers consumers through the public
 * methods, while the provide methods are protected, so that only a derived class can start a
 * delivery once it has filled a record. Consumers are taken by plain pointer: detach one before it
 * is destroyed.
 */
#pragma once
// Hands RTCM 2 message records to the consumers attached to it.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Messages.h"

namespace CIO::RTCM2 {

class RTCM2HiConsumerC;

class RTCM2HiReaderC {
public:
    virtual ~RTCM2HiReaderC() = default;
    void attach(RTCM2HiConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RTCM2HiConsumerC* consumer);
    void detachWhileInCallback(RTCM2HiConsumerC* consumer);

protected:
    // Where a count is passed, it tells how many entries of the record are filled; the rest must
    // not be read as data.
    void provideMsg1(const Msg1T* message, long count);
    void provideMsg2(const Msg2T* message, long count);
    void provideMsg3(const Msg3T* message);
    void provideMsg18_v22_23(const Msg18_v22_23T* message, long count);
    void provideMsg18_v21(const Msg18_v21T* message, long count);
    void provideMsg19_v22_23(const Msg19_v22_23T* message, long count);
    void provideMsg19_v21(const Msg19_v21T* message, long count);
    void provideMsg20_v22_23(const Msg20_v22_23T* message, long count);
    void provideMsg20_v21(const Msg20_v21T* message, long count);
    void provideMsg21_v22_23(const Msg21_v22_23T* message, long count);
    void provideMsg21_v21(const Msg21_v21T* message, long count);
    void provideMsg22(const Msg22T* message);
    void provideMsg23(const Msg23T* message);
    void provideMsg24(const Msg24T* message);
    void provideMsg59_SPVR(const Msg59SPVRT* message, long count);
    void provideMsg59_AdVVR(const Msg59AdVVRT* message, long count);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::RTCM2
