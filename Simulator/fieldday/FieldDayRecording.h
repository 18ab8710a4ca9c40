#pragma once
// The public 3.3 km baseline (rover 3040, base 0759) as a field day plays
// it: the rover's epochs as the log the firmware's replay reads in place of
// its measurement engine, the base's as the RTCM 3 a reference station
// sends, both made by the readers and encoders the firmware and its tests
// use.
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace FieldDay {

using BytesT = std::vector<unsigned char>;

// The recordings below a data folder: gnss/30400920.05o with its
// navigation file and gnss/07590920.05o.
std::string missingRecording(const std::filesystem::path& dataDir);

class RecordingC {
public:
    // False when a recording is not there or holds no epoch.
    bool load(const std::filesystem::path& dataDir);
    std::size_t epochs() const { return m_rover.epochs.size(); }

    // The log's start: a time stamp of the first epoch, then per satellite
    // of the navigation file the ephemeris nearest that epoch.
    BytesT logStart() const;
    // Rover epoch k as the log holds it: its time stamp and the engine's
    // measurement message, with lock held as the recording's receiver held
    // it. Epochs are taken in order (the whole cycles taken off each signal
    // at its first epoch are kept from one to the next).
    BytesT roverEpoch(std::size_t k);
    // The base's RTCM 3 at rover epoch k's time: its antenna reference
    // point (1006) so that a rover that logs in late learns it, then its
    // observations (1004); empty when the base has no epoch at that time.
    BytesT baseEpoch(std::size_t k);

private:
    class BufferC;

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    std::map<CDV::MEC::TEST::AmbiguityKeyT, double> m_ambiguities;
    CDV::REL::RTCM3GeneratorC m_generator;
};

} // namespace FieldDay
