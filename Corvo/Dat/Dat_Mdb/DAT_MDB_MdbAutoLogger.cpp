/*
 * Judges each position against the configured criterion and keeps the little history this needs.
 * The caller passes every position to decide, and reports a stored point back through
 * setLastPoint; the distance and height criteria measure from that point, so without the report
 * they would go on measuring from the old one. Stop and go instead keeps its own centre and start
 * time. Settings are copied in, and the lock keeps a settings change from falling into the middle
 * of a decision.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MdbAutoLogger.h"

#include "CVT_ConverterImpl.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace DAT::MDB {

using BSS::TSK::GuardC;

namespace {

constexpr unsigned short CQ_3D = 3;

POS_COORDS coordsOf(const ODM::PositionC& p)
{
    return POS_COORDS{{p.getCoords().getOrd1(), p.getCoords().getOrd2(), p.getCoords().getOrd3()}};
}

} // namespace

MdbAutoLoggerC::MdbAutoLoggerC(const MdbConfigRecorderC& settings)
    : m_converter(std::make_unique<CVT::ConverterImplC>())
{
    copySettings(settings);
}

MdbAutoLoggerC::~MdbAutoLoggerC() = default;

// Takes no lock itself: the constructor needs none, and updateSettings already holds it.
void MdbAutoLoggerC::copySettings(const MdbConfigRecorderC& settings)
{
    m_criterion = settings.getAutoLoggingCriteria();
    settings.getCriteriaTime(m_criterionTime);
    m_distance = settings.getCriteriaDistance();
    m_heightDiff = settings.getCriteriaHeightDiff();
    m_stopRadius = settings.getCriteriaStopAndGoPosition();
    settings.getCriteriaStopAndGoTime(m_stopTime);
    m_pointStorageType = settings.getPointStorageType();
    m_qualityCheckOn = settings.getCQMonitorOn();
    m_qualityLimit = settings.getCQLimit();
    m_beepCriterion = settings.getBeepCriteria();
    // A time criterion of 0 takes no point (a rate of 0 never samples).
    m_rate.setRate(static_cast<unsigned long>(m_criterionTime.getAsMilliseconds()));
    m_rate.resetSample();
}

void MdbAutoLoggerC::updateSettings(const MdbConfigRecorderC& settings)
{
    GuardC guard(m_lock);
    copySettings(settings);
    // The next position of sufficient quality counts as the first one again, which matters to stop
    // and go and to the first-point criterion.
    m_firstPoint = true;
}

void MdbAutoLoggerC::setLastPoint(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas)
{
    GuardC guard(m_lock);
    m_lastPosition = position;
    m_lastMeas = meas;
}

bool MdbAutoLoggerC::isQualityOk(const ODM::PositionC& position) const
{
    if (!m_qualityCheckOn) {
        return true;
    }
    float cq = 0.0f;
    // A quality that cannot be calculated counts as bad, and a value equal to the limit fails too.
    return position.calculateCQ(CQ_3D, cq) && cq < m_qualityLimit;
}

void MdbAutoLoggerC::offsets(const ODM::PositionC& from, const ODM::PositionC& to, double& horizontal, double& height)
{
    try {
        ODM::PositionC a, b;
        m_converter->convert2LocalGridPosition(from, a);
        m_converter->convert2LocalGridPosition(to, b);
        const double de = b.getCoords().getOrd1() - a.getCoords().getOrd1();
        const double dn = b.getCoords().getOrd2() - a.getCoords().getOrd2();
        horizontal = std::sqrt(de * de + dn * dn);
        height = std::fabs(b.getCoords().getOrd3() - a.getCoords().getOrd3());
        return;
    } catch (const std::exception&) {
        // No local system: the engine's offsets on the coordinates below.
    }
    POS_PNT_HORZ_OFFSET offset{};
    float dh = 0.0f;
    if (POS_UTI_CalcOffsets(coordsOf(from), coordsOf(to), &offset, &dh) == 0) {
        horizontal = std::sqrt(static_cast<double>(offset.east) * offset.east + static_cast<double>(offset.north) * offset.north);
        height = std::fabs(dh);
    } else {
        horizontal = height = 0.0;
    }
}

// The first good position is taken at once. After that a position outside the radius starts a new
// stop, and one point is taken when the stop has lasted long enough. With a radius of 0.5 and a
// stop time of 10 s, a stop begun at 100 s gives its point at the first position from 110 s on
// that is still within 0.5 of the centre.
bool MdbAutoLoggerC::stopAndGo(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas)
{
    const BSS::TIM::GpsC time(meas.time);
    if (m_firstPoint && isQualityOk(position)) {
        std::printf(" First auto point\n");
        m_stopStart = time;
        m_stopPosition = position;
        m_firstPoint = false;
        m_storedInStop = true;
        return true;
    }
    double horizontal = 0.0, height = 0.0;
    offsets(m_stopPosition, position, horizontal, height);
    if (horizontal < m_stopRadius) {
        const int64_t stayed = time.getTotalMs() - m_stopStart.getTotalMs();
        // The test for more than 0 keeps a stop time of 0 from taking a point at the very time the
        // stop began.
        if (stayed > 0 && stayed >= m_stopTime.getTotalMs() && !m_storedInStop) {
            // Set before the quality is looked at, so each stop gets a single try.
            m_storedInStop = true;
            if (isQualityOk(position)) {
                std::printf("Meas auto point\n");
                return true;
            }
        }
        return false;
    }
    std::printf("Reset auto point\n");
    // This position becomes the centre of the next stop but is not taken as a point itself.
    m_stopStart = time;
    m_stopPosition = position;
    m_storedInStop = false;
    return false;
}

bool MdbAutoLoggerC::decide(const ODM::PositionC& position, const SDI::GPSMeasDataImplC& meas)
{
    GuardC guard(m_lock);
    double horizontal = 0.0, height = 0.0;
    switch (m_criterion) {
    case CRITERION_TIME:
        // The rate is sampled on the milliseconds of the GPS week, not on the time since the last
        // point.
        return m_rate.isNextSample(BSS::TIM::GpsC(meas.time).getMilliseconds());
    case CRITERION_DISTANCE:
        offsets(m_lastPosition, position, horizontal, height);
        return horizontal > m_distance;
    case CRITERION_HEIGHT:
        offsets(m_lastPosition, position, horizontal, height);
        return height > m_heightDiff;
    case CRITERION_DISTANCE_OR_HEIGHT:
        offsets(m_lastPosition, position, horizontal, height);
        return horizontal > m_distance || height > m_heightDiff;
    case CRITERION_STOP_AND_GO:
        return stopAndGo(position, meas);
    case CRITERION_FIRST_POINT:
        if (m_firstPoint && isQualityOk(position)) {
            m_firstPoint = false;
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace DAT::MDB
