#pragma once
// The survey base's trace log as a test reads it: the log folder is made on
// the current CF card (without it the lines are dropped), and the lines
// written since are read back whole.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cio/Cio_Log/CIO_LOGGER_LogFile.h"
#include "utilkit/UTL_LogManagement.h"

#include "TestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace GblTest {

class TraceLogC {
public:
    TraceLogC()
    {
        char path[CIO::LOGGER::LOG_PATH_SIZE];
        if (CIO::LOGGER::makeLogPath(UTL::LogManagementC::FILE_NAME, path)) {
            m_path = path;
            std::filesystem::create_directories(m_path.parent_path());
        }
    }

    // The lines of the log, each without its source, line and level head.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> lines;
        if (m_path.empty() || !std::filesystem::exists(m_path)) {
            return lines;
        }
        const std::vector<std::uint8_t> bytes = TestSupport::readBytes(m_path);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string line; std::getline(in, line);) {
            const std::size_t head = line.find(": ");
            lines.push_back(head == std::string::npos ? line : line.substr(head + 2));
        }
        return lines;
    }
    bool has(const std::string& text) const
    {
        for (const std::string& line : texts()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }
    // Whether `part` appears anywhere in the log.
    bool mentions(const std::string& part) const
    {
        for (const std::string& line : texts()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    std::filesystem::path m_path;
};

} // namespace GblTest
