#pragma once
// Test helpers for the request side: QX2 request frames built from body
// bytes written by hand, and a consumer that keeps every request it gets.
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Owi/OWI_HiConsumer.h"

#include <any>
#include <cstring>
#include <string>
#include <vector>

namespace OWI::TEST {

using BytesT = std::vector<unsigned char>;

using CIO::QX2::TEST::BodyC;

// Sets the length field of a frame to `length` and corrects its checksum:
// the frame then ends `frame.size() - 2 - length` bytes early.
inline BytesT shortened(BytesT frame, unsigned length)
{
    frame.resize(length + 2);
    frame[2] = static_cast<unsigned char>(length);
    frame[3] = static_cast<unsigned char>(length >> 8);
    const uint16_t sum = CIO::QX2::calcQX2Checksum(static_cast<unsigned short>(length - 2), frame.data() + 2);
    frame[length] = static_cast<unsigned char>(sum);
    frame[length + 1] = static_cast<unsigned char>(sum >> 8);
    return frame;
}

// Keeps the name of every request operation called and a copy of the last
// record (and the data of an upload).
class RecorderC : public HiConsumerC {
public:
    template <class Record>
    const Record& last() const
    {
        return std::any_cast<const Record&>(m_last);
    }

    std::vector<std::string> calls;
    BytesT data;

#define OWI_TEST_RECORD(op, Record)                                                                                    \
    void op(const Record& r) override { keep(#op, r); }
    OWI_TEST_RECORD(procMessageRequest, MsgRequestT)
    OWI_TEST_RECORD(procINI, IniRequestT)
    OWI_TEST_RECORD(procCUT, CutRequestT)
    OWI_TEST_RECORD(procClass136, Class136RequestT)
    OWI_TEST_RECORD(procNmeaOutputRequest, NmeaRequestT)
    OWI_TEST_RECORD(procAHT, AhtRequestT)
    OWI_TEST_RECORD(procANT, AntRequestT)
    OWI_TEST_RECORD(procPRT, PrtRequestT)
    OWI_TEST_RECORD(procPWR, PwrRequestT)
    OWI_TEST_RECORD(procLOG, LogRequestT)
    OWI_TEST_RECORD(procPOB, PobRequestT)
    OWI_TEST_RECORD(procPOE, PoeRequestT)
    OWI_TEST_RECORD(procDEL, DelRequestT)
    OWI_TEST_RECORD(procFMT, FmtRequestT)
    OWI_TEST_RECORD(procTRF, TrfRequestT)
    OWI_TEST_RECORD(procRTK, RtkRequestT)
    OWI_TEST_RECORD(procSTP, StpRequestT)
    OWI_TEST_RECORD(procUSR, UsrRequestT)
    OWI_TEST_RECORD(procPUR, PurRequestT)
    OWI_TEST_RECORD(procCNF, CnfRequestT)
    OWI_TEST_RECORD(procDSO, DsoRequestT)
    OWI_TEST_RECORD(procOPC, OpcRequestT)
    OWI_TEST_RECORD(procRCM, RcmRequestT)
    OWI_TEST_RECORD(procRBF, RbfRequestT)
    OWI_TEST_RECORD(procRBC, RbcRequestT)
    OWI_TEST_RECORD(procCTL, CtlRequestT)
    OWI_TEST_RECORD(procCFG, CfgRequestT)
    OWI_TEST_RECORD(procPOQ, PoqRequestT)
    OWI_TEST_RECORD(procDPM, DpmRequestT)
    OWI_TEST_RECORD(procDCF, DcfRequestT)
    OWI_TEST_RECORD(procDCT, DctRequestT)
    OWI_TEST_RECORD(procGDB, GdbRequestT)
    OWI_TEST_RECORD(procPPR, PprRequestT)
    OWI_TEST_RECORD(procSCC, SccRequestT)
    OWI_TEST_RECORD(procCMD, CmdRequestT)
    OWI_TEST_RECORD(procLOD, LodRequestT)
    OWI_TEST_RECORD(procMSG, MsgLogRequestT)
#undef OWI_TEST_RECORD

    void procULF(const UlfRequestT& r, const unsigned char* d) override
    {
        keep("procULF", r);
        data.assign(d, d + r.dataLength);
    }
    void procJOB(const JobRequestT& r, const unsigned char* d) override
    {
        keep("procJOB", r);
        data.assign(d, d + r.dataLength);
    }
    void procUnknownRequest(const char* code) override { calls.push_back(std::string("procUnknownRequest ") + code); }
    void procRejectedRequest(const char* code) override { calls.push_back(std::string("procRejectedRequest ") + code); }

private:
    template <class Record>
    void keep(const char* name, const Record& r)
    {
        calls.emplace_back(name);
        m_last = r;
    }

    std::any m_last;
};

} // namespace OWI::TEST
