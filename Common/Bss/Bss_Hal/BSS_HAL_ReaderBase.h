#pragma once
// A reader with a list of consumers and their merged read limits, on which
// every active reader is built.
#include "Bss/Bss_Bio/BSS_BIO_ReadLimits.h"
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

#include <mutex>

namespace BSS::HAL {

class ReaderBaseC : public BSS::BIO::ReaderC {
public:
    explicit ReaderBaseC(short numBytes);

    void attach(BSS::BIO::ReadConsumerC* consumer) override;
    void detach(BSS::BIO::ReadConsumerC* consumer) override;
    void detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer) override;

    uint32_t getNumConsumers() { return m_consumers.getNumOfNodes(); }
    BSS::BIO::ReadLimitsC getMergedLimits() const;

protected:
    // Must be overridden by readers that take limits; reports a panic here.
    void updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool earlier) override;
    // Hands the data to every consumer in list order, then rebuilds the
    // merged limits.
    virtual void handleToConsumers(const unsigned char* data, unsigned short length);
    virtual void updateReaderLimits(bool earlier);

    // The changed limits and whether they ask for earlier calls; clears both flags.
    bool takeChangedLimits(BSS::BIO::ReadLimitsC& limits, bool& earlier);
    // Whether the limits changed, and (when asked) whether they ask for earlier calls.
    bool limitsChanged(bool* earlier = nullptr) const;

    BSS::TSK::ListC m_consumers;

private:
    // Rebuilds the merged limits from the consumers (caller holds a list lock).
    void rebuildLimits(bool reportEarlier);

    // Serialises opening and closing with the consumer count they follow.
    // They run outside the list lock: an in-between port opens and closes
    // by attaching to and detaching from the reader behind it, which waits
    // for that reader's delivery in progress - and that delivery comes
    // through this list.
    std::mutex m_openCloseMutex;
    mutable std::mutex m_limitsMutex;
    BSS::BIO::ReadLimitsC m_limits;
    bool m_changed = false;
    bool m_earlier = false;
    short m_startBytes;
};

} // namespace BSS::HAL
