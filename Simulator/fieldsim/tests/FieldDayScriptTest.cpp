// scripts/field-day on a data folder of the test's own, headless: the
// caster listens on the loopback address only and serves the base's RTCM 3
// to a client that logs in; the firmware plays the replay log the feed
// grows; ending the simulator ends the script, the caster and the feed; a
// second run on the same folder works the same and keeps the sets of the
// first. Without the recordings the script says so in one line and ends
// with 1.
#include "HostFixture.h"

#include "TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* MOUNT_POINT = "FIELDDAY";

// The local addresses (host order) of the TCP sockets listening on `port`.
std::vector<uint32_t> listenersOn(uint16_t port)
{
    std::vector<uint32_t> addresses;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const std::size_t colon = local.rfind(':');
            if (state != "0A" || colon == std::string::npos ||
                std::stoul(local.substr(colon + 1), nullptr, 16) != port) {
                continue;
            }
            // IPv4 in the kernel's byte order; an IPv6 listener counts as
            // "every interface" unless it is ::1.
            const std::string address = local.substr(0, colon);
            if (address.size() == 8) {
                addresses.push_back(ntohl(static_cast<uint32_t>(std::stoul(address, nullptr, 16))));
            } else {
                addresses.push_back(address == "00000000000000000000000001000000" ? INADDR_LOOPBACK : INADDR_ANY);
            }
        }
    }
    return addresses;
}

struct ProcessT {
    std::string name;
    pid_t parent = 0;
};

// The program name and parent of a running process; nothing once it is gone.
std::optional<ProcessT> processOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    ProcessT process{text.substr(open + 1, close - open - 1)};
    rest >> state >> process.parent;
    return process;
}

// The program names of the children of `pid`, by process id.
std::map<pid_t, std::string> childrenOf(pid_t pid)
{
    std::map<pid_t, std::string> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t child = static_cast<pid_t>(std::stol(name));
        if (const std::optional<ProcessT> process = processOf(child); process && process->parent == pid) {
            children[child] = process->name;
        }
    }
    return children;
}

std::string base64(const std::string& text)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(text[i]) << 16;
        n |= i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) << 8 : 0;
        n |= i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < text.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < text.size() ? digits[n & 63] : '=';
    }
    return out;
}

// What the caster sends an NTRIP 1.0 client of the mount point that logs in
// with `login` ("user:password"), read until an RTCM 3 message of the base
// (1004 or 1006) has come; the test fails when none comes within the bound.
std::string casterAnswer(uint16_t port, const std::string& login)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = std::string("GET /") + MOUNT_POINT + " HTTP/1.0\r\nUser-Agent: NTRIP test\r\n" +
                                    "Authorization: Basic " + base64(login) + "\r\n\r\n";
        (void)::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        timeval wait{1, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const auto holdsBaseMessage = [&answer] {
            for (std::size_t at = answer.find('\xD3'); at != std::string::npos && at + 5 < answer.size();
                 at = answer.find('\xD3', at + 1)) {
                const unsigned type = static_cast<unsigned char>(answer[at + 3]) << 4 |
                                      static_cast<unsigned char>(answer[at + 4]) >> 4;
                if (type == 1004 || type == 1006) {
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(TestSupport::eventually([&] {
            char buffer[4096];
            const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
            if (n > 0) {
                answer.append(buffer, static_cast<std::size_t>(n));
            }
            return holdsBaseMessage();
        })) << "no message of the base came";
    }
    ::close(s);
    return answer;
}

class FieldDayScript : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        const char* binaryDir = std::getenv("FS_BINARY_DIR");
        ASSERT_NE(binaryDir, nullptr) << "FS_BINARY_DIR names the build folder";
        m_build = binaryDir;
        m_folder = path("day");
        m_runtime = path("runtime");
        std::filesystem::create_directory(m_runtime);
        std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
    }

    bool recordingsThere() const
    {
        return TestSupport::dataPresent("gnss/30400920.05o") && TestSupport::dataPresent("gnss/30400920.05n") &&
               TestSupport::dataPresent("gnss/07590920.05o");
    }

    std::unique_ptr<TestSupport::ChildProcess> startScript(uint16_t port, const std::vector<std::string>& environment,
                                                           const std::filesystem::path& output) const
    {
        std::vector<std::string> changes = environment;
        changes.push_back("QT_QPA_PLATFORM=offscreen");
        changes.push_back("XDG_RUNTIME_DIR=" + m_runtime);
        return std::make_unique<TestSupport::ChildProcess>(
            TestSupport::sourcePath("scripts/field-day"),
            std::vector<std::string>{"--folder", m_folder, "--build", m_build, "--port", std::to_string(port),
                                     "--epoch-ms", "1000", "AUTOSTART"},
            TestSupport::environmentWith(changes), output);
    }

    // One field day on the folder: the caster's checks while it runs, then
    // the simulator ended as its user ends it and everything gone with it.
    void runDay(const std::filesystem::path& output)
    {
        const uint16_t port = TestSupport::freeLoopbackPort();
        auto script = startScript(port, {"FIELDSIM_DATA=" + TestSupport::dataDir().string()}, output);
        ASSERT_TRUE(TestSupport::eventually([&] { return !listenersOn(port).empty(); },
                                            std::chrono::milliseconds(RUN_BOUND_MS)))
            << TestSupport::readText(output);
        for (uint32_t address : listenersOn(port)) {
            EXPECT_EQ(address, INADDR_LOOPBACK) << "the caster listens beyond the loopback address";
        }

        std::string login;
        std::getline(std::ifstream(m_folder + "/caster-login"), login);
        const std::string answer = casterAnswer(port, login);
        EXPECT_EQ(answer.rfind("ICY 200 OK", 0), 0u) << answer.substr(0, 80);

        // The feed appends to the log once the firmware has opened it.
        const std::filesystem::path log = m_folder + "/card/dbg/fieldday.qx2";
        const auto start = std::filesystem::file_size(log);
        EXPECT_TRUE(TestSupport::eventually([&] { return std::filesystem::file_size(log) > start; },
                                            std::chrono::milliseconds(RUN_BOUND_MS)))
            << "the firmware never opened the replay log\n" << TestSupport::readText(output);

        const std::map<pid_t, std::string> children = childrenOf(script->pid());
        // A failed step below leaves no caster or feed running for the
        // next test: the script's end takes them, or this does.
        struct EndAtLastT {
            const std::map<pid_t, std::string>& pids;
            ~EndAtLastT()
            {
                for (const auto& [pid, name] : pids) {
                    // Only the very process: an ended one's id may be another's by now.
                    if (const std::optional<ProcessT> process = processOf(pid); process && process->name == name) {
                        (void)::kill(pid, SIGKILL);
                    }
                }
            }
        } endAtLast{children};
        std::vector<std::string> names;
        for (const auto& [pid, name] : children) {
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        ASSERT_EQ(names, (std::vector<std::string>{"fielddayfeed", "fieldsim", "str2str"}));
        for (const auto& [pid, name] : children) {
            if (name == "fieldsim") {
                ASSERT_EQ(::kill(pid, SIGTERM), 0);
            }
        }
        const std::optional<int> status = script->wait(RUN_BOUND_MS);
        ASSERT_TRUE(status) << "the script did not end with the simulator";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << "\n" << TestSupport::readText(output);
        for (const auto& [pid, name] : children) {
            const std::optional<ProcessT> process = processOf(pid);
            EXPECT_FALSE(process && process->name == name) << name << " (" << pid << ") is left behind";
        }
        EXPECT_TRUE(listenersOn(port).empty());
    }

    std::string m_build, m_folder, m_runtime;
};

TEST_F(FieldDayScript, WithoutTheRecordingsSaysSoInOneLineAndEndsWithOne)
{
    const std::string empty = path("no-data");
    std::filesystem::create_directory(empty);
    auto script = startScript(TestSupport::freeLoopbackPort(), {"FIELDSIM_DATA=" + empty}, path("output.txt"));
    const std::optional<int> status = script->wait(RUN_BOUND_MS);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    const std::string text = TestSupport::readText(path("output.txt"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("the recordings are not there"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(m_folder)) << "nothing is made without the recordings";
}

TEST_F(FieldDayScript, TheCasterStaysOnLoopbackAndEndsWithTheSimulatorOnAFolderRunTwice)
{
    if (!recordingsThere()) {
        GTEST_SKIP() << "the recordings of the real baseline are not there: " << TestSupport::dataDir();
    }
    if (std::system("command -v str2str > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "str2str (Debian package rtklib) is not installed";
    }
    {
        SCOPED_TRACE("first run, on a clean folder");
        ASSERT_NO_FATAL_FAILURE(runDay(path("first.txt")));
    }
    const auto sets = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder + "/root/nvram0/Config")) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".ffg" || extension == ".afg") {
                names.push_back(entry.path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> afterFirst = sets();
    EXPECT_EQ(afterFirst, (std::vector<std::string>{"00000000.afg", "00000000.ffg"}));
    {
        SCOPED_TRACE("second run, on the same folder");
        ASSERT_NO_FATAL_FAILURE(runDay(path("second.txt")));
    }
    EXPECT_EQ(sets(), afterFirst) << "the second run made sets of its own";
}

} // namespace
