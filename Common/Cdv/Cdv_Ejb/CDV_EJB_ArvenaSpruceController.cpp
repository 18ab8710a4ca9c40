/*
 * Runs a request-and-answer dialogue with a total station, in which each request names the rule
 * that accepts its answer. Requests pass through one command function into the base class
 * exchange, which calls back into the judge here while the answer is being collected. Judging a
 * job list line also stores the parsed job and the end-of-list mark in members, and the listing
 * loop reads them after each query. The job has to be set before opening, because the opening
 * dialogue puts its name and number into requests and looks for the name in the answers.
 */
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"

#include "Cpi/CPI_ResultCodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace CDV::EJB {

namespace {

// The timeouts below count for one attempt: a silent station holds a 1000 ms step for about 4 *
// (10 + 1000) = 4040 ms.
constexpr int ARVENA_SPRUCE_CONTROLLER_ATTEMPTS = 4;
constexpr unsigned short STEP_TIMEOUT_MS = 1000;
constexpr unsigned short TRANSFER_TIMEOUT_MS = 10000;
constexpr unsigned short QUERY_TIMEOUT_MS = 1500;
constexpr char END_OF_LIST = 0x1A;
// Not a C string: it has no terminator, so it is sent with its sizeof and not through commandText.
constexpr unsigned char END_OF_TRANSFER[] = {0x1A, 0x0D, 0x0A};
constexpr std::size_t TEXT_SIZE = 64;

} // namespace

ArvenaSpruceControllerC::ArvenaSpruceControllerC(CDV::COM::InBetweenPortC* port, unsigned short portNumber,
                                                 unsigned short deviceType)
    : AnsweringInstrumentC(port, portNumber, deviceType, REPLY_SIZE)
{
}

long ArvenaSpruceControllerC::judge(unsigned short rule, const char* reply, unsigned short fill)
{
    switch (rule) {
    case RULE_DONE:
        // Acceptance is tested before refusal, so an answer holding both "?" and "@E" counts as
        // done.
        if (std::strchr(reply, '?') != nullptr || std::strstr(reply, "@W") != nullptr) {
            return CPI::RC_OK;
        }
        return std::strstr(reply, "@E") != nullptr ? CPI::RC_NOTOK : CPI::RC_TIME_OUT;
    case RULE_JOB_NAME:
        // strstr finds an empty name in every answer. The check for empty keeps a station without
        // a selected job from accepting whatever comes in.
        return !m_selected.name.empty() && std::strstr(reply, m_selected.name.c_str()) != nullptr ? CPI::RC_OK
                                                                                                  : CPI::RC_TIME_OUT;
    case RULE_JOB_LINE: return judgeJobLine(reply, fill);
    case RULE_KVF: return std::strstr(reply, "KVF") != nullptr ? CPI::RC_OK : CPI::RC_TIME_OUT;
    default: return CPI::RC_IVPARAM;
    }
}

// Parses what has arrived so far. RC_TIME_OUT asks for more bytes, and m_listed and m_endOfList
// change only together with RC_OK.
long ArvenaSpruceControllerC::judgeJobLine(const char* reply, unsigned short fill)
{
    if (fill == 0 || reply[0] == '?' || reply[0] == '@') {
        return CPI::RC_TIME_OUT; // not a list line yet
    }
    if (reply[0] == END_OF_LIST) {
        m_listed = JobNameNumberPairT{};
        m_endOfList = true;
        return CPI::RC_OK;
    }
    // "<name>,<one or two digits>" and the line's end.
    const char* comma = std::strchr(reply, ',');
    if (comma == nullptr) {
        return CPI::RC_TIME_OUT;
    }
    const char* digits = comma + 1;
    std::size_t count = 0;
    // With "ROAD7,3" received, count is 1 and the terminator follows, so a second digit may still
    // come. Once "\r" has arrived behind the 3, the line is accepted as name ROAD7, number 3.
    while (count < 2 && std::isdigit(static_cast<unsigned char>(digits[count]))) {
        ++count;
    }
    if (digits[count] == '\0') {
        return CPI::RC_TIME_OUT; // the number may go on
    }
    const std::size_t nameLength = static_cast<std::size_t>(comma - reply);
    // A name of 17 or more characters becomes empty instead of being cut, and the job keeps its
    // number and its place in the list.
    m_listed.name = nameLength > JOB_NAME_LENGTH ? std::string() : std::string(reply, nameLength);
    // Only the counted digits are copied, so the number is at most 99 and fits the unsigned short.
    m_listed.number = static_cast<unsigned short>(std::strtoul(std::string(digits, count).c_str(), nullptr, 10));
    m_endOfList = false;
    return CPI::RC_OK;
}

long ArvenaSpruceControllerC::command(const unsigned char* text, unsigned short length, unsigned short rule,
                                      unsigned short timeout)
{
    // The lambda needs this because judging reads m_selected and writes m_listed and m_endOfList.
    return exchange(
        text, length, ARVENA_SPRUCE_CONTROLLER_ATTEMPTS, timeout,
        [this, rule](const unsigned char* reply, unsigned short fill) {
            return judge(rule, reinterpret_cast<const char*>(reply), fill);
        },
        CPI::RC_IVRESULT, true);
}

long ArvenaSpruceControllerC::query(const unsigned char* text, unsigned short length)
{
    return command(text, length, RULE_JOB_LINE, QUERY_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::commandText(const char* text, unsigned short rule, unsigned short timeout)
{
    return command(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(std::strlen(text)), rule,
                   timeout);
}

long ArvenaSpruceControllerC::checkRexaopen()
{
    return commandText("C\r\n", RULE_DONE, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::remCompSettingRexa()
{
    return CPI::RC_OK;
}

long ArvenaSpruceControllerC::deactCompRexa()
{
    return commandText("SET/173/0\r\n", RULE_DONE, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::activateKVFConv()
{
    return commandText("FORM/SET/0\r\n", RULE_KVF, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::activateCompensator()
{
    char text[TEXT_SIZE];
    // The name is at most 16 characters after setRexaJob, so the longest text is 8 + 16 + 1 + 5 +
    // 2 = 32 characters and fits TEXT_SIZE.
    std::snprintf(text, sizeof text, "JOB/SET/%s/%u\r\n", m_selected.name.c_str(), m_selected.number);
    return commandText(text, RULE_JOB_NAME, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::sendFixPointTransferCommand()
{
    char text[TEXT_SIZE];
    std::snprintf(text, sizeof text, "JOB/SND/COORD/%u\r\n", m_selected.number);
    // The request carries only the number, yet the answer must contain the selected job's name.
    // This step gets the long transfer timeout.
    return commandText(text, RULE_JOB_NAME, TRANSFER_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::endFixPointTransfer()
{
    return command(END_OF_TRANSFER, sizeof END_OF_TRANSFER, RULE_DONE, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::open()
{
    using StepT = long (ArvenaSpruceControllerC::*)();
    // The order matters: the job is selected before the transfer to it starts. remCompSettingRexa
    // sends nothing, so six steps put five requests on the line.
    static constexpr StepT STEPS[] = {
        &ArvenaSpruceControllerC::checkRexaopen,       &ArvenaSpruceControllerC::remCompSettingRexa,
        &ArvenaSpruceControllerC::deactCompRexa,       &ArvenaSpruceControllerC::activateKVFConv,
        &ArvenaSpruceControllerC::activateCompensator, &ArvenaSpruceControllerC::sendFixPointTransferCommand,
    };
    for (StepT step : STEPS) {
        const long result = (this->*step)();
        if (result != CPI::RC_OK) {
            return result;
        }
    }
    return CPI::RC_OK;
}

long ArvenaSpruceControllerC::write(const char* text)
{
    if (text == nullptr) {
        return CPI::RC_IVPARAM;
    }
    return commandText(text, RULE_DONE, STEP_TIMEOUT_MS);
}

long ArvenaSpruceControllerC::close()
{
    return endFixPointTransfer();
}

long ArvenaSpruceControllerC::setRexaJob(JobNameNumberPairT job)
{
    m_selected = std::move(job);
    if (m_selected.name.size() > JOB_NAME_LENGTH) {
        m_selected.name.resize(JOB_NAME_LENGTH);
    }
    return CPI::RC_OK;
}

long ArvenaSpruceControllerC::getRexaJob(std::vector<JobNameNumberPairT>& jobs)
{
    // Cleared first, so old entries never mix with new ones. A query failing midway leaves the
    // jobs read until then in the list.
    jobs.clear();
    long result = checkRexaopen();
    if (result != CPI::RC_OK) {
        return result;
    }
    const char* next = "JOB/CONF/LIST\r\n";
    for (;;) {
        result = query(reinterpret_cast<const unsigned char*>(next), static_cast<unsigned short>(std::strlen(next)));
        // The end mark is tested before the append, so the empty job stored for it does not get
        // into the list.
        if (result != CPI::RC_OK || m_endOfList) {
            return result;
        }
        jobs.push_back(m_listed);
        // A full list ends with RC_OK without asking whether the station has more jobs.
        if (jobs.size() >= MAX_JOBS) {
            return CPI::RC_OK;
        }
        // After the first request, each "?" asks for the next line.
        next = "?\r\n";
    }
}

} // namespace CDV::EJB
