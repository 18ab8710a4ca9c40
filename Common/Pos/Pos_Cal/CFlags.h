#pragma once
// Request flags through which one engine part asks another for a reset or a
// follow-up in a later epoch. The position task and the ambiguity task both
// write and read them, so each flag is an atomic byte.
#include <atomic>

class CCalGeneral;

class CFlags {
public:
    virtual CCalGeneral* GetOwner() { return nullptr; }
    virtual ~CFlags() = default;

    void setFlag1() { m_flags[0] = true; }
    void clearFlag1() { m_flags[0] = false; }
    void setFlag2() { m_flags[1] = true; }
    void clearFlag2() { m_flags[1] = false; }
    bool isFlag2() const { return m_flags[1]; }
    void setFlag3() { m_flags[2] = true; }
    void clearFlag3() { m_flags[2] = false; }
    bool isFlag3() const { return m_flags[2]; }
    void setFlag4() { m_flags[3] = true; }
    void clearFlag4() { m_flags[3] = false; }
    bool isFlag4() const { return m_flags[3]; }
    void setAmbResetAndPosReset()
    {
        m_flags[0] = true;
        m_flags[3] = true;
    }
    void setFlag5() { m_flags[4] = true; }
    void clearFlag5() { m_flags[4] = false; }
    bool isFlag5() const { return m_flags[4]; }
    void setFlag6() { m_flags[5] = true; }
    void clearFlag6() { m_flags[5] = false; }
    bool isFlag6() const { return m_flags[5]; }
    // No operation sets flag 7.
    bool isFlag7() const { return m_flags[6]; }
    void setFlag8() { m_flags[7] = true; }
    void clearFlag8() { m_flags[7] = false; }
    void clearAll()
    {
        for (std::atomic<bool>& flag : m_flags) {
            flag = false;
        }
    }

    // Read by the flag's users that the table above names.
    bool isAmbReset() const { return m_flags[0]; }
    bool isFlag8() const { return m_flags[7]; }

private:
    std::atomic<bool> m_flags[8] = {};
};
