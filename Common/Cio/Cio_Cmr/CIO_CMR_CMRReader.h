#pragma once
// Hands CMR packets to the consumers attached to it, first attached first.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace CIO::CMR {

class CMRConsumerC;

class CMRReaderC {
public:
    void attach(CMRConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(CMRConsumerC* consumer);
    void detachWhileInCallback(CMRConsumerC* consumer);

protected:
    void provideCMR(const unsigned char* packet);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::CMR
