/*
 * Base for classes that produce message records: a derived class calls the protected provide
 * methods, and consumers register through the public ones.
 */
#pragma once
// Hands RTCM 3 message records to the consumers attached to it.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Messages.h"

namespace CIO::RTCM3 {

// The header needs only pointers to it; the source file includes the full type to call its
// methods.
class RTCM3HiConsumerC;

class RTCM3HiReaderC {
public:
    virtual ~RTCM3HiReaderC() = default;
    void attach(RTCM3HiConsumerC* consumer);
    // Not from inside a delivery of this reader: use detachWhileInCallback.
    void detach(RTCM3HiConsumerC* consumer);
    void detachWhileInCallback(RTCM3HiConsumerC* consumer);

protected:
    // Header and entries are separate pointers, and count is the number of entries that may be
    // read.
    virtual void provide1001(const MsgHeader1T* header, const Msg1001EntryT* entries, unsigned count);
    virtual void provide1002(const MsgHeader1T* header, const Msg1002EntryT* entries, unsigned count);
    virtual void provide1003(const MsgHeader1T* header, const Msg1003EntryT* entries, unsigned count);
    virtual void provide1004(const MsgHeader1T* header, const Msg1004EntryT* entries, unsigned count);
    // One method for two message numbers, told apart by whether antennaHeight is null.
    virtual void provide1005(const Msg1005ContentT* content, const uint16_t* antennaHeight);
    virtual void provide1007(const Msg1007ContentT* content, const char* descriptor);
    virtual void provide1008(const Msg1008ContentT* content, const char* descriptor, const char* serialNo);
    virtual void provide1013(const Msg1013HeaderT* header, const Msg1013EntryT* entries, unsigned count);
    virtual void provideUnknown();

private:
    // Changed by attach and detach and walked by each provide method, which is why removal during
    // a delivery has its own method.
    BSS::TSK::ListC m_consumers;
};

} // namespace CIO::RTCM3
