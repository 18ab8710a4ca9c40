#include "Owi/Nmea/OWI_NMEA_PositionSource.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"

namespace OWI::NMEA {

BSS::TSK::SubjectC* LoggedPointSourceC::getSubject()
{
    return m_logging.getPointSubject();
}

long LoggedPointSourceC::readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas)
{
    if (position == nullptr || meas == nullptr) {
        return CPI::RC_NOTOK;
    }
    return m_logging.getLastPoint(slot, *position, *meas) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace OWI::NMEA
