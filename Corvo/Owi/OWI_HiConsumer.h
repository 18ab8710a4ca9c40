#pragma once
// Consumer of decoded outside-world requests: one operation per request
// kind, each doing nothing by default. The request processor carries them
// out; the QX2 encoder writes some of the same records as messages. A record
// is valid for the duration of the call only.
#include "Cio/Cio_Qx2/CIO_QX2_RxHiConsumer.h"
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

namespace OWI {

class HiConsumerC : public CIO::QX2::RxHiConsumerC {
public:
    virtual void procMessageRequest(const MsgRequestT&) {}
    virtual void procINI(const IniRequestT&) {}
    virtual void procCUT(const CutRequestT&) {}
    virtual void procClass136(const Class136RequestT&) {}
    virtual void procNmeaOutputRequest(const NmeaRequestT&) {}
    virtual void procAHT(const AhtRequestT&) {}
    virtual void procANT(const AntRequestT&) {}
    virtual void procPRT(const PrtRequestT&) {}
    virtual void procPWR(const PwrRequestT&) {}
    virtual void procLOG(const LogRequestT&) {}
    virtual void procPOB(const PobRequestT&) {}
    virtual void procPOE(const PoeRequestT&) {}
    virtual void procDEL(const DelRequestT&) {}
    virtual void procFMT(const FmtRequestT&) {}
    virtual void procTRF(const TrfRequestT&) {}
    // The data block follows the record's header; dataLength bytes of it.
    virtual void procULF(const UlfRequestT&, const unsigned char* /*data*/) {}
    virtual void procRTK(const RtkRequestT&) {}
    virtual void procSTP(const StpRequestT&) {}
    virtual void procUSR(const UsrRequestT&) {}
    virtual void procJOB(const JobRequestT&, const unsigned char* /*data*/) {}
    virtual void procPUR(const PurRequestT&) {}
    virtual void procCNF(const CnfRequestT&) {}
    virtual void procDSO(const DsoRequestT&) {}
    virtual void procOPC(const OpcRequestT&) {}
    virtual void procRCM(const RcmRequestT&) {}
    virtual void procRBF(const RbfRequestT&) {}
    virtual void procRBC(const RbcRequestT&) {}
    virtual void procCTL(const CtlRequestT&) {}
    virtual void procCFG(const CfgRequestT&) {}
    virtual void procPOQ(const PoqRequestT&) {}
    virtual void procDPM(const DpmRequestT&) {}
    virtual void procDCF(const DcfRequestT&) {}
    virtual void procDCT(const DctRequestT&) {}
    virtual void procGDB(const GdbRequestT&) {}
    virtual void procPPR(const PprRequestT&) {}
    virtual void procSCC(const SccRequestT&) {}
    virtual void procCMD(const CmdRequestT&) {}
    virtual void procLOD(const LodRequestT&) {}
    virtual void procMSG(const MsgLogRequestT&) {}
    // A text request with an unknown three-letter code (answered with 3),
    // and a text request whose checksum is wrong (answered with 1).
    virtual void procUnknownRequest(const char* /*code*/) {}
    virtual void procRejectedRequest(const char* /*code*/) {}
};

// The record a request operation takes: AhtRequestT for &HiConsumerC::procAHT.
template <class Operation>
struct RecordOfOperationT;
template <class Record, class... Extra>
struct RecordOfOperationT<void (HiConsumerC::*)(const Record&, Extra...)> {
    using T = Record;
};
template <auto Operation>
using OperationRecordT = typename RecordOfOperationT<decltype(Operation)>::T;

} // namespace OWI
