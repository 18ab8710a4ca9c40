#pragma once
// The extras commands of the measuring screens (5001 to 5016): what a
// set-out method offers on SHIFT F5 beside its measuring pages. Each is
// registered with the framework's command container while the library is
// loaded; one execute tester decides from the active set-out type, the road
// configuration and the set-out model whether a command may run now. The
// function commands change the set-out model or the method and return; the
// controller commands open a screen of their own.
//
// Decisions:
// - The stake point from the data job (5010 plane, 5011 with its height)
//   sets the design height type before its screen opens.
// - The tester refuses with the framework's message (quietly while a menu
//   probes it).
// - The reference peg is placed only where the values it is placed from
//   (the measured height 73 and the catch point's offset 115) are valid:
//   otherwise nothing is written and nothing is told.
#include "appframe/ABL_DefaultExecuteTester.h"

#include <memory>

namespace WYM {

// The command ids.
enum ExtrasCommandT : long {
    XC_PLACEHOLDER = 5000,
    XC_MANUAL_HEIGHT = 5001,
    XC_SECOND_DTM = 5002,
    XC_RESET_DESIGN_HEIGHT = 5003,
    XC_MANUAL_SLOPE = 5004,
    XC_CURRENT_SLOPE = 5005,
    XC_RESET_SLOPE = 5006,
    XC_EDIT_RAILS = 5007,
    XC_EDIT_REFERENCE_PEG = 5008,
    XC_PLACE_REFERENCE_PEG = 5009,
    XC_SETOUT_XY = 5010,
    XC_SETOUT_XYZ = 5011,
    XC_CHANGE_STRINGLINE = 5012,
    XC_INDIV_RUN_POINT_ID = 5013,
    XC_EQUALISE_CHAINAGE = 5014,
    XC_DECREMENT_CHAINAGE = 5015,
    XC_REINITIALISE_SEARCH = 5016,
};

class ExtraMenuExecTesterC : public ABL::DefaultExecuteTesterC {
public:
    bool CanExecute() override;
};

// The function commands.
void ResetToDesignHeight();
void ResetSlopeToDesign();
void PlaceReferencePeg();
void SwitchIndivRunPtId();
void EqualiseChainage();
void DecrementChainage();
void ReinitialiseSearch();

// The factories, made when the library is loaded and withdrawn when it is
// unloaded (in reverse), in the framework's load order: 5016, 5014, 5003,
// 5006, 5009, 5015, 5013, 5001, 5002, 5004, 5005, 5007, 5008, 5010, 5011,
// 5012.
class ExtrasCommandsC {
public:
    ExtrasCommandsC();
    ~ExtrasCommandsC();
    ExtrasCommandsC(const ExtrasCommandsC&) = delete;
    ExtrasCommandsC& operator=(const ExtrasCommandsC&) = delete;

private:
    struct FactoriesT;
    std::unique_ptr<FactoriesT> m_factories;
};

} // namespace WYM
