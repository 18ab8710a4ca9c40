#include "Owi/Nmea/OWI_NMEA_PositionSource.h"

#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"

namespace OWI::NMEA {

LoggedPointSourceC::LoggedPointSourceC(DAT::MDB::MultiMDBControlC* logging)
{
    setLogging(logging);
}

LoggedPointSourceC::~LoggedPointSourceC()
{
    setLogging(nullptr);
}

void LoggedPointSourceC::setLogging(DAT::MDB::MultiMDBControlC* logging)
{
    BSS::TSK::GuardC switching(m_switchLock);
    // Waits for announcements of the former control in progress. Without the
    // reading lock: an observer may read the position inside its update.
    m_relay.detach();
    {
        BSS::TSK::GuardC guard(m_lock);
        m_logging = logging;
    }
    // Announcements of the new control find it in place.
    if (logging != nullptr) {
        m_relay.attach(logging->getPointSubject());
    }
}

long LoggedPointSourceC::readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas)
{
    BSS::TSK::GuardC guard(m_lock);
    if (m_logging == nullptr || position == nullptr || meas == nullptr) {
        return CPI::RC_NOTOK;
    }
    return m_logging->getLastPoint(slot, *position, *meas) == CPI::RC_OK ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace OWI::NMEA
