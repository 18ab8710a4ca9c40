#pragma once
// The running firmware as a real-time rover that hears base 0759 of the
// recorded 3.3 km baseline as RTCM 3 on serial port 1, a pseudo-terminal
// whose far end the test writes: the base's antenna reference point (1006)
// first, then its observation epochs one by one. The screens run on the
// test's thread with the manual clock (LinkFirmwareFixture.h).
#include "LinkFirmwareFixture.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeRecords.h"
#include "Cdv/Cdv_Rel/tests/BaseRtcm3Stream.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace GBL::TEST {

class RoverCorrectionTest : public LinkFirmwareTest {
protected:
    // A sensor type that takes corrections for RTK.
    static constexpr unsigned short RTK_ROVER_SENSOR = 3;
    // The position engine's code of a dual-frequency receiver with carrier
    // phase: the base's receiver.
    static constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;

    // The base's stream is made before any firmware runs: making it resets
    // the position engine's stores.
    static void SetUpTestSuite()
    {
        const std::map<int64_t, RelTest::BytesT> stream = RelTest::baseRtcm3Stream();
        s_epochs = std::make_unique<std::vector<RelTest::BytesT>>();
        s_times = std::make_unique<std::vector<int64_t>>();
        for (const auto& [time, bytes] : stream) {
            s_epochs->push_back(bytes);
            s_times->push_back(time);
        }
        s_position = std::make_unique<RelTest::BytesT>(RelTest::baseRtcm3Position());
    }
    static void TearDownTestSuite()
    {
        s_epochs.reset();
        s_times.reset();
        s_position.reset();
    }

    void SetUp() override
    {
        if (s_epochs == nullptr || s_epochs->empty()) {
            GTEST_SKIP() << "the recordings of the real baseline are not there";
        }
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        LinkFirmwareTest::SetUp();
    }

    // The correction input: RTCM 3 of the base's station on the link port.
    static void hearBaseOnLinkPort()
    {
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
    }

    static const std::vector<RelTest::BytesT>& baseEpochs() { return *s_epochs; }
    static const RelTest::BytesT& basePosition() { return *s_position; }

    // Writes the bytes to the link port's far end.
    void send(const RelTest::BytesT& bytes) { m_pty.write(std::span<const std::uint8_t>(bytes)); }

    // Sends epoch `k` of the base at its own time (the receiver's clock set
    // to the epoch, as the base sent it) and waits until the rover's
    // correction input holds it as its last epoch; false when it did not
    // come. Epochs sent so reach the input at the base's own rate, from
    // which the input's reception statistics start.
    bool sendEpoch(std::size_t k)
    {
        constexpr int64_t WEEK_MS = 604800000;
        const int64_t sent = s_times->at(k) + 100;
        m_clock.set(static_cast<uint16_t>(sent / WEEK_MS), static_cast<uint32_t>(sent % WEEK_MS));
        send(baseEpochs().at(k));
        CSC::CommonStatusControllerC* status = GBL::StatusController();
        return status != nullptr && deliverUntil([&] {
                   CDV::REL::RtmeInObservationDataT epoch{};
                   return status->getCurrentRtmeInObservation(&epoch) == CPI::RC_OK && epoch.ucNumSats != 0 &&
                          m_lastEpochMs != epoch.ulMs && (m_lastEpochMs = epoch.ulMs, true);
               });
    }

private:
    static inline std::unique_ptr<std::vector<RelTest::BytesT>> s_epochs;
    static inline std::unique_ptr<std::vector<int64_t>> s_times;
    static inline std::unique_ptr<RelTest::BytesT> s_position;
    uint32_t m_lastEpochMs = 0;
    RelTest::ClockC m_clock;
};

} // namespace GBL::TEST
