#pragma once
// The checks that every outside-world request passes before anything of it
// is done. Each check tests its conditions in order and returns the first
// refusal: 2 a field out of range or missing, 3 not supported by the
// receiver, 5 remote control is restricted, 10 the memory device is not
// available; 0 accepts. Built on the stack for one request.
#include "Owi/OWI_Requests.h"
#include "Owi/OWI_Types.h"

namespace BSS::HAL {
class MemDeviceControllerC;
}
namespace QCF {
class CorvoConfiguratorC;
}

namespace OWI {

// What the checks need to know of the receiver.
struct ReceiverPropertiesT {
    bool extraPorts = false;  // the optional port group (ports 5 to 7)
    bool realTimeIn = false;  // the sensor type takes real-time corrections
    bool realTimeOut = false; // the sensor type sends real-time corrections
};

// As the configurator reports them; all false without a configurator.
ReceiverPropertiesT readReceiverProperties(QCF::CorvoConfiguratorC* configurator);

class RequestVerificationC {
public:
    // Without a memory-device controller no memory device is available.
    // `restricted`: remote control is restricted and the request honours it.
    RequestVerificationC(BSS::HAL::MemDeviceControllerC* memDevices, const ReceiverPropertiesT& receiver,
                         bool restricted);
    virtual ~RequestVerificationC() = default;

    unsigned char procINI(const IniRequestT&) const;
    unsigned char procCUT(const CutRequestT&) const;
    unsigned char procClass136(const Class136RequestT&) const;
    unsigned char procAHT(const AhtRequestT&) const;
    unsigned char procANT(const AntRequestT&) const;
    unsigned char procPRT(const PrtRequestT&) const;
    unsigned char procPWR(const PwrRequestT&) const;
    unsigned char procLOG(const LogRequestT&) const;
    unsigned char procPOB(const PobRequestT&) const;
    unsigned char procPOE(const PoeRequestT&) const;
    unsigned char procPOQ(const PoqRequestT&) const;
    unsigned char procCNF(const CnfRequestT&) const;
    unsigned char procDEL(const DelRequestT&) const;
    unsigned char procFMT(const FmtRequestT&) const;
    unsigned char procTRF(const TrfRequestT&) const;
    unsigned char procULF(const UlfRequestT&) const;
    unsigned char procRTK(const RtkRequestT&) const;
    unsigned char procSTP(const StpRequestT&) const;
    unsigned char procJOB(const JobRequestT&) const;
    unsigned char procPUR(const PurRequestT&) const;
    unsigned char procDSO(const DsoRequestT&) const;
    unsigned char procOPC(const OpcRequestT&) const;
    unsigned char procRCM(const RcmRequestT&) const;
    unsigned char procRBF(const RbfRequestT&) const;
    unsigned char procRBC(const RbcRequestT&) const;
    unsigned char procCTL(const CtlRequestT&) const;
    unsigned char procCFG(const CfgRequestT&) const;
    unsigned char procDPM(const DpmRequestT&) const;
    unsigned char procDCF(const DcfRequestT&) const;
    unsigned char procDCT(const DctRequestT&) const;
    unsigned char procGDB(const GdbRequestT&) const;
    unsigned char procPPR(const PprRequestT&) const;
    unsigned char procSCC(const SccRequestT&) const;
    unsigned char procCMD(const CmdRequestT&) const;
    unsigned char procLOD(const LodRequestT&) const;
    // Requests that the port routing carries out; remote control restricted
    // refuses them (5) before any other test.
    unsigned char procMessageRequest(const MsgRequestT&) const;
    unsigned char procNmeaOutputRequest(const NmeaRequestT&) const;
    unsigned char procUserDefinedRequest(const UsrRequestT&) const;

    // Rate codes a request may carry: 0..41, 150, 200, 201, 251, 252, 255.
    static bool isValidRate(unsigned char rate);
    // File kinds that file requests accept, and those a memory device takes.
    static bool isAcceptedFileKind(unsigned char kind);
    static bool isFileKindForDevice(unsigned char kind, unsigned char device);

private:
    bool isAvailable(unsigned char device) const;
    unsigned char checkMessageClass250(const MsgRequestT&) const;

    BSS::HAL::MemDeviceControllerC* m_memDevices;
    ReceiverPropertiesT m_receiver;
    bool m_restricted;
};

} // namespace OWI
