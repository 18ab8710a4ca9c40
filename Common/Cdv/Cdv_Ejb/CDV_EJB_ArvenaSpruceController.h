#pragma once
// The maker's older total stations: the transfer opens with a dialogue that
// checks the instrument, switches its compensator off and its coordinate
// conversion on, selects the job that receives the points and starts the
// fixed-point transfer. The jobs stored on the instrument can be listed.
#include "Cdv/Cdv_Ejb/CDV_EJB_AnsweringInstrument.h"

#include <string>
#include <vector>

namespace CDV::EJB {

// A job on the total station.
struct JobNameNumberPairT {
    std::string name; // at most 16 characters
    unsigned short number = 0;
};

class ArvenaSpruceControllerC : public AnsweringInstrumentC {
public:
    static constexpr unsigned short REPLY_SIZE = 100;
    static constexpr std::size_t MAX_JOBS = 32;
    static constexpr std::size_t JOB_NAME_LENGTH = 16;
    // How an answer is accepted.
    enum : unsigned short {
        RULE_DONE = 0,     // "?" or "@W"; "@E" is a refusal
        RULE_JOB_NAME = 3, // the selected job's name
        RULE_JOB_LINE = 4, // a line of the job list
        RULE_KVF = 5,      // "KVF"
    };

    ArvenaSpruceControllerC(CDV::COM::InBetweenPortC* port, unsigned short portNumber, unsigned short deviceType);

    // The opening dialogue for the selected job; the first failing step
    // ends it with its error.
    long open() override;
    long write(const char* text) override;
    long close() override;

    // The instrument's jobs, at most 32.
    virtual long getRexaJob(std::vector<JobNameNumberPairT>& jobs);
    // The job the next open() selects (name cut to 16 characters): RC_OK.
    virtual long setRexaJob(JobNameNumberPairT job);

    // The single steps of the opening dialogue and of the end.
    long checkRexaopen();
    long clearRexa() { return checkRexaopen(); }
    long remCompSettingRexa();
    long deactCompRexa();
    long activateKVFConv();
    long activateCompensator();
    long sendFixPointTransferCommand();
    long endFixPointTransfer();

    // Up to four attempts with `timeout` ms each, the answer judged by
    // `rule`; after the fourth failure the pending output is dropped.
    long command(const unsigned char* text, unsigned short length, unsigned short rule, unsigned short timeout);
    // A job list line, within 1500 ms.
    long query(const unsigned char* text, unsigned short length);

private:
    long commandText(const char* text, unsigned short rule, unsigned short timeout);
    long judge(unsigned short rule, const char* reply, unsigned short fill);
    long judgeJobLine(const char* reply, unsigned short fill);

    JobNameNumberPairT m_selected;
    // The job of the last list line, and whether it was the list's end.
    JobNameNumberPairT m_listed;
    bool m_endOfList = false;
};

} // namespace CDV::EJB
