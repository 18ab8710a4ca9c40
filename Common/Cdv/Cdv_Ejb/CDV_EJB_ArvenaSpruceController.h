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
    [[nodiscard]] long open() override;
    [[nodiscard]] long write(const char* text) override;
    [[nodiscard]] long close() override;

    // The instrument's jobs, at most 32.
    [[nodiscard]] virtual long getRexaJob(std::vector<JobNameNumberPairT>& jobs);
    // The job the next open() selects (name cut to 16 characters): RC_OK.
    virtual long setRexaJob(JobNameNumberPairT job);

    // The single steps of the opening dialogue and of the end.
    [[nodiscard]] long checkRexaopen();
    [[nodiscard]] long clearRexa() { return checkRexaopen(); }
    [[nodiscard]] long remCompSettingRexa();
    [[nodiscard]] long deactCompRexa();
    [[nodiscard]] long activateKVFConv();
    [[nodiscard]] long activateCompensator();
    [[nodiscard]] long sendFixPointTransferCommand();
    [[nodiscard]] long endFixPointTransfer();

    // Up to four attempts with `timeout` ms each, the answer judged by
    // `rule`; after the fourth failure the pending output is dropped.
    [[nodiscard]] long command(const unsigned char* text, unsigned short length, unsigned short rule,
                               unsigned short timeout);
    // A job list line, within 1500 ms.
    [[nodiscard]] long query(const unsigned char* text, unsigned short length);

private:
    [[nodiscard]] long commandText(const char* text, unsigned short rule, unsigned short timeout);
    [[nodiscard]] long judge(unsigned short rule, const char* reply, unsigned short fill);
    [[nodiscard]] long judgeJobLine(const char* reply, unsigned short fill);

    JobNameNumberPairT m_selected;
    // The job of the last list line, and whether it was the list's end.
    JobNameNumberPairT m_listed;
    bool m_endOfList = false;
};

} // namespace CDV::EJB
