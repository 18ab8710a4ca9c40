#pragma once
// The interface's one point-message manager: runs the one point or
// reference occupation that remote clients may begin at a time, and keeps
// the reference position requests (post-processing reference, real-time
// reference link) that survive a restart in NV-RAM (block 2 the reference
// flag, block 5 the last request, block 3 the mark of an occupation begun
// by a request). Every operation holds the manager's lock: requests of all
// ports reach this one instance.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"

#include <cstdint>
#include <memory>

namespace OWI {

class MsgOccupationI;
class SubControllerC;
class SubControllerContainerC;
struct PobRequestT;
struct PoeRequestT;
struct PoqRequestT;
struct PprRequestT;
struct RtkRequestT;

class ManagerPointMessageC {
public:
    explicit ManagerPointMessageC(SubControllerContainerC& container);
    ~ManagerPointMessageC();
    ManagerPointMessageC(const ManagerPointMessageC&) = delete;
    ManagerPointMessageC& operator=(const ManagerPointMessageC&) = delete;

    // Results are request results (0 done, 5 wrong state or failure, ...).
    // A reference occupation when a reference position is in force and the
    // receiver has no real-time input, else a point occupation; 5 while one
    // runs. `restoring` leaves NV-RAM as it is.
    unsigned char beginOccupation(const PobRequestT& request, bool restoring);
    unsigned char endOccupation(const PoeRequestT& request);
    // 0 when the occupation has finished.
    unsigned char queryOccupation(const PoqRequestT& request, SubControllerC& subController);
    bool isOccupationRunning();

    QSC::SVY::RefOccupationC& getRefOccupation();
    bool isReferenceSet();

    // Set or clear the post-processing reference position; 5 in reference
    // mode or when the position cannot be set.
    unsigned char setPostProcessingReference(const PprRequestT& request, bool restoring);
    // The reference output position of a real-time link request (kinds 0
    // and 3); 5 when it cannot be set, the stored request left unchanged.
    unsigned char setRtkReference(const RtkRequestT& request, bool restoring);
    // Re-applies the stored reference request after a restart.
    void restoreReference();

private:
    // Block 2 takes the flag and, while it is set, block 5 the packed request.
    // False when NV-RAM did not keep it.
    bool storeReference(const unsigned char* packed, unsigned short length);
    // Block 3: an occupation begun by a request runs.
    void writeOccupationMark(unsigned char running);
    // The reference output position and the point id on the reference
    // occupation; false when either is refused.
    bool setReferencePosition(const double (&coordinates)[3], unsigned char accuracyClass, const char* pointId);

    SubControllerContainerC& m_container;
    BSS::TSK::MutexC m_lock;
    std::unique_ptr<MsgOccupationI> m_occupation;
    QSC::SVY::RefOccupationC m_refOccupation;
    uint32_t m_referenceFlag = 0;
};

} // namespace OWI
