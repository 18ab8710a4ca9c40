#pragma once
// Carries out the requests that arrive on one port in one encoding: checks
// each (RequestVerificationC), carries it out and acknowledges it in the
// encoding it came in - a QX2 acknowledgement (class 252) for a binary
// request, "$PKVAR,ACK,<code>,<result>" for a text request. A refused
// request is acknowledged once with its check's result and nothing of it is
// done.
#include "Owi/OWI_HiConsumer.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_Types.h"

namespace OWI {

namespace NMEA {
class EncoderC;
}
namespace QX2 {
class EncoderC;
}
class RequestVerificationC;
class SubControllerC;

class ProcessorC : public HiConsumerC {
public:
    // What identifies a request kind in its acknowledgements, and whether
    // its check honours restricted remote control.
    using RequestKindT = RequestEntryT;

    // A processor without its port's sub-controller is a broken invariant.
    // It answers through the port's two encoders.
    ProcessorC(SubControllerC* subController, QX2::EncoderC& qx2Encoder, NMEA::EncoderC& textEncoder);

    // Raw class-249 messages go to the configurator while a terminal
    // session runs on the port; application messages (class 204) to the
    // application-message store.
    void procF9(const unsigned char* data, unsigned short length) override;
    void procCC(const CIO::QX2::MsgCCHdrT& header, const unsigned char* data, unsigned short length) override;

    // Requests on outputs of ports: routed by the container, which checks,
    // carries out and acknowledges them.
    void procMessageRequest(const MsgRequestT& request) override;
    void procNmeaOutputRequest(const NmeaRequestT& request) override;
    void procUSR(const UsrRequestT& request) override;

    void procINI(const IniRequestT&) override;
    void procCUT(const CutRequestT&) override;
    void procClass136(const Class136RequestT&) override;
    void procAHT(const AhtRequestT&) override;
    void procANT(const AntRequestT&) override;
    void procPRT(const PrtRequestT&) override;
    void procPWR(const PwrRequestT&) override;
    void procLOG(const LogRequestT&) override;
    void procPOB(const PobRequestT&) override;
    void procPOE(const PoeRequestT&) override;
    void procDEL(const DelRequestT&) override;
    void procFMT(const FmtRequestT&) override;
    void procTRF(const TrfRequestT&) override;
    void procULF(const UlfRequestT&, const unsigned char* data) override;
    void procRTK(const RtkRequestT&) override;
    void procSTP(const StpRequestT&) override;
    void procJOB(const JobRequestT&, const unsigned char* data) override;
    void procPUR(const PurRequestT&) override;
    void procCNF(const CnfRequestT&) override;
    void procDSO(const DsoRequestT&) override;
    void procOPC(const OpcRequestT&) override;
    void procRCM(const RcmRequestT&) override;
    void procRBF(const RbfRequestT&) override;
    void procRBC(const RbcRequestT&) override;
    void procCTL(const CtlRequestT&) override;
    void procCFG(const CfgRequestT&) override;
    void procPOQ(const PoqRequestT&) override;
    void procDPM(const DpmRequestT&) override;
    void procDCF(const DcfRequestT&) override;
    void procDCT(const DctRequestT&) override;
    void procGDB(const GdbRequestT&) override;
    void procPPR(const PprRequestT&) override;
    void procSCC(const SccRequestT&) override;
    void procCMD(const CmdRequestT&) override;
    void procLOD(const LodRequestT&) override;
    void procMSG(const MsgLogRequestT&) override;
    void procUnknownRequest(const char* code) override;
    void procRejectedRequest(const char* code) override;

private:
    template <class Record>
    using CheckT = unsigned char (RequestVerificationC::*)(const Record&) const;
    // Carrying out gives the result code to acknowledge with, or
    // NO_ACKNOWLEDGEMENT.
    template <class Record>
    using CarryOutT = int (ProcessorC::*)(const Record&, const RequestKindT&);

    RequestVerificationC verification(bool honoursRestriction) const;
    // Checks the request; one acknowledgement with the refusal, or with the
    // result of carrying it out.
    template <class Record>
    void checkAndCarryOut(const Record& request, RequestE which, CheckT<Record> check,
                          CarryOutT<Record> carryOut);
    void acknowledge(unsigned char binary, const RequestKindT& kind, unsigned char result);

    // Receiver settings (OWI_ProcessorSettings.cpp).
    int carryOutINI(const IniRequestT&, const RequestKindT&);
    int carryOutCUT(const CutRequestT&, const RequestKindT&);
    int carryOutANT(const AntRequestT&, const RequestKindT&);
    int carryOutLOG(const LogRequestT&, const RequestKindT&);
    int carryOutCTL(const CtlRequestT&, const RequestKindT&);
    int carryOutAHT(const AhtRequestT&, const RequestKindT&);
    int carryOutPRT(const PrtRequestT&, const RequestKindT&);
    int carryOutPWR(const PwrRequestT&, const RequestKindT&);
    int carryOutPUR(const PurRequestT&, const RequestKindT&);
    int carryOutOPC(const OpcRequestT&, const RequestKindT&);
    int carryOutRBF(const RbfRequestT&, const RequestKindT&);
    int carryOutRBC(const RbcRequestT&, const RequestKindT&);
    int carryOutCMD(const CmdRequestT&, const RequestKindT&);
    int carryOutCFG(const CfgRequestT&, const RequestKindT&);
    unsigned char preprocessingMode() const;

    // Real-time links (OWI_ProcessorRealTime.cpp).
    int carryOutRTK(const RtkRequestT&, const RequestKindT&);

    // Periodic outputs and configuration sets (OWI_ProcessorConfigSets.cpp).
    int carryOutSTP(const StpRequestT&, const RequestKindT&);
    int carryOutCNF(const CnfRequestT&, const RequestKindT&);
    int carryOutSCC(const SccRequestT&, const RequestKindT&);
    // Point occupations and the post-processing reference, through the
    // interface's point-message manager (OWI_ProcessorPoint.cpp).
    int carryOutPOB(const PobRequestT&, const RequestKindT&);
    int carryOutPOE(const PoeRequestT&, const RequestKindT&);
    int carryOutPOQ(const PoqRequestT&, const RequestKindT&);
    int carryOutPPR(const PprRequestT&, const RequestKindT&);

    // External devices (OWI_ProcessorDevices.cpp).
    int carryOutDPM(const DpmRequestT&, const RequestKindT&);
    int carryOutDCF(const DcfRequestT&, const RequestKindT&);
    int carryOutDCT(const DctRequestT&, const RequestKindT&);

    // Files, memory devices and loads (OWI_ProcessorFiles.cpp).
    int carryOutDEL(const DelRequestT&, const RequestKindT&);
    int carryOutTRF(const TrfRequestT&, const RequestKindT&);
    int carryOutULF(const UlfRequestT&, const RequestKindT&);
    int carryOutJOB(const JobRequestT&, const RequestKindT&);
    int carryOutDSO(const DsoRequestT&, const RequestKindT&);
    int carryOutGDB(const GdbRequestT&, const RequestKindT&);
    int carryOutFMT(const FmtRequestT&, const RequestKindT&);
    int carryOutLOD(const LodRequestT&, const RequestKindT&);

    void acknowledgeText(const char* code, unsigned char result);

    SubControllerC* m_subController;
    QX2::EncoderC& m_qx2Encoder;
    NMEA::EncoderC& m_textEncoder;
    // The data of the upload or job block being carried out.
    const unsigned char* m_blockData = nullptr;
};

} // namespace OWI
