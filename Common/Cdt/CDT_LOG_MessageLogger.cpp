/*
 * Appends stamped lines to one text file, with a second file for the full one before it, and finds
 * a message by counting lines. connect comes first: it sets both paths and takes the counts from
 * the disk; with no path set, logMessage drops its text. m_lines counts the current file and
 * m_available bounds the index getMsg accepts. The files are opened afresh for each access, and
 * logging, reading and deleting do so under m_mutex.
 */
#include "Cdt/CDT_LOG_MessageLogger.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_MemDeviceController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace CDT::LOG {

MessageLoggerC::~MessageLoggerC() = default;

void MessageLoggerC::connect(BSS::HAL::HardwareControllerC* hardware)
{
    m_hardware = hardware;
    if (hardware == nullptr) {
        return;
    }
    char root[BSS::HAL::PathMapC::PATH_SIZE] = {};
    if (hardware->getMemDeviceController()->getDevicePath(BSS::HAL::MEM_RAMDISK, root) != CPI::RC_OK) {
        return;
    }
    const std::string directory = CDT::FIL::PathMapC::matchCase(root, "system/");
    m_currentPath = directory + "msglog.txt";
    m_previousPath = directory + "msglog1.txt";
    countMessages();
}

void MessageLoggerC::countMessages()
{
    m_lines = 0;
    m_available = 0;
    if (std::FILE* current = std::fopen(m_currentPath.c_str(), "r")) {
        char line[LINE_BUFFER];
        // The limit of 255 keeps the count within its unsigned char. A logged line has at most 20
        // + 233 + 1 = 254 characters, just what one fgets takes, so one read is one message.
        while (std::fgets(line, sizeof line, current) != nullptr && m_lines < 0xFF) {
            ++m_lines;
        }
        std::fclose(current);
    }
    m_available = m_lines;
    // Opening serves as the test for existence. With a previous file the count is 100, whatever
    // the current one holds.
    if (std::FILE* previous = std::fopen(m_previousPath.c_str(), "r")) {
        std::fclose(previous);
        m_available = LINES_PER_FILE;
    }
}

void MessageLoggerC::logMessage(const char* text)
{
    const BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    char message[MAX_TEXT_LENGTH + 1] = {};
    std::snprintf(message, sizeof message, "%s", text ? text : "");
    // A line break left in the text would split the message and shift the line numbers getMsg
    // works out.
    for (char& c : message) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    BSS::TSK::GuardC guard(m_mutex);
    if (m_currentPath.empty()) {
        return;
    }
    std::FILE* current = std::fopen(m_currentPath.c_str(), "a+");
    if (current == nullptr) {
        return;
    }
    // With a four-digit year the date takes 2+1+2+1+4+1+2+1+2+1+2+1 = 20 characters. That is
    // TEXT_OFFSET, where getMsg cuts the line, so format and constant must change together.
    std::fprintf(current, "%02u %02u %02u %02u %02u %02u %s\n", now.day, now.month, now.year, now.hour, now.minute,
                 now.second, message);
    ++m_lines;
    ++m_available;
    std::fflush(current);
    std::fclose(current);
    // Observers are told with the file closed, but with m_mutex still held and before the rotation
    // below.
    m_subject.notify(0, 0);
    // If the rename fails, m_lines stays at 100 or more, so the next message tries again.
    if (m_lines >= LINES_PER_FILE) {
        m_available = LINES_PER_FILE;
        if (BSS::HAL::PathMapC::renameFile(m_currentPath.c_str(), m_previousPath.c_str(), true) == CPI::RC_OK) {
            m_lines = 0;
        }
    }
}

long MessageLoggerC::getMsg(unsigned char index, BSS::TIM::YmdhmsC& time, char* text)
{
    if (index >= m_available || text == nullptr) {
        return CPI::RC_NOTOK;
    }
    BSS::TSK::GuardC guard(m_mutex);
    const bool inCurrent = index < m_lines;
    const unsigned lineNumber = inCurrent ? m_lines - index : m_lines - index + LINES_PER_FILE;
    std::FILE* file = std::fopen((inCurrent ? m_currentPath : m_previousPath).c_str(), "r");
    if (file == nullptr) {
        return CPI::RC_NOTOK;
    }
    char line[LINE_BUFFER];
    for (unsigned n = 1; n <= lineNumber; ++n) {
        if (std::fgets(line, sizeof line, file) == nullptr) {
            std::fclose(file); // the file ended first: the outputs stay
            return CPI::RC_OK;
        }
    }
    std::fclose(file);
    unsigned day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    // Unless all six numbers parse, time keeps the caller's value, while the text is still
    // delivered.
    if (std::sscanf(line, "%u %u %u %u %u %u", &day, &month, &year, &hour, &minute, &second) == 6) {
        time.day = static_cast<uint8_t>(day);
        time.month = static_cast<uint8_t>(month);
        time.year = static_cast<uint16_t>(year);
        time.hour = static_cast<uint8_t>(hour);
        time.minute = static_cast<uint8_t>(minute);
        time.second = static_cast<uint8_t>(second);
    }
    const size_t length = std::strlen(line);
    if (length > 0) {
        line[length - 1] = '\0'; // the newline
    }
    // length still counts the newline: an empty message gives 21, and the offset then lands on the
    // terminator just set.
    const char* message = length > TEXT_OFFSET ? line + TEXT_OFFSET : "";
    const size_t messageLength = strnlen(message, MAX_TEXT_LENGTH);
    std::memcpy(text, message, messageLength);
    text[messageLength] = '\0';
    return CPI::RC_OK;
}

long MessageLoggerC::deleteMessages()
{
    BSS::TSK::GuardC guard(m_mutex);
    // A file that does not exist counts as removed, so clearing an empty log succeeds.
    const auto removed = [](const std::string& path) {
        return ::access(path.c_str(), F_OK) != 0 || BSS::HAL::PathMapC::removeFile(path.c_str()) == CPI::RC_OK;
    };
    // The current file goes first: a previous file left behind still holds
    // the older messages, which the count then shows.
    const bool deleted = removed(m_currentPath) && removed(m_previousPath);
    countMessages();
    return deleted ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace CDT::LOG
