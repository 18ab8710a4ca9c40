#pragma once
// The rover replay of RoverReplayFixture.h as a real-time rover: base 0759
// of the same baseline is heard as RTCM 3 on the link port (a
// pseudo-terminal), its frames carried in the replay log with each rover
// epoch as the receiver's engine hands them over, its antenna reference
// point (1006) with the first epoch.
#include "RoverReplayFixture.h"

#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qmn/tests/ReplayPeers.h"

#include <map>
#include <memory>

namespace GBL::TEST {

class SurveyReplayTest : public RoverReplayTest {
protected:
    // A sensor type that takes corrections for RTK.
    static constexpr unsigned short RTK_ROVER_SENSOR = 3;
    // The position engine's code of the base's dual-frequency receiver.
    static constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;

    // The base's stream is made before any firmware runs: making it resets
    // the position engine's stores.
    static void SetUpTestSuite()
    {
        s_base = std::make_unique<std::map<int64_t, RelTest::BytesT>>(RelTest::baseRtcm3Stream());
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
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(LINK_PORT);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        entry.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_ANY;
        entry.m_usRtcm3StationId = RelTest::BASE_RTCM3_STATION;
        CSC::convertPosRcvTypeToRcvType(BASE_RECEIVER_IN_ENGINE, entry.m_ucRefReceiverType);
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
        m_alongside = [this](std::size_t k) {
            AlongsideT alongside;
            const auto frame = s_base->find(m_rover.epochs.at(k).time.getTotalMs());
            EXPECT_NE(frame, s_base->end()) << "no base epoch beside rover epoch " << k;
            if (k == 0) {
                QMN::TEST::append(alongside.bytes, QMN::TEST::replayedRtcm3(RelTest::baseRtcm3Position()));
            }
            if (frame != s_base->end()) {
                QMN::TEST::append(alongside.bytes, QMN::TEST::replayedRtcm3(frame->second));
                alongside.baseEpochs = 1;
            }
            return alongside;
        };
    }

private:
    static inline std::unique_ptr<std::map<int64_t, RelTest::BytesT>> s_base;
};

} // namespace GBL::TEST
