/*
 * Receives decoded requests for one port and sees that each is answered in its own encoding. Most
 * handlers go through checkAndCarryOut(), which looks up the kind in the catalogue, runs the
 * check, calls the carry-out method and acknowledges the outcome. Requests on port outputs are
 * handed to the container instead, and a few kinds are only checked or answered directly. Upload
 * and job blocks share m_blockData, which has to be set before their carry-out method runs.
 */
#include "Owi/OWI_Processor.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cdv/CDV_ApplMessageController.h"
#include "Cdv/CDV_DeviceDataController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_RequestCatalogue.h"
#include "Owi/OWI_RequestVerification.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_CorvoConfigurator.h"

namespace OWI {

namespace {

// Ports 5 to 7 are the optional group: their application messages carry
// the group in the high byte of the origin.
constexpr unsigned char FIRST_EXTRA_PORT = 5;

} // namespace

ProcessorC::ProcessorC(SubControllerC* subController, QX2::EncoderC& qx2Encoder, NMEA::EncoderC& textEncoder)
    : m_subController(subController), m_qx2Encoder(qx2Encoder), m_textEncoder(textEncoder)
{
    // The handlers below use the sub-controller without testing it, so a null pointer has to stop
    // here.
    if (subController == nullptr) {
        SYS_PANIC("pSubController != 0:%lx, %lx", 0, 0);
    }
}

// Builds a new verifier for each request, so a changed restriction or receiver property counts
// from the next request on. The restriction applies only if the request kind honours it and a
// configurator reports it; without hardware the verifier gets a null memory device controller.
RequestVerificationC ProcessorC::verification(bool honoursRestriction) const
{
    const SubControllerContainerC& container = m_subController->getContainer();
    BSS::HAL::HardwareControllerC* hardware = container.getHardwareController();
    QCF::CorvoConfiguratorC* configurator = container.getConfigurator();
    const bool restricted = honoursRestriction && configurator != nullptr && configurator->isRemoteControlRestricted();
    return RequestVerificationC(hardware != nullptr ? hardware->getMemDeviceController() : nullptr,
                                readReceiverProperties(configurator), restricted);
}

// Record is deduced from the request and from both member pointers, so a check or carry-out method
// for another record type does not compile. The template is defined in this source file, so the
// calls that instantiate it belong here too.
template <class Record>
void ProcessorC::checkAndCarryOut(const Record& request, RequestE which, CheckT<Record> check,
                                  CarryOutT<Record> carryOut)
{
    const RequestKindT& kind = catalogueEntry(which);
    // The verifier is a temporary that lives until the end of this statement; only the result code
    // is kept.
    const unsigned char refusal = (verification(kind.honoursRestriction).*check)(request);
    // A refusal returns before the carry-out method is reached, so a refused request changes
    // nothing and gets exactly one acknowledgement.
    if (refusal != RESULT_DONE) {
        acknowledge(request.binary, kind, refusal);
        return;
    }
    // The result is an int so that NO_ACKNOWLEDGEMENT can stand beside the one-byte result codes.
    // It has to be compared before the cast, because after narrowing it could look like an
    // ordinary code.
    const int result = (this->*carryOut)(request, kind);
    if (result != NO_ACKNOWLEDGEMENT) {
        acknowledge(request.binary, kind, static_cast<unsigned char>(result));
    }
}

// A binary acknowledgement names the request by the catalogue's id and sub-id, a text one by its
// code. Any non-zero flag counts as binary.
void ProcessorC::acknowledge(unsigned char binary, const RequestKindT& kind, unsigned char result)
{
    if (binary != 0) {
        m_qx2Encoder.writeAcknowledge(kind.id, kind.subId, result);
    } else {
        acknowledgeText(kind.code, result);
    }
}

// Takes a bare code instead of a catalogue entry, so that requests without a known kind can be
// answered too.
void ProcessorC::acknowledgeText(const char* code, unsigned char result)
{
    m_textEncoder.sendAck(code, result);
}

void ProcessorC::procF9(const unsigned char* data, unsigned short length)
{
    QCF::CorvoConfiguratorC* configurator = m_subController->getContainer().getConfigurator();
    // Outside a terminal session, or without a configurator, the message is dropped without an
    // answer.
    if (m_subController->isTerminalSession() && configurator != nullptr) {
        configurator->procGUIMsg(data, length);
    }
}

void ProcessorC::procCC(const CIO::QX2::MsgCCHdrT& header, const unsigned char* data, unsigned short length)
{
    CDV::DeviceDataControllerC* deviceData = m_subController->getContainer().getDeviceDataController();
    // Without a device data controller there is nowhere to put the message, and it is dropped
    // without an answer.
    if (deviceData == nullptr) {
        return;
    }
    const unsigned port = m_subController->getPortIndex();
    // Ports below 5 are their own origin: port 3 gives 3. From port 5 on the number restarts at 1
    // and bit 8 marks the group, so port 5 gives 0x101 and port 7 gives 0x103.
    const auto origin = static_cast<unsigned short>(port < FIRST_EXTRA_PORT ? port : ((port - 4) | 0x100));
    deviceData->getApplMessageController()->newApplMessage(header, data, length, origin);
}

// Requests that are only checked: the check's result is the answer.
void ProcessorC::procClass136(const Class136RequestT& request)
{
    // Passing false means that restricted remote control plays no part in this check.
    acknowledge(request.binary, catalogueEntry(RequestE::Class136), verification(false).procClass136(request));
}

void ProcessorC::procRCM(const RcmRequestT& request)
{
    acknowledge(request.binary, catalogueEntry(RequestE::RCM), verification(false).procRCM(request));
}

void ProcessorC::procMessageRequest(const MsgRequestT& request)
{
    // The port index tells the container where the request came from. Nothing is acknowledged
    // here, since the container does that and the client would otherwise get two answers; the next
    // two handlers work the same way.
    m_subController->getContainer().procMessageRequest(m_subController->getPortIndex(), request);
}

void ProcessorC::procNmeaOutputRequest(const NmeaRequestT& request)
{
    m_subController->getContainer().procNmeaOutputRequest(m_subController->getPortIndex(), request);
}

void ProcessorC::procUSR(const UsrRequestT& request)
{
    m_subController->getContainer().procUserDefinedRequest(m_subController->getPortIndex(), request);
}

void ProcessorC::procMSG(const MsgLogRequestT& request)
{
    unsigned char result = RESULT_DONE;
    // Only a keep value of 0 deletes the log; any other value leaves it alone and reports success.
    // A missing logger counts as done, as there is nothing to delete, while a failed deletion is
    // answered as refused.
    if (request.keep == 0) {
        if (CDT::LOG::MessageLoggerC* log = CMN::CommonSystemAccessorC::getMessageLogger();
            log != nullptr && log->deleteMessages() != CPI::RC_OK) {
            result = RESULT_REFUSED;
        }
    }
    // Only the text form is acknowledged here; a binary request gets no acknowledgement from this
    // method, whatever the result.
    if (request.binary == 0) {
        acknowledgeText("MSG", result);
    }
}

void ProcessorC::procUnknownRequest(const char* code)
{
    // The code is echoed as received, since an unknown request has no catalogue entry to take it
    // from.
    acknowledgeText(code, RESULT_UNKNOWN);
}

void ProcessorC::procRejectedRequest(const char* code)
{
    acknowledgeText(code, RESULT_BAD_CHECKSUM);
}

// Each of these handlers ties a record type to its catalogue entry, check and carry-out method.
// The compiler compares the record types but not the RequestE value: a wrong one would still
// build, then acknowledge under another request's name and apply that request's restriction rule.
void ProcessorC::procINI(const IniRequestT& r) { checkAndCarryOut(r, RequestE::INI, &RequestVerificationC::procINI, &ProcessorC::carryOutINI); }
void ProcessorC::procCUT(const CutRequestT& r) { checkAndCarryOut(r, RequestE::CUT, &RequestVerificationC::procCUT, &ProcessorC::carryOutCUT); }
void ProcessorC::procAHT(const AhtRequestT& r) { checkAndCarryOut(r, RequestE::AHT, &RequestVerificationC::procAHT, &ProcessorC::carryOutAHT); }
void ProcessorC::procANT(const AntRequestT& r) { checkAndCarryOut(r, RequestE::ANT, &RequestVerificationC::procANT, &ProcessorC::carryOutANT); }
void ProcessorC::procPRT(const PrtRequestT& r) { checkAndCarryOut(r, RequestE::PRT, &RequestVerificationC::procPRT, &ProcessorC::carryOutPRT); }
void ProcessorC::procPWR(const PwrRequestT& r) { checkAndCarryOut(r, RequestE::PWR, &RequestVerificationC::procPWR, &ProcessorC::carryOutPWR); }
void ProcessorC::procLOG(const LogRequestT& r) { checkAndCarryOut(r, RequestE::LOG, &RequestVerificationC::procLOG, &ProcessorC::carryOutLOG); }
void ProcessorC::procPOB(const PobRequestT& r) { checkAndCarryOut(r, RequestE::POB, &RequestVerificationC::procPOB, &ProcessorC::carryOutPOB); }
void ProcessorC::procPOE(const PoeRequestT& r) { checkAndCarryOut(r, RequestE::POE, &RequestVerificationC::procPOE, &ProcessorC::carryOutPOE); }
void ProcessorC::procDEL(const DelRequestT& r) { checkAndCarryOut(r, RequestE::DEL, &RequestVerificationC::procDEL, &ProcessorC::carryOutDEL); }
void ProcessorC::procFMT(const FmtRequestT& r) { checkAndCarryOut(r, RequestE::FMT, &RequestVerificationC::procFMT, &ProcessorC::carryOutFMT); }
void ProcessorC::procTRF(const TrfRequestT& r) { checkAndCarryOut(r, RequestE::TRF, &RequestVerificationC::procTRF, &ProcessorC::carryOutTRF); }
void ProcessorC::procULF(const UlfRequestT& r, const unsigned char* data)
{
    // Carry-out methods take only the record and its kind, so the block's data travels in this
    // member and must be set first. The pointer is borrowed from the caller and is not cleared
    // afterwards, so it may be used only during this call.
    m_blockData = data;
    checkAndCarryOut(r, RequestE::ULF, &RequestVerificationC::procULF, &ProcessorC::carryOutULF);
}
void ProcessorC::procRTK(const RtkRequestT& r) { checkAndCarryOut(r, RequestE::RTK, &RequestVerificationC::procRTK, &ProcessorC::carryOutRTK); }
void ProcessorC::procSTP(const StpRequestT& r) { checkAndCarryOut(r, RequestE::STP, &RequestVerificationC::procSTP, &ProcessorC::carryOutSTP); }
void ProcessorC::procJOB(const JobRequestT& r, const unsigned char* data)
{
    // Shares the member with uploads; setting it here replaces the pointer an earlier upload left
    // behind.
    m_blockData = data;
    checkAndCarryOut(r, RequestE::JOB, &RequestVerificationC::procJOB, &ProcessorC::carryOutJOB);
}
void ProcessorC::procPUR(const PurRequestT& r) { checkAndCarryOut(r, RequestE::PUR, &RequestVerificationC::procPUR, &ProcessorC::carryOutPUR); }
void ProcessorC::procCNF(const CnfRequestT& r) { checkAndCarryOut(r, RequestE::CNF, &RequestVerificationC::procCNF, &ProcessorC::carryOutCNF); }
void ProcessorC::procDSO(const DsoRequestT& r) { checkAndCarryOut(r, RequestE::DSO, &RequestVerificationC::procDSO, &ProcessorC::carryOutDSO); }
void ProcessorC::procOPC(const OpcRequestT& r) { checkAndCarryOut(r, RequestE::OPC, &RequestVerificationC::procOPC, &ProcessorC::carryOutOPC); }
void ProcessorC::procRBF(const RbfRequestT& r) { checkAndCarryOut(r, RequestE::RBF, &RequestVerificationC::procRBF, &ProcessorC::carryOutRBF); }
void ProcessorC::procRBC(const RbcRequestT& r) { checkAndCarryOut(r, RequestE::RBC, &RequestVerificationC::procRBC, &ProcessorC::carryOutRBC); }
void ProcessorC::procCTL(const CtlRequestT& r) { checkAndCarryOut(r, RequestE::CTL, &RequestVerificationC::procCTL, &ProcessorC::carryOutCTL); }
void ProcessorC::procCFG(const CfgRequestT& r) { checkAndCarryOut(r, RequestE::CFG, &RequestVerificationC::procCFG, &ProcessorC::carryOutCFG); }
void ProcessorC::procPOQ(const PoqRequestT& r) { checkAndCarryOut(r, RequestE::POQ, &RequestVerificationC::procPOQ, &ProcessorC::carryOutPOQ); }
void ProcessorC::procDPM(const DpmRequestT& r) { checkAndCarryOut(r, RequestE::DPM, &RequestVerificationC::procDPM, &ProcessorC::carryOutDPM); }
void ProcessorC::procDCF(const DcfRequestT& r) { checkAndCarryOut(r, RequestE::DCF, &RequestVerificationC::procDCF, &ProcessorC::carryOutDCF); }
void ProcessorC::procDCT(const DctRequestT& r) { checkAndCarryOut(r, RequestE::DCT, &RequestVerificationC::procDCT, &ProcessorC::carryOutDCT); }
void ProcessorC::procGDB(const GdbRequestT& r) { checkAndCarryOut(r, RequestE::GDB, &RequestVerificationC::procGDB, &ProcessorC::carryOutGDB); }
void ProcessorC::procSCC(const SccRequestT& r) { checkAndCarryOut(r, RequestE::SCC, &RequestVerificationC::procSCC, &ProcessorC::carryOutSCC); }
void ProcessorC::procPPR(const PprRequestT& r) { checkAndCarryOut(r, RequestE::PPR, &RequestVerificationC::procPPR, &ProcessorC::carryOutPPR); }
void ProcessorC::procCMD(const CmdRequestT& r) { checkAndCarryOut(r, RequestE::CMD, &RequestVerificationC::procCMD, &ProcessorC::carryOutCMD); }
// A further request kind needs a handler like these, a catalogue entry, a check in
// RequestVerificationC and a carry-out method with the CarryOutT signature.
void ProcessorC::procLOD(const LodRequestT& r) { checkAndCarryOut(r, RequestE::LOD, &RequestVerificationC::procLOD, &ProcessorC::carryOutLOD); }

} // namespace OWI
