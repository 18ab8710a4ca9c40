#pragma once
// RTKLIB's str2str as an NTRIP caster on loopback, a real peer: it serves one
// mount point to clients that log in with one user and password, and takes
// the stream it serves on a TCP input port.
#include "Bss/Bss_Net/tests/NetTestPeers.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace RelTest {

class RealCasterT {
public:
    // False when str2str is not installed.
    static bool installed() { return std::system("command -v str2str > /dev/null 2>&1") == 0; }
    // A listening caster, or a failure of the test.
    static void awaitListening(uint16_t casterPort)
    {
        const bool listening = TestSupport::eventually(
            [&] { return BSS::NET::TEST::PeerSocketT::connectTo(casterPort).isOpen(); });
        ASSERT_TRUE(listening) << "str2str does not listen";
    }

    // `login` is "user:password".
    RealCasterT(uint16_t input, uint16_t caster, const std::string& login = "user:pw",
                const std::string& mountPoint = "MNT")
    {
        const std::string in = "tcpsvr://:" + std::to_string(input);
        const std::string out = "ntripc://" + login + "@:" + std::to_string(caster) + "/" + mountPoint;
        const char* argv[] = {"str2str", "-in", in.c_str(), "-out", out.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "str2str", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RealCasterT() { stop(); }
    void stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGINT);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
    }
    RealCasterT(const RealCasterT&) = delete;
    RealCasterT& operator=(const RealCasterT&) = delete;
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

} // namespace RelTest
