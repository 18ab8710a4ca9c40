#pragma once
// How far below the antenna's L1 phase centre the mark lies, for the tests
// that hold positions at the mark against a solution of the phase centre.
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"

#include <gtest/gtest.h>

#include <string_view>

namespace QCF::TEST {

// The depth of the mark below the L1 phase centre for the built-in antenna
// named `name` at antenna height 0: its vertical offset and its L1 phase
// centre's height above the reference point (the first of the record's
// phase-centre offsets). A failure, and 0, when no built-in antenna has
// that name.
inline double markBelowPhaseCentre(std::u16string_view name)
{
    for (const CDT::FIL::AntennaT& a : QCF::ANT::builtInAntennas()) {
        if (std::u16string_view(a.header.name) == name) {
            return a.offset.height1 + a.phaseCenter.constOffset.offset[0];
        }
    }
    ADD_FAILURE() << "no built-in antenna of that name";
    return 0.0;
}

} // namespace QCF::TEST
