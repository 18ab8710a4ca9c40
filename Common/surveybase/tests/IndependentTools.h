#pragma once
// The independent programs the status screens' tests hold the screens
// against, run as child processes: gpsd's gpsdecode (Debian gpsd-clients)
// decoding RTCM 3 bytes to JSON lines, and RTKLIB's rnx2rtkp.
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace GblTest {

// Whether `program` is on the PATH.
inline bool onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((std::filesystem::path(dir) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Runs `args` with stdin from `input` (empty: /dev/null) and answers its
// standard output; false when it could not run or did not end with 0.
inline bool runTool(std::vector<std::string> args, const std::filesystem::path& input, std::string& output)
{
    TestSupport::TempDir dir("gbl-tool");
    const std::filesystem::path out = dir / "stdout";
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(in, 0);
        ::dup2(to, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return false;
    }
    std::ifstream file(out);
    std::ostringstream text;
    text << file.rdbuf();
    output = text.str();
    return true;
}

// gpsdecode's JSON lines of the RTCM 3 bytes, in order; empty when it did
// not run.
inline std::vector<std::string> gpsdecodeJson(const std::vector<unsigned char>& bytes)
{
    TestSupport::TempDir dir("gbl-rtcm3");
    const std::filesystem::path input = dir / "stream.rtcm3";
    {
        std::ofstream file(input, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string output;
    std::vector<std::string> lines;
    if (!runTool({"gpsdecode", "-j"}, input, output)) {
        return lines;
    }
    std::istringstream text(output);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The number behind "key": in a JSON line; NaN when there is none.
inline double jsonNumber(const std::string& line, const std::string& key)
{
    const std::string field = "\"" + key + "\":";
    const std::size_t at = line.find(field);
    return at != std::string::npos ? std::strtod(line.c_str() + at + field.size(), nullptr) : std::nan("");
}

// How often `text` stands in the line.
inline int occurrences(const std::string& line, const std::string& text)
{
    int count = 0;
    for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

} // namespace GblTest
