#pragma once
// The rover replay of RoverReplayFixture.h as a real-time rover: base 0759
// of the same baseline is heard as RTCM 3 on the link port (a
// pseudo-terminal), its frames carried in the replay log with each rover
// epoch as the receiver's engine hands them over, its antenna reference
// point (1006) with the first epoch.
#include "RoverReplayFixture.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "GBL_SurveyModel.h"
#include "SDI_GPSMeasData.h"

#include <cstdint>
#include <memory>
#include <string>

namespace GBL::TEST {

class SurveyReplayTest : public RoverReplayTest {
protected:
    // The base's stream is made before any firmware runs: making it resets
    // the position engine's stores.
    static void SetUpTestSuite()
    {
        s_base = std::make_unique<BaseFramesT>(RelTest::baseRtcm3Stream());
    }
    static void TearDownTestSuite() { s_base.reset(); }

    void SetUp() override
    {
        if (s_base == nullptr || s_base->empty()) {
            GTEST_SKIP() << "the recordings of the real baseline are not there";
        }
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        RoverReplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        hearTheBase(*s_base);
    }

    // Whether `model` holds the 3D position of rover epoch k itself (the
    // epochs before it may reach a screen later than their replay returned).
    bool HoldsEpoch(const GBL::SurveyModelC& model, std::size_t k) const
    {
        return model.GetPosition().GetNumOfDimensions() == 3 && heldMs(model) == m_rover.epochs[k].time.getTotalMs();
    }
    // What `model` holds against rover epoch k, for a failure's message.
    std::string HeldAgainst(const GBL::SurveyModelC& model, std::size_t k) const
    {
        return "the survey model holds " + std::to_string(model.GetPosition().GetNumOfDimensions()) +
               " dimensions at " + std::to_string(heldMs(model)) + " ms, epoch " + std::to_string(k) + " is at " +
               std::to_string(m_rover.epochs[k].time.getTotalMs()) + " ms";
    }

private:
    static int64_t heldMs(const GBL::SurveyModelC& model)
    {
        const SDI::GPSMeasDataC meas = model.GetMeasData();
        const SDI::GPSMeasDataImplC& data = *meas.GetImpl();
        return BSS::TIM::GpsC(BSS::TIM::GpsC(data.time) + BSS::TIM::GpsC(data.occupationTime)).getTotalMs();
    }

    static inline std::unique_ptr<BaseFramesT> s_base;
};

} // namespace GBL::TEST
