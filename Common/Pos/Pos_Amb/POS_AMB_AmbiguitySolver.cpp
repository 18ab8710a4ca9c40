#include "Pos/Pos_Amb/POS_AMB_AmbiguitySolver.h"

#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"

namespace POS::AMB {

using namespace CPI;
using BSS::TSK::GuardC;

namespace {

constexpr uint8_t INIT_STATIC = 1;
constexpr int32_t LOCAL_FRAME = 2;
constexpr int32_t KNOWN_POINT_GEODETIC = 2;
// The check solution must be this precise (trace of the position
// covariance times sigma0, m^2) to become the main engine's known point;
// a smaller trace is raised to the floor so the main engine still searches.
constexpr double HAND_OVER_LIMIT = 0.3;
constexpr double TRACE_FLOOR = 0.5;

enum KnownPointStateT : int32_t { KP_NONE = 0, KP_SUCCEEDED = 1, KP_RUNNING = 2, KP_TIMED_OUT = 5 };

bool acceptedStatus(int16_t status) { return status == 0 || status == 2872 || status == 2873; }

} // namespace

AmbiguitySolverC::AmbiguitySolverC()
    : m_task(std::make_unique<BSS::TSK::CommandTaskC>(TASK_ID, QUEUE_LENGTH))
{
    addComponent(m_task.get());
    POS::PCC::calcObjects().storeEpoch = [this](uint8_t stream, const POS::CTL::StationObsT& station,
                                                const POS::CTL::ObsFrameT& frame) {
        storeEpoch(stream, station, frame);
    };
    POS::PCC::calcObjects().handOverEpoch = [this] { handOverEpoch(); };
}

AmbiguitySolverC::~AmbiguitySolverC()
{
    POS::PCC::calcObjects().storeEpoch = nullptr;
    POS::PCC::calcObjects().handOverEpoch = nullptr;
    // No pairing may run once the rings go.
    m_task->stopWithin(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
    removeComponent(m_task.get());
}

void AmbiguitySolverC::init(BSS::TSK::StartModeT mode)
{
    SysComponentContainerC::init(mode);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        engine->task.CAmbiguityTask::Init();
        engine->fix.CAmbiguityLook::Init();
    }
}

void AmbiguitySolverC::cleanup(BSS::TSK::StopModeT mode)
{
    SysComponentContainerC::cleanup(mode);
    for (CCalEngine* engine : {getCheckEngine(), getMainEngine()}) {
        engine->fix.CAmbiguityLook::Cleanup();
        engine->task.CAmbiguityTask::Cleanup();
    }
}

void AmbiguitySolverC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

void AmbiguitySolverC::storeEpoch(uint8_t stream, const POS::CTL::StationObsT& station,
                                  const POS::CTL::ObsFrameT& frame)
{
    const POS_GPS_TIME t = POS::CTL::stationEpochTime(station);
    GuardC guard(m_lock);
    const bool rover = stream == STREAM_ROVER;
    const long rc = (rover ? m_roverRing : m_referenceRing).push(station, frame);
    if (rc != RC_OK && rc != RC_OVERFLOW) {
        SYS_PANIC("rc == RC_OK || rc == RC_OVERFLOW:%lx, %lx", rc, 0);
    }
    (rover ? m_lastRover : m_lastReference) = t;
    // The partner of a newer epoch can no longer come from the other
    // stream's older epochs.
    if (rover && t > m_lastReference) {
        m_referenceRing.reset();
    } else if (!rover && t > m_lastRover) {
        m_roverRing.reset();
    } else {
        m_due = t;
    }
}

void AmbiguitySolverC::handOverEpoch()
{
    std::optional<POS_GPS_TIME> due;
    {
        GuardC guard(m_lock);
        due.swap(m_due);
    }
    if (due) {
        // Refused under overflow, this epoch goes unpaired; the next one is
        // handed over as usual.
        (void)m_task->requestExecution(&AmbiguitySolverC::onPairEpoch, this,
                                       static_cast<unsigned short>(due->getWeek()), due->getMilliseconds());
    }
}

void AmbiguitySolverC::onPairEpoch(unsigned short week, unsigned long ms)
{
    const POS_GPS_TIME t(week, ms);
    POS::CTL::StationObsT pair[2]{};
    {
        GuardC guard(m_lock);
        const long reference = m_referenceRing.find(t, &pair[0], nullptr);
        const long rover = m_roverRing.find(t, &pair[1], nullptr);
        if (reference != RC_OK || rover != RC_OK) {
            return;
        }
    }
    POS::ORB::OrbitManagerC* orbits = POS::ORB::OrbitManagerC::getInstance();
    if (orbits == nullptr) {
        return;
    }
    POS::CAL::GeometrySatDataT satellites{};
    satellites.pOrbits = orbits->getOrbits();
    POS::SAT::getEphemerisHealth(t, satellites.asHealth);
    bool fixPublished = false;
    {
        // A start or stop of an initialisation waits for the epoch: the
        // kind looked at here stays the kind until the hand-over is done,
        // and the main engine's known-point state has one writer at a time.
        GuardC guard(POS::CTL::initialisationLock());
        if (POS::CTL::getInitKind() == INIT_STATIC) {
            // The check engine's fixes stay its own.
            bool checkPublished = false;
            getCheckEngine()->task.ProcessEpoch(pair, 2, satellites, &checkPublished);
            handOverCheckSolution(static_cast<uint8_t>(POS_PCC_OwnStationIndex()));
        }
        getMainEngine()->task.ProcessEpoch(pair, 2, satellites, &fixPublished);
    }
    orbits->releaseOrbits();
    if (fixPublished) {
        POS::CTL::getAmbCheckSubject()->notify(0, 0);
    }
}

void AmbiguitySolverC::handOverCheckSolution(uint8_t own)
{
    CompInfoRecT solution{};
    const int16_t rc = getCheckEngine()->tools.getOutput(own, LOCAL_FRAME, &solution, nullptr);
    if ((rc != 0 && rc != COMP_NO_VELOCITY) || !acceptedStatus(solution.sStatus)) {
        return;
    }
    double cov[6];
    for (int i = 0; i < 6; ++i) {
        cov[i] = solution.adCov[i];
    }
    const double trace = cov[0] + cov[2] + cov[5];
    // A covariance without a positive trace says nothing of the precision
    // and cannot be scaled up to the floor.
    if (!(trace > 0.0) || !(trace * solution.dSigma0 < HAND_OVER_LIMIT)) {
        return;
    }
    if (trace < TRACE_FLOOR) {
        for (double& c : cov) {
            c *= TRACE_FLOOR / trace;
        }
    }
    CCalEngine* main = getMainEngine();
    if (POS::CTL::mainKnownPointState() == KP_NONE) {
        main->floatStage.RestartKnownPoint(own, solution.adLocal, cov, KNOWN_POINT_GEODETIC);
    }
    // A known-point initialisation that has ended, however, starts again
    // from the newer check solution; a running one is left alone.
    const int32_t state = POS::CTL::mainKnownPointState();
    if (state >= KP_SUCCEEDED && state <= KP_TIMED_OUT && state != KP_RUNNING) {
        main->floatStage.CancelKnownPoint(own);
        main->floatStage.RestartKnownPoint(own, solution.adLocal, cov, KNOWN_POINT_GEODETIC);
    }
}

} // namespace POS::AMB
