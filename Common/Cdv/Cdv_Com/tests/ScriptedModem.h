#pragma once
// A device at the far end of a pseudo-terminal that answers the commands it
// reads by a script: a command ends with a carriage return, or is one of
// the escape texts "///" and "+++" on its own. Unknown commands get no answer. While the
// script says so the device is in data mode and collects what arrives.
//
// A phone waits for the answer to every command it sends. With its answer
// waits on the manual clock (ManualAnswerWaits.h), the wait for a command
// the device leaves unanswered runs out at once (letTheAnswerWaitRunOut),
// as on a silent line, except for a command whose answer the test sends
// itself (answeredByTheTest).
#include "Bss/Bss_Tsk/tests/ManualAnswerWaits.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace CDV::COM::TEST {

class ScriptedModemC {
public:
    // Echoes each command (with its carriage return) before the reply.
    explicit ScriptedModemC(TestSupport::PtyPair& line, bool echo = false) : m_line(line), m_echo(echo) {}
    ScriptedModemC(const ScriptedModemC&) = delete;
    ScriptedModemC& operator=(const ScriptedModemC&) = delete;

    // The replies to one command, used in turn; the last one stays. An
    // empty reply answers nothing.
    void answer(const std::string& command, std::vector<std::string> replies)
    {
        std::lock_guard lock(m_mutex);
        m_script[command] = std::deque<std::string>(replies.begin(), replies.end());
    }
    void silence(const std::string& command)
    {
        std::lock_guard lock(m_mutex);
        m_script.erase(command);
    }
    // The test answers `command` itself (send) and moves the manual clock
    // of the wait for it as it needs.
    void answeredByTheTest(const std::string& command)
    {
        std::lock_guard lock(m_mutex);
        m_script.erase(command);
        m_answeredByTheTest.push_back(command);
    }
    // After `command` is answered "OK" or "CONNECT", bytes are data
    // (collected) until an escape.
    void dataModeAfter(const std::string& command) { answerThenData(command); }
    void send(const std::string& bytes) { m_line.write(bytes); }

    std::vector<std::string> commands()
    {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    int count(const std::string& command)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_commands.begin(), m_commands.end(), command));
    }
    // Waits until `command` was received `times` times in all.
    bool waitForCommand(const std::string& command, int times = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] {
            return std::count(m_commands.begin(), m_commands.end(), command) >= times;
        });
    }
    bool waitForData(const std::string& data)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND,
                                  [&] { return m_data.find(data) != std::string::npos; });
    }

private:
    void answerThenData(const std::string& command)
    {
        std::lock_guard lock(m_mutex);
        m_dataAfter = command;
    }
    void take(std::span<const std::uint8_t> bytes)
    {
        m_pending.append(bytes.begin(), bytes.end());
        takeCommands(m_pending);
    }
    void takeCommands(std::string& pending)
    {
        for (;;) {
            std::string command;
            if (pending.rfind("///", 0) == 0 || pending.rfind("+++", 0) == 0) {
                command = pending.substr(0, 3);
            } else if (m_inData) {
                std::lock_guard lock(m_mutex);
                m_data += pending;
                pending.clear();
                m_changed.notify_all();
                return;
            } else {
                const std::size_t end = pending.find('\r');
                if (end == std::string::npos) {
                    return;
                }
                command = pending.substr(0, end + 1);
            }
            pending.erase(0, command.size());
            reply(command);
        }
    }
    void reply(const std::string& command)
    {
        std::string answer;
        bool waitRunsOut = false;
        {
            std::lock_guard lock(m_mutex);
            m_commands.push_back(command);
            m_changed.notify_all();
            if (command == "///" || command == "+++") {
                m_inData = false;
            }
            auto it = m_script.find(command);
            if (it != m_script.end()) {
                answer = it->second.front();
                if (it->second.size() > 1) {
                    it->second.pop_front();
                }
            }
            waitRunsOut = answer.empty() && std::find(m_answeredByTheTest.begin(), m_answeredByTheTest.end(),
                                                      command) == m_answeredByTheTest.end();
            if (command == m_dataAfter &&
                (answer.find("OK") != std::string::npos || answer.find("CONNECT") != std::string::npos)) {
                m_inData = true;
            }
        }
        if (waitRunsOut) {
            BSS::TSK::TEST::letTheAnswerWaitRunOut();
            return;
        }
        if (answer.empty()) {
            return;
        }
        try {
            m_line.write((m_echo ? command : std::string()) + answer);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the scripted modem could not answer: " << error.what();
        }
    }

    TestSupport::PtyPair& m_line;
    const bool m_echo;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::deque<std::string>> m_script;
    std::vector<std::string> m_answeredByTheTest;
    std::vector<std::string> m_commands;
    std::string m_dataAfter;
    std::atomic<bool> m_inData{false};
    std::string m_data;
    std::string m_pending; // of the loop's thread only
    TestSupport::PtyPeerLoop m_loop{m_line, [this](std::span<const std::uint8_t> bytes) { take(bytes); },
                                    std::chrono::milliseconds(10)};
};

} // namespace CDV::COM::TEST
