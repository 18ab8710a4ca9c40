#pragma once
// A device at the far end of a pseudo-terminal that answers exact byte
// sequences by a script and keeps everything it received, in order, as the
// transcript of the dialogue. Bytes that begin no scripted request are
// passed over (they stay in the transcript).
#include "Bss/Bss_Tsk/tests/ManualAnswerWaits.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace CDV::COM::TEST {

// The bytes as a string, for scripts and transcripts of binary dialogues.
inline std::string bytes(std::initializer_list<unsigned char> list)
{
    return std::string(list.begin(), list.end());
}

// Printable form of a binary dialogue: text as it stands, other bytes as
// <hh>.
inline std::string shown(const std::string& data)
{
    std::string out;
    for (unsigned char c : data) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            out += hex;
        }
    }
    return out;
}

// Radios and recorders wait 100 to 200 ms for each answer, less than a
// loaded machine may take to carry the scripted answer across the line: one
// that is answered is set to wait this long, so that only the exchanges meant
// to go unanswered are sent again; a silent one keeps its own wait.
constexpr long ANSWERED_WITHIN_MS = 3000;

class ScriptedPeerC {
public:
    explicit ScriptedPeerC(TestSupport::PtyPair& line) : m_line(line) {}
    ScriptedPeerC(const ScriptedPeerC&) = delete;
    ScriptedPeerC& operator=(const ScriptedPeerC&) = delete;

    // The replies to one request, used in turn; the last one stays. An
    // empty reply answers nothing: the device stays silent while the code
    // waits for its answer, and with the answer waits on the manual clock
    // that wait runs out (letTheAnswerWaitRunOut).
    void answer(const std::string& request, std::vector<std::string> replies)
    {
        std::lock_guard lock(m_mutex);
        m_script[request] = std::deque<std::string>(replies.begin(), replies.end());
    }
    void send(const std::string& data) { m_line.write(data); }

    std::string transcript()
    {
        std::lock_guard lock(m_mutex);
        return m_transcript;
    }
    // The transcript once it holds at least `length` bytes (or after the
    // hang bound), so that bytes still on the line are not missed.
    std::string transcriptOf(std::size_t length)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_transcript.size() >= length; });
        return m_transcript;
    }
    // Waits until `request` was answered (or passed over) `times` times.
    bool waitForRequest(const std::string& request, int times = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] {
            return std::count(m_requests.begin(), m_requests.end(), request) >= times;
        });
    }

private:
    void take(std::span<const std::uint8_t> bytes)
    {
        m_pending.append(bytes.begin(), bytes.end());
        {
            std::lock_guard lock(m_mutex);
            m_transcript.append(bytes.begin(), bytes.end());
            m_changed.notify_all();
        }
        takeRequests(m_pending);
    }
    void takeRequests(std::string& pending)
    {
        while (!pending.empty()) {
            std::string answer;
            {
                std::lock_guard lock(m_mutex);
                auto found = std::find_if(m_script.begin(), m_script.end(),
                                          [&](const auto& entry) { return pending.rfind(entry.first, 0) == 0; });
                if (found == m_script.end()) {
                    const bool beginsOne = std::any_of(m_script.begin(), m_script.end(), [&](const auto& entry) {
                        return entry.first.rfind(pending, 0) == 0;
                    });
                    if (beginsOne) {
                        return; // the rest of a request is on its way
                    }
                    pending.erase(0, 1);
                    continue;
                }
                answer = found->second.front();
                if (found->second.size() > 1) {
                    found->second.pop_front();
                }
                pending.erase(0, found->first.size());
                m_requests.push_back(found->first);
                m_changed.notify_all();
            }
            if (answer.empty()) {
                BSS::TSK::TEST::letTheAnswerWaitRunOut();
                continue;
            }
            try {
                m_line.write(answer);
            } catch (const std::exception& error) {
                ADD_FAILURE() << "the scripted peer could not answer: " << error.what();
            }
        }
    }

    TestSupport::PtyPair& m_line;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::deque<std::string>> m_script;
    std::vector<std::string> m_requests;
    std::string m_transcript;
    std::string m_pending; // of the loop's thread only
    // A short nap while the port has the line closed: the devices played
    // here answer within 100 ms of a request, and the first may come as soon
    // as the port opens the line.
    TestSupport::PtyPeerLoop m_loop{m_line, [this](std::span<const std::uint8_t> bytes) { take(bytes); },
                                    std::chrono::milliseconds(1)};
};

} // namespace CDV::COM::TEST
