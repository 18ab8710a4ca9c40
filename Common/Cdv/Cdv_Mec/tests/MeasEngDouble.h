/*
 * Answers the overridden calls from plain members instead of engine traffic. A test sets the
 * public fields beforehand and reads them, with the counters, afterwards. Events take another
 * path: raiseEvent stores the body and then notifies the event subject, so an observer can fetch
 * the body by its handle during the notification. The mutex guards just the event map and the
 * handle counter; threads that share the public fields must order their accesses themselves.
 */
#pragma once
// Stands in for the measurement engine in tests: keeps the events, the
// tracking mode, the last initial position and the observation rate that
// its users hand it, and answers from them; it can refuse the rate.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>
#include <map>
#include <mutex>

namespace CDV::MEC::TEST {

class MeasEngDoubleC : public MeasEngControllerC {
public:
    long getAlmanacData(MeAlmanacT&, bool (&)[ALMANAC_FLAGS]) const override { return CPI::RC_NA; }
    [[nodiscard]] long sendAlmanacData(const MeAlmanacT&, const bool (&)[ALMANAC_FLAGS]) override { return CPI::RC_NA; }

    // Keeps the event under the next handle and announces it.
    unsigned short raiseEvent(const CIO::QX2::Msg08BodyT& body, unsigned short eventId = 8)
    {
        unsigned short handle;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            handle = m_nextHandle++;
            m_events[handle] = body;
        }
        // Notified after the lock is released: an observer that calls getEventData from its
        // notification takes the same non-recursive mutex and would otherwise deadlock.
        m_eventSubject.notify(eventId, handle);
        return handle;
    }
    BSS::TSK::SubjectC* getExternalEventSubject() override { return &m_eventSubject; }
    [[nodiscard]] bool getEventData(unsigned long handle, CIO::QX2::Msg08BodyT& body) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The map key has 16 bits, so the upper part of the handle is dropped: 0x10003 finds event
        // 3. An unknown handle leaves body untouched.
        auto it = m_events.find(static_cast<unsigned short>(handle));
        if (it == m_events.end()) {
            return false;
        }
        body = it->second;
        return true;
    }
    [[nodiscard]] bool getEventData(unsigned short handle, unsigned long input, CIO::QX2::Msg08BodyT& body) override
    {
        // The other overload takes the lock, so it must not be held here. The body is filled even
        // when the input differs; go by the return value.
        return getEventData(static_cast<unsigned long>(handle), body) && body.uiValue1 == input;
    }
    unsigned short getExtEventHandleLast(unsigned long input) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Walks down from the highest handle, which is the newest event until the counter wraps;
        // 0xFFFF means that the input has none.
        for (auto it = m_events.rbegin(); it != m_events.rend(); ++it) {
            if (it->second.uiValue1 == input) {
                return it->first;
            }
        }
        return 0xFFFF;
    }
    [[nodiscard]] long doEventInputReset(bool, bool) override
    {
        ++resets;
        return CPI::RC_OK;
    }
    [[nodiscard]] long setTimeDateInitPos(const MeQX2TimeDateInitPosT& init) override
    {
        initPos = init;
        ++initPosCount;
        return CPI::RC_OK;
    }
    long getTrackingMode(MeQX2TrackingModeT& mode) override
    {
        mode = trackingMode;
        return CPI::RC_OK;
    }
    [[nodiscard]] long setTrackingMode(const MeQX2TrackingModeT& mode) override
    {
        trackingMode = mode;
        ++trackingModeWrites;
        return CPI::RC_OK;
    }
    [[nodiscard]] long setRateMsg0D(unsigned long rate) override
    {
        // A refusal keeps the earlier obsRate, so a test can see that the new rate was not taken.
        if (refuseRate) {
            return CPI::RC_TIME_OUT;
        }
        obsRate = rate;
        return CPI::RC_OK;
    }
    BSS::TSK::SubjectC* getMessageSubject() override { return &m_messageSubject; }
    BSS::TSK::SubjectC* getWaasResetSubject() override { return &m_waasResetSubject; }
    [[nodiscard]] long getWaasQuality(BSS::TIM::GpsC, WAASQualityT*, unsigned char& count) override
    {
        count = 0;
        return CPI::RC_OK;
    }
    [[nodiscard]] long getMEVersionInfo(CIO::QX2::Msg13HdrT&, CIO::QX2::Msg13ComponentHdrT&,
                                        CIO::QX2::Msg13ComponentME2T& me2) override
    {
        if (!versionKnown) {
            return CPI::RC_NA;
        }
        // The length comes from the destination, so serial must be at least as long as auiRaw. The
        // two header arguments stay as the caller passed them.
        std::memcpy(me2.auiRaw, serial, sizeof me2.auiRaw);
        return CPI::RC_OK;
    }

    MeQX2TimeDateInitPosT initPos;
    int initPosCount = 0;
    MeQX2TrackingModeT trackingMode;
    int trackingModeWrites = 0;
    unsigned long obsRate = 0;
    bool refuseRate = false; // answers as an engine that does not reply
    int resets = 0;
    bool versionKnown = false;
    uint8_t serial[32] = {};

private:
    std::mutex m_mutex;
    std::map<unsigned short, CIO::QX2::Msg08BodyT> m_events;
    unsigned short m_nextHandle = 0;
    BSS::TSK::SubjectC m_eventSubject;
    BSS::TSK::SubjectC m_messageSubject;
    BSS::TSK::SubjectC m_waasResetSubject;
};

} // namespace CDV::MEC::TEST
