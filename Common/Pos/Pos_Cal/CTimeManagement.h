/*
 * Plain storage for a handful of time stamps, where most setters write a value together with the
 * flag or week that qualifies it. Nothing here computes or checks a time, so a reader has to look
 * at the flag before using the value. The untouched mark 255 is nonzero, so a test for "set" must
 * compare with 1.
 */
#pragma once
// Epoch times of the engine, written and read through the general
// calculation object. Unset slots: time -1.0, week -1, flag 0; 255 in a
// flag means never touched since construction.
#include <cstdint>

class CCalGeneral;

class CTimeManagement {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CTimeManagement() = default;

    void setEpoch(double week, double time)
    {
        m_dEpochWeek = week;
        m_dEpochTime = time;
        m_bEpochValid = 1;
    }
    double getEpochTime() const { return m_dEpochTime; }
    void resetEpoch();
    // Leaves the last update time and the first-restart pair alone.
    void clearRestart()
    {
        m_sRestartWeek = -1;
        m_dRestartTime = -1.0;
    }
    // Gives these two fields the values resetEpoch gives them, unlike the -1 of clearRestart.
    void zeroRestart()
    {
        m_dRestartTime = 0.0;
        m_sRestartWeek = 0;
    }
    void markRestart(uint16_t week, double time);
    void setLastUpdateTime(double time) { m_dLastUpdateTime = time; }
    void setPositionTime(double time)
    {
        m_dPositionTime = time;
        m_bPositionTimeSet = 1;
    }
    void clearPositionTime()
    {
        m_dPositionTime = -1.0;
        m_bPositionTimeSet = 0;
    }
    void setTaskTime(double time)
    {
        m_dTaskTime = time;
        m_bTaskTimeSet = 1;
    }
    void clearTaskTime()
    {
        m_dTaskTime = -1.0;
        m_bTaskTimeSet = 0;
    }
    void setSearchTime(double time)
    {
        m_dSearchTime = time;
        m_bSearchTimeSet = 1;
    }

    double m_dEpochTime = 0.0;
    double m_dEpochWeek = 0.0;
    uint8_t m_bEpochValid = 255;
    int16_t m_sRestartWeek = 0;
    double m_dRestartTime = 0.0;
    double m_dLastUpdateTime = 0.0;
    int16_t m_sFirstRestartWeek = -1;
    double m_dFirstRestartTime = -1.0;
    double m_dPositionTime = 0.0;
    uint8_t m_bPositionTimeSet = 255;
    double m_dTaskTime = 0.0;
    uint8_t m_bTaskTimeSet = 255;
    double m_dSearchTime = 0.0;
    uint8_t m_bSearchTimeSet = 255;
};
