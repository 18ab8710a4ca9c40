/*
 * Picks a serial number out of the lines a sensor sends. Bytes pass from the port through the line
 * decoder to procLine, which tries the sensor's rule on each line until one matches and then
 * signals the waiting caller.
 */
#include "Owi/Qdv/QDV_SerialNoCatcher.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace QDV {

namespace {
constexpr unsigned char LINE_END = 10;
}

SerialNoCatcherC::SerialNoCatcherC(short startByte, AnswerRuleT takeAnswer)
    : m_takeAnswer(takeAnswer), m_lines(MAX_LINE, LINE_END, startByte)
{
    m_lines.attach(this);
}

SerialNoCatcherC::~SerialNoCatcherC()
{
    detach();
    m_lines.detach(this);
}

void SerialNoCatcherC::attachTo(BSS::BIO::ReaderC* port)
{
    // Leaving the earlier port first keeps the decoder on one port at a time.
    detach();
    m_port = port;
    if (m_port != nullptr) {
        m_port->attach(&m_lines);
    }
}

void SerialNoCatcherC::detach()
{
    if (m_port != nullptr) {
        m_port->detach(&m_lines);
        m_port = nullptr;
    }
}

void SerialNoCatcherC::procLine(const unsigned char* bytes, unsigned short length)
{
    // Later lines must not touch m_answer, since the woken caller reads it without a lock.
    if (m_answered) {
        return;
    }
    char line[MAX_LINE + 1];
    const unsigned short kept = std::min<unsigned short>(length, MAX_LINE);
    std::memcpy(line, bytes, kept);
    line[kept] = '\0';
    if (m_takeAnswer(line, m_answer)) {
        m_answered = true;
        signal();
    }
}

namespace MET {

namespace {
bool takeAnswer(const char* line, char (&answer)[SerialNoCatcherC::ANSWER_SIZE])
{
    // Skips to the first '=' and takes up to 48 characters, ending at white space: "*0100SN=K5607"
    // gives K5607. A line without '=' yields no field and is no answer.
    return std::sscanf(line, "%*[^=]=%48s", answer) == 1;
}
} // namespace

std::unique_ptr<SerialNoCatcherC> makeSerialNoCatcher()
{
    return std::make_unique<SerialNoCatcherC>('*', &takeAnswer);
}

} // namespace MET

namespace TLT {

namespace {
bool takeAnswer(const char* line, char (&answer)[SerialNoCatcherC::ANSWER_SIZE])
{
    const char* from = std::strstr(line, "SN-");
    if (from == nullptr) {
        return false;
    }
    // At most 48 bytes of the rest of the line, less the last of them.
    const std::size_t kept = std::min<std::size_t>(std::strlen(from), SerialNoCatcherC::ANSWER_SIZE - 1) - 1;
    // The match holds at least the three characters of the mark, so the subtraction above cannot
    // wrap.
    std::memcpy(answer, from, kept);
    answer[kept] = '\0';
    // The mark stays part of the number: "VER 2.1 SN-D2K4711 OK" gives SN-D2K4711.
    answer[std::strcspn(answer, " \r\n\t")] = '\0';
    return true;
}
} // namespace

std::unique_ptr<SerialNoCatcherC> makeSerialNoCatcher()
{
    return std::make_unique<SerialNoCatcherC>(-1, &takeAnswer);
}

} // namespace TLT

} // namespace QDV
