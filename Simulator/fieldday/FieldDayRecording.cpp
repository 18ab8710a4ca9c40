/*
 * Turns the recorded baseline into the two byte streams of the day: the rover's replay log and the
 * base's RTCM 3. load() has to succeed first, since it fills the observations and sets up the
 * generator. logStart() then gives the head of the log, and roverEpoch() and baseEpoch() are
 * called with the same index k, which counts rover epochs in both.
 */
#include "FieldDayRecording.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Qmn/tests/ReplayLog.h"

#include <cmath>
#include <system_error>

namespace FieldDay {

// Keeps what the encoder writes.
class RecordingC::BufferC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    void discardWr() override { bytes.clear(); }

    BytesT bytes;
};

// Returns the path of the first file that is not there, or an empty string when all three are.
std::string missingRecording(const std::filesystem::path& dataDir)
{
    for (const char* name : {RealBaseline::kRoverFile, RealBaseline::kNavFile, RealBaseline::kBaseFile}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dataDir / name, ec)) {
            return (dataDir / name).string();
        }
    }
    return {};
}

bool RecordingC::load(const std::filesystem::path& dataDir)
{
    // An empty rover recording is refused here because logStart() takes the first epoch without a
    // check.
    if (!RealBaseline::loadFrom(dataDir, &m_rover, &m_base, &m_nav) || m_rover.epochs.empty()) {
        return false;
    }
    // As the base's correction output is set for it: full observations
    // (1004) on both frequencies, under the base's station number.
    m_generator.setCompact(false);
    m_generator.setDualFrequency(true);
    m_generator.setStationId(RealBaseline::kBaseStation);
    return true;
}

BytesT RecordingC::logStart() const
{
    const POS_OBSERVATION& first = m_rover.epochs.front();
    // Milliseconds to seconds, the unit in which `toe` is compared.
    const double start = first.time.getMilliseconds() * 0.001;
    std::map<uint8_t, POS_SAT_EPHEMERIS> nearest;
    for (const POS_SAT_EPHEMERIS& e : m_nav) {
        auto it = nearest.find(e.prn);
        // With a start of 7300 s, a toe of 7200 (100 s away) wins over 14400 (7100 s away). At
        // equal distance the one read first stays.
        if (it == nearest.end() || std::abs(e.toe - start) < std::abs(it->second.toe - start)) {
            nearest[e.prn] = e;
        }
    }
    BytesT bytes = QMN::TEST::timeStamp(first.time);
    for (const auto& [prn, e] : nearest) {
        QMN::TEST::append(bytes, CDV::MEC::TEST::ephemerisFrame(e));
    }
    return bytes;
}

BytesT RecordingC::roverEpoch(std::size_t k)
{
    // A copy, so that the lock flag does not get into the recording. at() throws when k is past
    // the last epoch.
    POS_OBSERVATION epoch = m_rover.epochs.at(k);
    epoch.status |= CDV::MEC::TEST::EPOCH_LOCKED;
    BytesT bytes = QMN::TEST::timeStamp(epoch.time);
    QMN::TEST::append(bytes, CDV::MEC::TEST::measurementFrame(epoch, m_ambiguities));
    return bytes;
}

BytesT RecordingC::baseEpoch(std::size_t k)
{
    const int64_t ms = m_rover.epochs.at(k).time.getTotalMs();
    for (const POS_OBSERVATION& epoch : m_base.epochs) {
        // Only an epoch of exactly the same millisecond matches; there is no nearest one or
        // interpolation.
        if (epoch.time.getTotalMs() != ms) {
            continue;
        }
        BufferC wire;
        CIO::RTCM3::RTCM3HiEncoderC encoder(&wire);
        m_generator.attach(&encoder);
        // The header position, taken as the antenna's phase centre: no
        // antenna height above it.
        POS_REF_POINT station{};
        station.point.coords = POS_COORDS{{RealBaseline::kBase[0], RealBaseline::kBase[1], RealBaseline::kBase[2]}};
        m_generator.generate1006(station, 0.0f);
        (void)m_generator.generateObservations(epoch); // what went out counts for an output's statistics only
        // `encoder` and `wire` live only for this pass, so the generator, a member that outlives
        // them, has to let go of the encoder before the return.
        m_generator.detach(&encoder);
        return wire.bytes;
    }
    return {};
}

} // namespace FieldDay
