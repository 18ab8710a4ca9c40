/*
 * Sets up what a phone test needs around the serial line, makes the phone on request and takes
 * everything down again in a fixed order. SetUp starts a command task, puts the station collection
 * on top of it and stores one station there, but makes no phone. A test scripts its handset, calls
 * makePhone and then start, and follows the phone through its state, the recorded event codes or
 * the trace file. The phone's events may arrive on another thread, so the recorder guards its list
 * with a mutex.
 */
#pragma once
// A phone on a pseudo-terminal with a scripted handset at the far end, the
// station "Base" to dial in the configuration's station list, the phone's
// trace channel written to a temporary file, and a recorder of the events
// that the phone reports.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace CDV::COM::TEST {

// The phone's steps are 3 s apart; a dialogue takes a few of them.
constexpr int PHONE_BOUND_MS = 60000;

// The event codes a phone reports, in order.
class PhoneEventsC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long code) override
    {
        // The cast back to long lets a negative code, carried as unsigned long, be compared as the
        // negative number it was.
        std::lock_guard lock(m_mutex);
        m_codes.push_back(static_cast<long>(code));
    }
    // Returns a copy made under the lock, so a test can go through it while further events arrive.
    std::vector<long> codes()
    {
        std::lock_guard lock(m_mutex);
        return m_codes;
    }
    bool waitForCount(std::size_t count)
    {
        // The lock is taken inside codes() at each look and must not be held here, since the mutex
        // is not recursive. The count runs from the last clear(), and more events than asked for
        // also satisfy it.
        return TestSupport::eventually([&] {
            return codes().size() >= count;
        }, std::chrono::milliseconds(PHONE_BOUND_MS));
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_codes.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<long> m_codes;
};

// The configurator the phone asks for the station to dial.
class StationConfiguratorT : public CCF::CommonConfiguratorC {
public:
    CCF::ITF::CommonInterfControllerC* getCommonInterfaceController() override { return interfaces; }
    // Not owned: the fixture sets it and keeps the controller in m_interfaces.
    CCF::ITF::CommonInterfControllerC* interfaces = nullptr;
};

class PhoneFixture : public SerialLineFixture {
public:
    static constexpr char STATION_NUMBER[] = "0791234567";
    static constexpr char OK[] = "\r\nOK\r\n";

protected:
    void SetUp() override
    {
        // The base comes first: it ensures the task manager before a task starts here, and makes
        // the port and serial objects that makePhone hands to the phone.
        SerialLineFixture::SetUp();
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interfaces = std::make_unique<CCF::ITF::TEST::FakeInterfControllerC>(m_task.get());
        m_configurator = std::make_unique<StationConfiguratorT>();
        m_configurator->interfaces = m_interfaces.get();
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
        // what TearDown dereferences is made before this line.
        ASSERT_TRUE(m_stations.setup((m_dir.slashed() + "stations.fil").c_str()));
        CCF::ITF::StationProxyCollectionC* stations = m_interfaces->getStationProxyCollection();
        // The collection is connected to its list before the station is generated and inserted,
        // and the list is loaded only after the insert.
        stations->connect(&m_stations);
        CCF::ITF::StationProxyPtrT station = stations->generateNew();
        CDT::FIL::StationT& record = station->getData()->getRecord();
        std::char_traits<char16_t>::copy(record.header.name, u"Base", 4);
        std::strcpy(record.data.text, STATION_NUMBER);
        record.data.kind = 1; // V.110
        ASSERT_EQ(CPI::RC_OK, stations->insert(station));
        stations->loadStationList(0, 0);
        BSS::DBG::DbgLogMgrC::addFile("phonetrc", m_trace.c_str());
    }
    void TearDown() override
    {
        // A test may end without having made a phone. One that exists goes first, while the port,
        // the serial line and the command task are still there.
        if (m_phone) {
            m_phone->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_phone->waitForStop(TestSupport::HANG_BOUND_MS));
            m_phone->cleanup(BSS::TSK::StopModeT{});
            m_phone.reset();
        }
        BSS::DBG::DbgLogMgrC::removeFile("phonetrc");
        m_interfaces->getStationProxyCollection()->disconnect(&m_stations);
        // The task ends before the interface controller that was given its pointer is destroyed,
        // and its own object is released last.
        m_task->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_configurator.reset();
        m_interfaces.reset();
        m_task.reset();
        SerialLineFixture::TearDown();
    }

    // The phone is kept as a PhoneBaseC, while the returned reference has the type asked for, so a
    // test can reach members of a derived phone. The reference is good until TearDown resets
    // m_phone. The phone is not started yet.
    template <class PhoneT = PhoneBaseC>
    PhoneT& makePhone()
    {
        auto phone = std::make_unique<PhoneT>(m_port.get(), PORT_NO);
        phone->configurePort(m_serial.get());
        phone->setStationName(u"Base");
        // Attached before the start, so that the first events are recorded too.
        phone->getStateEventSubject()->attach(&m_events);
        PhoneT& made = *phone;
        m_phone = std::move(phone);
        return made;
    }
    void start()
    {
        // Needs a phone from makePhone, as m_phone is null until then.
        m_phone->init(BSS::TSK::StartModeT{});
        m_phone->start(BSS::TSK::StartModeT{});
    }
    bool waitForState(CDDeviceBaseC::PhoneStatusT state)
    {
        // Looks at the state from time to time, so a state held only briefly can be missed; the
        // event codes keep such steps.
        return TestSupport::eventually([&] {
            return m_phone->getState() == state;
        }, std::chrono::milliseconds(PHONE_BOUND_MS));
    }

    // A GSM handset that answers the default initialisation, has its SIM
    // unlocked and is registered at home.
    static void answerAsReadyGsm(ScriptedModemC& peer, const std::string& init1 = "AT&FE0Q0V1X4S0=1\r")
    {
        // Commands must match byte for byte, carriage return included; "+++" has none because the
        // modem takes it as an escape. Each has a single reply, which stays for repeats. A test
        // may call answer() afterwards to replace one, and passes init1 when its phone sends
        // another initialisation string.
        for (const std::string& command : {std::string("AT\r"), init1, std::string("AT+CMEE=0\r"),
                                           std::string("AT&W0\r"), std::string("AT+CBST=71,0,1\r"),
                                           std::string("ATH\r"), std::string("+++")}) {
            peer.answer(command, {OK});
        }
        peer.answer("AT+CPIN?\r", {"\r\n+CPIN: READY\r\n\r\nOK\r\n"});
        peer.answer("AT+CREG?\r", {"\r\n+CREG: 0,1\r\n\r\nOK\r\n"});
    }

    std::string trace()
    {
        const std::vector<std::uint8_t> bytes = TestSupport::readBytes(m_trace);
        return std::string(bytes.begin(), bytes.end());
    }
    // The trace lines that start with `start`, in order.
    std::vector<std::string> traceLines(const std::string& start)
    {
        std::vector<std::string> lines;
        std::istringstream in(trace());
        for (std::string line; std::getline(in, line);) {
            // With position 0, rfind tests only the start of the line, so text found further on
            // does not count.
            if (line.rfind(start, 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    TestSupport::TempDir m_dir{"phone"};
    // Built from m_dir, so it must stay declared after it.
    const std::string m_trace = m_dir.slashed() + "phonetrc.log";
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<CCF::ITF::TEST::FakeInterfControllerC> m_interfaces;
    std::unique_ptr<StationConfiguratorT> m_configurator;
    CDT::FIL::StationListC m_stations;
    // Declared before m_phone, so that the observer outlives the phone it is attached to.
    PhoneEventsC m_events;
    std::unique_ptr<PhoneBaseC> m_phone;
};

} // namespace CDV::COM::TEST
