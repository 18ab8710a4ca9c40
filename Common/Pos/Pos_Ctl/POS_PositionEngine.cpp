/*
 * Builds and tears down the position engine. init prepares the satellite, rover and reference
 * stores, creates the three tasks, hands them to the component container and then sets up control
 * and requests; cleanup starts with control and requests, and takes tasks and stores down in
 * reverse order. Any step that does not return OK panics.
 */
#include "Pos/Pos_Ctl/POS_PositionEngine.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Amb/POS_AMB_AmbiguitySolver.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Pcc/POS_PCC_PosCalcController.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <memory>

namespace POS {

using namespace CPI;

namespace {

// The engine's three tasks, created by init and deleted by cleanup.
std::unique_ptr<PCC::PosCalcControllerC> g_controller;
std::unique_ptr<ORB::OrbitManagerC> g_orbitManager;
std::unique_ptr<AMB::AmbiguitySolverC> g_solver;

} // namespace

void PositionEngineC::init(BSS::TSK::StartModeT mode)
{
    SYS_PANIC_UNLESS_OK(SAT::init());
    SYS_PANIC_UNLESS_OK(ROV::init());
    SYS_PANIC_UNLESS_OK(REF::init());
    g_controller = std::make_unique<PCC::PosCalcControllerC>();
    g_orbitManager = std::make_unique<ORB::OrbitManagerC>();
    g_solver = std::make_unique<AMB::AmbiguitySolverC>();
    // The container gets plain pointers; ownership stays with the unique_ptrs above.
    addComponent(g_controller.get());
    addComponent(g_orbitManager.get());
    addComponent(g_solver.get());
    SysComponentContainerC::init(mode);
    SYS_PANIC_UNLESS_OK(CTL::initControl());
    // Empties the request slots, so a request registered before this point is lost.
    SYS_PANIC_UNLESS_OK(CTL::initRequests());
}

void PositionEngineC::cleanup(BSS::TSK::StopModeT mode)
{
    SYS_PANIC_UNLESS_OK(CTL::cleanupControl());
    SYS_PANIC_UNLESS_OK(CTL::cleanupRequests());
    SysComponentContainerC::cleanup(mode);
    // Must come before the resets, or the container would be left with pointers to deleted tasks.
    removeComponent(g_solver.get());
    removeComponent(g_orbitManager.get());
    removeComponent(g_controller.get());
    g_solver.reset();
    g_orbitManager.reset();
    g_controller.reset();
    SYS_PANIC_UNLESS_OK(REF::cleanup());
    SYS_PANIC_UNLESS_OK(ROV::cleanup());
    SYS_PANIC_UNLESS_OK(SAT::cleanup());
}

} // namespace POS
