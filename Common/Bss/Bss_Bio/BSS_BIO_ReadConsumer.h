#pragma once
// Receives bytes from the reader it is attached to, when its read limits ask
// for it. Called on the reader's thread.
#include "Bss/Bss_Bio/BSS_BIO_ReadLimits.h"
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace BSS::BIO {

class ReadConsumerC : public BSS::TSK::NodeC {
public:
    ReadConsumerC() = default;
    explicit ReadConsumerC(const ReadLimitsC& limits) : m_readLimits(limits) {}

    virtual const ReadLimitsC* getReadLimits() const { return &m_readLimits; }
    virtual void procReadData(const unsigned char* data, unsigned short length) = 0;
    virtual void reset() {}

protected:
    ReadLimitsC m_readLimits;
};

} // namespace BSS::BIO
