#pragma once
// A rover whose real-time input predicts, activated: the measuring screens
// made after it give SHIFT F4 (the initialisation menu).
#include "GBL_ConfigRealTimeModeModel.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <gtest/gtest.h>

namespace GBL::TEST {

inline void MakeRoverPredicting()
{
    GBL::ConfigRealTimeModeModelC rover;
    ASSERT_TRUE(rover.LoadConfigData());
    rover.SetRealTimeMode(GBL::ConfigRealTimeModeModelC::RTM_Rover);
    rover.SetRealTimeData(GBL::ConfigRealTimeModeModelC::RTD_Rtcm18_19);
    rover.SetPort(1);
    ASSERT_TRUE(rover.IsPredictionUsed());
    QCF::RtmeInConfigC in;
    QCF::RtmeOutConfigC out;
    rover.GetConfigData(in, out);
    ASSERT_EQ(CPI::RC_OK, in.activate(CCF::ConfigSetProxyPtrT(), false));
}

} // namespace GBL::TEST
