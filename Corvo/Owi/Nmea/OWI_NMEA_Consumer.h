#pragma once
// Receives the text sentences that a reader hands on. Both notifications do
// nothing by default.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"

namespace OWI::NMEA {

class ConsumerC : public BSS::TSK::NodeC {
public:
    // `sentence` points at the '$' of a sentence whose checksum matched;
    // `length` counts from the '$' up to and including the last line-end
    // byte. The bytes are not NUL-terminated and are valid during the call only.
    virtual void procSentence(const char* /*sentence*/, unsigned short /*length*/) {}
    // `sentence` points at the '$' of a framed sentence whose checksum did
    // not match; it still ends with '*', two characters and the line end.
    virtual void procBadSentence(const char* /*sentence*/) {}
};

} // namespace OWI::NMEA
