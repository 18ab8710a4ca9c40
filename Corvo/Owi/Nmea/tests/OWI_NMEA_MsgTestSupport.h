#pragma once
// What the NMEA sentence tests share: a port writer that keeps the bytes
// written, and the independent reader (pynmea2, through the small script
// beside the tests) that parses sentences with their checksums.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "TestSupport.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace OWI::NMEA::TEST {

class CaptureWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_text.append(reinterpret_cast<const char*>(data), length);
        return length;
    }
    void discardWr() override {}

    std::string take()
    {
        std::lock_guard lock(m_mutex);
        std::string text;
        text.swap(m_text);
        return text;
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// One sentence as the independent reader saw it: status "ok" (parsed by
// pynmea2's own class), "raw" (a sentence pynmea2 has no class for, its
// checksum checked and its fields split as f1, f2, ...) or "error".
struct ParsedT {
    std::string status;
    std::string type;
    std::map<std::string, std::string> fields;

    double number(const std::string& key) const { return std::stod(fields.at(key)); }
    const std::string& at(const std::string& key) const { return fields.at(key); }
};

inline std::vector<ParsedT> parseIndependently(const std::string& sentences)
{
    TestSupport::TempDir dir("nmea_check");
    const std::string path = (dir / "sentences.txt").string();
    TestSupport::writeBytes(path, std::span(reinterpret_cast<const std::uint8_t*>(sentences.data()), sentences.size()));
    const std::string command = "/usr/bin/python3 " + TestSupport::sourcePath("Corvo/Owi/Nmea/tests/nmea_check.py").string() + " " + path;
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<ParsedT> parsed;
    if (pipe == nullptr) {
        return parsed;
    }
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        parsed.push_back({"error", "python3 with pynmea2 (python3-nmea2) is needed", {}});
        return parsed;
    }
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream items(line);
        ParsedT entry;
        std::getline(items, entry.status, '\t');
        std::getline(items, entry.type, '\t');
        for (std::string item; std::getline(items, item, '\t');) {
            const size_t equals = item.find('=');
            entry.fields[item.substr(0, equals)] = equals == std::string::npos ? "" : item.substr(equals + 1);
        }
        parsed.push_back(std::move(entry));
    }
    return parsed;
}

} // namespace OWI::NMEA::TEST
