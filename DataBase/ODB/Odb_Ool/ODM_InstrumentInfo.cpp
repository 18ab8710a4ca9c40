/*
 * Holds two values and leaves change tracking to the base class: setters go through assignValue,
 * assignment through beginAssignment, and the destructor records a before image.
 */
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"

namespace ODM {

InstrumentInfoC::InstrumentInfoC(const InstrumentInfoC& other)
    : PersistentObjectT(other), m_data(other.m_data), m_group(other.m_group)
{
}

InstrumentInfoC::InstrumentInfoC(const ObjectIdC& storedId, const InstrumentInfoDataC& data,
                                 InstrumentGroupKindT group)
    : PersistentObjectT(storedId), m_data(data), m_group(group)
{
}

InstrumentInfoC& InstrumentInfoC::operator=(const InstrumentInfoC& other)
{
    if (&other != this) {
        // Comes before any member changes, so an error raised here leaves the target as it was.
        beginAssignment({}, "DataBase/ODB/Odb_Ool/ODM_InstrumentInfo", __LINE__);
        PersistentObjectT::operator=(other);
        m_data = other.m_data;
        m_group = other.m_group;
    }
    return *this;
}

InstrumentInfoC::~InstrumentInfoC()
{
    // Called in this body because m_data and m_group are gone once the base destructor runs.
    record_before_image();
}

void InstrumentInfoC::setInstrumentInfoData(const InstrumentInfoDataC& data)
{
    assignValue(m_data, data);
}

void InstrumentInfoC::setInstrumentGroup(InstrumentGroupKindT group)
{
    assignValue(m_group, group);
}

}  // namespace ODM
