#pragma once
// One antenna record, held for a proxy.
#include "Cdt/Cdt_Fil/CDT_FIL_ListRecords.h"

namespace QCF::ANT {

class AntennaDataC {
public:
    explicit AntennaDataC(const CDT::FIL::AntennaT& record) : m_record(record) {}
    virtual ~AntennaDataC() = default;
    AntennaDataC(const AntennaDataC&) = default;
    AntennaDataC& operator=(const AntennaDataC&) = default;

    CDT::FIL::AntennaT* getRecord() { return &m_record; }

private:
    CDT::FIL::AntennaT m_record;
};

} // namespace QCF::ANT
