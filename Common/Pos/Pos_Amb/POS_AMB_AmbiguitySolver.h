#pragma once
// The ambiguity solver (task 21): pairs rover and reference epochs of equal
// time and runs the ambiguity stage of the check engine and of the main
// engine on each pair. While a static initialisation runs, the check
// engine works as an independent solution whose position, once precise
// enough, becomes the main engine's known point.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Pos/Pos_Amb/POS_AMB_EpochRing.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace BSS::TSK {
class CommandTaskC;
}

namespace POS::AMB {

class AmbiguitySolverC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 21;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr uint8_t ROVER_EPOCHS = 10;
    static constexpr uint8_t REFERENCE_EPOCHS = 2;

    enum StreamT : uint8_t { STREAM_ROVER = 1, STREAM_REFERENCE = 2 };

    AmbiguitySolverC();
    ~AmbiguitySolverC() override;
    AmbiguitySolverC(const AmbiguitySolverC&) = delete;
    AmbiguitySolverC& operator=(const AmbiguitySolverC&) = delete;

    void init(BSS::TSK::StartModeT mode) override;
    void cleanup(BSS::TSK::StopModeT mode) override;
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // On the position calculation task: keeps the epoch; when the other
    // stream has caught up with it, its pair is due.
    void storeEpoch(uint8_t stream, const POS::CTL::StationObsT& station, const POS::CTL::ObsFrameT& frame);
    // On the position calculation task, once its step with the stored epoch
    // is done: queues the pairing of the pair that became due. The solver
    // thus never takes up an epoch that the position task is still working
    // on, whatever the two tasks' priorities, and the position task never
    // waits for the solver: a pairing handed over while an older one still
    // runs waits in the queue.
    void handOverEpoch();

private:
    // Event: GPS week, parameter: milliseconds of week of the pair.
    void onPairEpoch(unsigned short week, unsigned long ms);
    // The check engine's solution as the main engine's known point.
    void handOverCheckSolution(uint8_t own);

    BSS::TSK::MutexC m_lock;
    EpochRingC m_roverRing{ROVER_EPOCHS};
    EpochRingC m_referenceRing{REFERENCE_EPOCHS};
    POS_GPS_TIME m_lastRover;
    POS_GPS_TIME m_lastReference;
    // The pair due for hand-over; one epoch step stores one epoch.
    std::optional<POS_GPS_TIME> m_due;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
};

} // namespace POS::AMB
