/*
 * Reads coordinates, time, satellites and solution kind off a position and its data for the
 * sentence classes. The coordinate functions run a conversion into a local position and copy it to
 * the caller's structure only after success, which is why a failed call changes nothing and a
 * second system can be tried with the same output. The remaining functions map receiver values and
 * configuration entries to the forms the sentences use.
 */
#include "Owi/Nmea/OWI_NMEA_PositionFields.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "CVT_ActiveCoordSysImpl.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <algorithm>
#include <exception>

namespace OWI::NMEA {

namespace {

using ConverterT = CVT::ConverterImplC;
// This class covers both fixed and other differential solutions; the subclass tells them apart.
constexpr int CLASS_DIFFERENTIAL = 35;
// Code solutions: the sentences' navigated class, and the class the status
// controller gives a stand-alone solution, which is no less a valid fix.
constexpr int CLASS_NAVIGATED = 40;
constexpr int CLASS_STAND_ALONE = 45;
constexpr int SUBCLASS_FIXED = 4;
constexpr uint8_t NETWORK_DATA_KIND = 3;

// The flag distinguishes a real separation of 0 from a missing one, which is also stored as 0.
void takeSeparation(const ODM::PositionC& result, CoordinatesT& out)
{
    const ODM::UndulationMementoC& undulation = result.getUndulationMemento();
    out.separationValid = undulation.isValid();
    out.separation = undulation.isValid() ? undulation.getUndulation() : 0.0f;
}

// Runs one conversion of the active coordinate system; a conversion error
// is a failed conversion.
bool convert(const ODM::PositionC& position, void (ConverterT::*conversion)(ODM::PositionC, ODM::PositionC&),
             ODM::PositionC& result)
{
    // The converter is created inside the try block, so an exception from its construction counts
    // as a failed conversion too.
    try {
        CVT::ActiveCoordSysImplC converter;
        (converter.*conversion)(position, result);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool toWgs84(const ODM::PositionC& position, CoordinatesT& out)
{
    const ODM::CoordinateReferenceSystemC& crs = position.getCRS();
    ODM::PositionC result;
    // A position already in WGS84 ellipsoidal form is copied as it is and does not depend on a
    // converter.
    if (crs.getSystemKind() == ConverterT::kEllipsoidal && crs.getDatumKind() == ConverterT::kWgs84) {
        result = position;
    } else if (!convert(position, &ConverterT::convert2WGS84EllipsoidalPosition, result)) {
        return false;
    }
    const ODM::CoordinatePointC& c = result.getCoords();
    out.first = c.getOrd1();
    out.second = c.getOrd2();
    out.height = c.getOrd3();
    takeSeparation(result, out);
    return true;
}

bool toLocalGrid(const ODM::PositionC& position, CoordinatesT& out)
{
    ODM::PositionC result;
    if (!convert(position, &ConverterT::convert2LocalGridPosition, result)) {
        return false;
    }
    // The grid's first ordinate is the northing.
    const ODM::CoordinatePointC& c = result.getCoords();
    // Swapped to easting first: ordinates 5000 (north) and 2000 (east) become first = 2000 and
    // second = 5000.
    out.first = c.getOrd2();
    out.second = c.getOrd1();
    out.height = c.getOrd3();
    takeSeparation(result, out);
    return true;
}

bool toLocalEllipsoidal(const ODM::PositionC& position, CoordinatesT& out)
{
    ODM::PositionC result;
    // A conversion can finish without an error and still give a result outside the local datum.
    // That counts as failed, so callers fall back to the height they already have.
    if (!convert(position, &ConverterT::convert2LocalEllipsoidalPosition, result) ||
        result.getCRS().getDatumKind() != ConverterT::kLocal) {
        return false;
    }
    const ODM::CoordinatePointC& c = result.getCoords();
    out.first = c.getOrd1();
    out.second = c.getOrd2();
    out.height = c.getOrd3();
    takeSeparation(result, out);
    return true;
}

bool toLocalHeight(const ODM::PositionC& position, CoordinatesT& out)
{
    // The meaning of first and second depends on which conversion worked: easting and northing, or
    // latitude and longitude. Use only the height and separation of the result.
    return toLocalGrid(position, out) || toLocalEllipsoidal(position, out);
}

void utcTimeOfDay(const SDI::GPSTimeC& time, TimeOfDayT& timeOfDay, DateT* date)
{
    BSS::TIM::YmdhmsC t{BSS::TIM::GpsC(time)};
    // Must come before the fields are read: close to midnight the change from GPS time to UTC can
    // alter the date as well.
    t.toTimeBase(BSS::TIM::TB_UTC);
    timeOfDay = {t.hour, t.minute, t.second, t.hundredths};
    // The year keeps its last two digits: 2002 is stored as 2.
    if (date != nullptr) {
        *date = {t.day, t.month, static_cast<uint8_t>(t.year % 100)};
    }
}

uint8_t satellitesUsed(const POS::GPSMeasDataC& meas)
{
    // Taking the larger count instead of the sum avoids counting a satellite twice when it is used
    // on both frequencies.
    return std::max(meas.getNumSatsUsedL1(), meas.getNumSatsUsedL2());
}

SolutionT solutionOf(const ODM::PositionC& position)
{
    // Class 35 with subclass 4 is FIXED, 35 with another subclass DIFFERENTIAL, 40 and 45 are
    // NAVIGATED, and other classes give NONE.
    const int coordClass = position.getCoordinateClass();
    if (coordClass == CLASS_DIFFERENTIAL) {
        return static_cast<int>(position.getCoordinateSubClass()) == SUBCLASS_FIXED ? SolutionT::FIXED
                                                                                    : SolutionT::DIFFERENTIAL;
    }
    return coordClass == CLASS_NAVIGATED || coordClass == CLASS_STAND_ALONE ? SolutionT::NAVIGATED : SolutionT::NONE;
}

bool hasNetworkInput()
{
    QCF::RtmeInConfigC config;
    if (config.get() != CPI::RC_OK) {
        return false;
    }
    return std::any_of(config.m_vecItems.begin(), config.m_vecItems.end(), [](const QCF::RtmeInConfigItemC& item) {
        return item.isActive() && item.m_ucFormat == NETWORK_DATA_KIND;
    });
}

double dopValue(uint16_t tenths)
{
    // 12 tenths become 1.2. The -1 cannot be mistaken for a value, since the tenths are unsigned.
    return tenths == SDI::GPSDOPsImplC::kNotAvailable ? -1.0 : tenths * 0.1;
}

} // namespace OWI::NMEA
