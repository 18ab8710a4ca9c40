#pragma once
// The store of application messages that remote partners send to the
// applications: the newest five, each under a ring handle that stays valid
// until its slot is filled again, announced on a subject and handed to
// callers waiting for the next one.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Semaphore.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

namespace CDV {

struct ApplMessageT {
    static constexpr unsigned short MAX_DATA = 512;

    unsigned short applId;
    unsigned char data[MAX_DATA];
    unsigned short length;
    // Port number in the low byte, port kind (1 network port) in the high byte.
    unsigned short source;
};

// One waiting caller: the handle it has seen last and how long it waits.
class ApplMessageRegistrationC : public BSS::TSK::NodeC {
public:
    static constexpr unsigned short NO_HANDLE = BSS::UTI::RingCollectionMgrC::NO_HANDLE;

    ApplMessageRegistrationC() = default;
    ApplMessageRegistrationC(unsigned short lastHnd, long timeout) : m_lastHnd(lastHnd), m_timeout(timeout) {}

    unsigned short getLastHnd() const { return m_lastHnd; }
    unsigned short getNewHnd() const { return m_newHnd; }
    long getTimeout() const { return m_timeout; }

private:
    friend class ApplMessageControllerC;

    BSS::TSK::SemaphoreC m_semaphore;
    unsigned short m_lastHnd = NO_HANDLE;
    unsigned short m_newHnd = NO_HANDLE;
    long m_timeout = -1; // for ever
};

class ApplMessageControllerC {
public:
    static constexpr unsigned char RING_SIZE = 5;

    ApplMessageControllerC() = default;
    ApplMessageControllerC(const ApplMessageControllerC&) = delete;
    ApplMessageControllerC& operator=(const ApplMessageControllerC&) = delete;

    // Stores the message (data cut to 512 bytes), announces its handle and
    // wakes every waiting caller with it.
    void newApplMessage(const CIO::QX2::MsgCCHdrT& header, const unsigned char* data, unsigned short length,
                        unsigned short source);
    // Copies at most `size` data bytes; RC_NA for a handle no longer held.
    [[nodiscard]] long getApplMessage(unsigned short hnd, CIO::QX2::MsgCCHdrT& header, unsigned char* buffer,
                                      unsigned short size, unsigned short& length, unsigned short& source);
    // Gives the message after the registration's last handle (the oldest
    // held when that one is gone) at once, else waits up to the
    // registration's time-out for the next one: RC_TIME_OUT when it passes.
    [[nodiscard]] long waitForNextApplMessage(ApplMessageRegistrationC& registration);
    // 0xFFFF before the first message.
    unsigned short getLatestApplMessageHnd();
    BSS::TSK::SubjectC* getApplMessageSubject() { return &m_subject; }

private:
    // The handle of the message after `lastHnd`, or none; under the mutex.
    unsigned short nextHandleAfter(unsigned short lastHnd) const;

    BSS::TSK::MutexC m_mutex;
    BSS::TSK::SubjectC m_subject;
    BSS::TSK::ListC m_waiting;
    BSS::UTI::RingCollectionMgrC m_ring{RING_SIZE};
    ApplMessageT m_messages[RING_SIZE] = {};
};

} // namespace CDV
