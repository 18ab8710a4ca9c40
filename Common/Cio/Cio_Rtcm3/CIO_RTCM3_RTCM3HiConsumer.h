#pragma once
// Receives decoded RTCM 3 messages; every kind has an empty default, so a
// consumer overrides only the kinds it wants. Records are valid during the
// call only.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Messages.h"

namespace CIO::RTCM3 {

class RTCM3HiConsumerC : public BSS::TSK::NodeC {
public:
    virtual void proc1001(const MsgHeader1T*, const Msg1001EntryT*, unsigned) {}
    virtual void proc1002(const MsgHeader1T*, const Msg1002EntryT*, unsigned) {}
    virtual void proc1003(const MsgHeader1T*, const Msg1003EntryT*, unsigned) {}
    virtual void proc1004(const MsgHeader1T*, const Msg1004EntryT*, unsigned) {}
    // 1005 and 1006; the height is null for 1005.
    virtual void proc1005(const Msg1005ContentT*, const uint16_t* /*antennaHeight*/) {}
    virtual void proc1007(const Msg1007ContentT*, const char* /*descriptor*/) {}
    virtual void proc1008(const Msg1008ContentT*, const char* /*descriptor*/, const char* /*serialNo*/) {}
    virtual void proc1013(const Msg1013HeaderT*, const Msg1013EntryT*, unsigned) {}
    // Any other message number; consumers use it as an end-of-epoch signal.
    virtual void procUnknown() {}
};

} // namespace CIO::RTCM3
