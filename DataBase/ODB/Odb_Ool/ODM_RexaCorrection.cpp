/*
 * Keeps a persistent record of correction values and a time, loaded from storage or changed
 * through setters. With no references to check or release, assignment only has to call
 * mark_modified before it copies the members.
 */
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"

namespace ODM {

RexaCorrectionC::RexaCorrectionC(const ObjectIdC& storedId, const RexaCorrectionDataC& data,
                                 double modificationTime)
    : PersistentObjectT(storedId), m_data(data), m_modificationTime(modificationTime)
{
}

RexaCorrectionC& RexaCorrectionC::operator=(const RexaCorrectionC& other)
{
    if (&other != this) {
        mark_modified();
        PersistentObjectT::operator=(other);
        m_data = other.m_data;
        m_modificationTime = other.m_modificationTime;
    }
    return *this;
}

RexaCorrectionC::~RexaCorrectionC()
{
    record_before_image();
}

void RexaCorrectionC::setRexaCorrectionData(const RexaCorrectionDataC& data)
{
    assignValue(m_data, data);
}

// The caller supplies the time: setRexaCorrectionData passes on only m_data and leaves this member
// alone.
void RexaCorrectionC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

}  // namespace ODM
