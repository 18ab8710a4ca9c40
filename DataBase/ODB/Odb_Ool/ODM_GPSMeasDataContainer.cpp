/*
 * Holds measurement data by value with two flags: any source of data sets the first, but only the
 * setter marks it for writing.
 */
#include "ODB/Odb_Ool/ODM_GPSMeasDataContainer.h"

namespace ODM {

GPSMeasDataContainerC::GPSMeasDataContainerC(const SDI::GPSMeasDataImplC* data)
{
    if (data != nullptr) {
        m_data = *data;
        m_hasData = true;
    }
}

GPSMeasDataContainerC* GPSMeasDataContainerC::clone() const
{
    return new GPSMeasDataContainerC(*this);
}

void GPSMeasDataContainerC::setGPSMeasData(const SDI::GPSMeasDataImplC& data)
{
    m_data = data;
    m_hasData = true;
    m_modified = true;
}

bool GPSMeasDataContainerC::getGPSMeasData(SDI::GPSMeasDataImplC* out)
{
    // The answer depends on m_hasData alone, so a null out turns the call into a query.
    if (out != nullptr && m_hasData) {
        *out = m_data;
    }
    return m_hasData;
}

bool GPSMeasDataContainerC::hasGPSMeasData() const
{
    return m_hasData;
}

}  // namespace ODM
