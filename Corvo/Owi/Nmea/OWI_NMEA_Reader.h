#pragma once
// Hands text sentences to the consumers attached to it, first attached
// first. The reader does not own its consumers; a consumer must not attach
// or detach consumers of the same reader from inside a notification.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace OWI::NMEA {

class ConsumerC;

class ReaderC {
public:
    virtual ~ReaderC() = default;

    void attach(ConsumerC* consumer);
    void detach(ConsumerC* consumer);

protected:
    void provideSentence(const char* sentence, unsigned short length);
    void provideBadSentence(const char* sentence);

private:
    BSS::TSK::ListC m_consumers;
};

} // namespace OWI::NMEA
