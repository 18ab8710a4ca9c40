#pragma once
// The source of a log replay: the readers from which the measurement engine
// and the real-time inputs take their data instead of from their ports.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

namespace CIO::QX2 {
class QX2ReaderC;
}
namespace CIO::CMR {
class CMRReaderC;
}
namespace CIO::RTCM2 {
class RTCM2ReaderC;
}
namespace CIO::RTCM3 {
class RTCM3ReaderC;
}

namespace QCF::ITF {

class ReplayDispatcherC : public BSS::TSK::SysComponentContainerC {
public:
    ~ReplayDispatcherC() override = default;

    virtual CIO::QX2::QX2ReaderC* getQX2Reader() = 0;
    virtual CIO::CMR::CMRReaderC* getCMRReader() = 0;
    virtual CIO::RTCM2::RTCM2ReaderC* getRTCM2Reader() = 0;
    virtual CIO::RTCM3::RTCM3ReaderC* getRTCM3Reader() = 0;
};

} // namespace QCF::ITF
