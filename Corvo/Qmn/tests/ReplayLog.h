#pragma once
// A recorded log that the running firmware replays in place of its
// measurement engine, grown by the test while the firmware reads it: the
// debug file names it before the firmware starts, and the test appends
// broadcast ephemerides and the rover's epochs (measurement messages, each
// after a time stamp that sets the firmware clock) as a real engine would
// have sent them.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cdv/Cdv_Mec/tests/EngineMessages.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cmn/CMN_DBG_DbgConfigurator.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "TestSupport.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QMN::TEST {

using BytesT = std::vector<unsigned char>;

// Counts what a firmware subject announces.
class SubjectCounterC : public BSS::TSK::ObserverC {
public:
    explicit SubjectCounterC(BSS::TSK::SubjectC* subject) { attach(subject); }
    ~SubjectCounterC() override { detach(); }
    void update(unsigned short, unsigned long) override
    {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_changed.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_count >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_count = 0;
};

inline void append(BytesT& to, const BytesT& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The log's time stamp: the replay sets the firmware clock to it.
inline BytesT timeStamp(const BSS::TIM::GpsC& time)
{
    return CIO::QX2::TEST::BodyC()
        .u8(2)
        .u32(static_cast<uint32_t>(time.getMilliseconds()))
        .u16(time.getWeek())
        .frame(0xB1);
}

class ReplayLogC {
public:
    // Names an empty log in the debug file; made before the firmware starts.
    ReplayLogC()
    {
        const std::string debug = CMN::DBG::DbgConfiguratorC::getDebugDirectory();
        std::filesystem::create_directories(debug);
        m_path = debug + "rover.qx2";
        TestSupport::writeBytes(m_path, BytesT{});
        const std::string line = "QX2REP rover.qx2 0x02\n";
        TestSupport::writeBytes(CMN::DBG::DbgConfiguratorC::getFilePath(), BytesT(line.begin(), line.end()));
    }

    // True once the running firmware replays the log.
    static bool replaying()
    {
        return TestSupport::eventually([] {
            auto* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
            return configurator != nullptr && configurator->getCorvoInterfController()->getReplayDispatcher() != nullptr;
        });
    }

    // A write that fails throws with the path and the reason, which fails
    // the test: the firmware would otherwise wait for epochs that never come.
    void append(const BytesT& bytes) const { TestSupport::appendBytes(m_path, bytes); }

    // Per satellite the broadcast ephemeris nearest the first epoch, stamped
    // with its time; true once the engine has fitted the orbits of that
    // epoch's satellites, so that the first epoch gets a position too.
    bool startOrbits(const POS_OBSERVATION& first, const std::vector<POS_SAT_EPHEMERIS>& nav) const
    {
        std::map<uint8_t, POS_SAT_EPHEMERIS> ephemerides;
        const double start = first.time.getMilliseconds() * 0.001;
        for (const POS_SAT_EPHEMERIS& e : nav) {
            auto it = ephemerides.find(e.prn);
            if (it == ephemerides.end() || std::abs(e.toe - start) < std::abs(it->second.toe - start)) {
                ephemerides[e.prn] = e;
            }
        }
        BytesT bytes = timeStamp(first.time);
        for (const auto& [prn, e] : ephemerides) {
            TEST::append(bytes, CDV::MEC::TEST::ephemerisFrame(e));
        }
        append(bytes);
        return TestSupport::eventually([&] {
            POS::ORB::OrbitManagerC* orbits = POS::ORB::OrbitManagerC::getInstance();
            const POS::ORB::OrbitDataT* data = orbits->getOrbits();
            bool fitted = true;
            for (const POS_OBS_CHANNEL& c : first.chan) {
                fitted = fitted && (c.uiPrn == 0 || ephemerides.count(c.uiPrn) == 0 || data->asCurrent[c.uiPrn] >= 0);
            }
            orbits->releaseOrbits();
            return fitted;
        });
    }

    // One rover epoch as the log holds it: its time stamp, then the
    // engine's measurement message.
    BytesT epoch(const POS_OBSERVATION& epoch)
    {
        BytesT bytes = timeStamp(epoch.time);
        TEST::append(bytes, CDV::MEC::TEST::measurementFrame(epoch, m_ambiguities));
        return bytes;
    }

private:
    std::string m_path;
    // The whole cycles taken off each signal, kept across the epochs.
    std::map<CDV::MEC::TEST::AmbiguityKeyT, double> m_ambiguities;
};

} // namespace QMN::TEST
