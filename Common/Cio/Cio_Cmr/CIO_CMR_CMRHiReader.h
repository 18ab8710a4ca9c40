#pragma once
// Hands CMR message records to the consumers attached to it.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Cmr/CIO_CMR_Messages.h"

namespace CIO::CMR {

class CMRHiConsumerC;

class CMRHiReaderC {
public:
    void attach(CMRHiConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(CMRHiConsumerC* consumer);
    void detachWhileInCallback(CMRHiConsumerC* consumer);

protected:
    void provideCMR0(const CMR0HdrT* header, const CMR0ChanT* entries, unsigned count);
    void provideCMR1(const CMR1MsgT* message);
    void provideCMR2(const CMR2MsgT* message);
    void provideArvena7_0(const Arvena7_0HdrT* header, const Arvena7_0ChanT* entries, unsigned count);
    void provideArvena7_1(const Arvena7_1MsgT* message);
    void provideCMRPlus1(const CMRPlus1MsgT* message);
    void provideCMRPlus2(const CMRPlus2MsgT* message);
    void provideCMRPlus3(const CMRPlus3MsgT* message);
    void scheduleScrollingMsg(bool restart, unsigned char stationId);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::CMR
