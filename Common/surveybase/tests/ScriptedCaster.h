#pragma once
// A scripted NTRIP caster on loopback, a real peer on its own thread: as a
// caster does, it answers a request for one of its streams with "ICY 200 OK"
// and keeps that connection open, and any other request with its source
// table, closing the connection. The requests it read are kept in order.
#include "Bss/Bss_Net/tests/NetTestPeers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace GBL::TEST {

class ScriptedCasterT {
public:
    // `streams`: the STR lines of the table, each without its line end.
    explicit ScriptedCasterT(const std::vector<std::string>& streams)
        : m_listener(BSS::NET::TEST::PeerSocketT::listenOn(0)), m_port(m_listener.localPort())
    {
        std::string body;
        for (const std::string& line : streams) {
            body += line + "\r\n";
            const std::size_t start = line.find(';') + 1;
            m_served.push_back("GET /" + line.substr(start, line.find(';', start) - start) + " ");
        }
        m_table = "SOURCETABLE 200 OK\r\nServer: scripted\r\nContent-Type: text/plain\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body + "ENDSOURCETABLE\r\n";
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedCasterT()
    {
        m_stop = true;
        (void)BSS::NET::TEST::PeerSocketT::connectTo(m_port); // wakes the accept
        m_thread.join();
    }
    ScriptedCasterT(const ScriptedCasterT&) = delete;
    ScriptedCasterT& operator=(const ScriptedCasterT&) = delete;

    uint16_t port() const { return m_port; }
    std::vector<std::string> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void run()
    {
        std::vector<BSS::NET::TEST::PeerSocketT> kept;
        while (!m_stop) {
            BSS::NET::TEST::PeerSocketT client = m_listener.accept();
            if (m_stop || !client.isOpen()) {
                continue;
            }
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const std::string more = client.receive(1);
                if (more.empty()) {
                    break;
                }
                request += more;
            }
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            const bool served = std::any_of(m_served.begin(), m_served.end(),
                                            [&](const std::string& get) { return request.rfind(get, 0) == 0; });
            if (served) {
                (void)client.send("ICY 200 OK\r\n\r\n");
                kept.push_back(std::move(client));
            } else {
                (void)client.send(m_table);
            }
        }
    }

    BSS::NET::TEST::PeerSocketT m_listener;
    uint16_t m_port;
    std::string m_table;
    std::vector<std::string> m_served; // the request line's start of each stream
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace GBL::TEST
