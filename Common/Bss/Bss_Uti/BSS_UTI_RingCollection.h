#pragma once
// A fixed-size ring of records addressed by handles (generation * 256 +
// slot) that stay valid until their slot is filled again.
#include <cstdint>

namespace BSS::UTI {

class RingCollectionMgrC {
public:
    static constexpr uint8_t NONE = 255;
    static constexpr uint16_t NO_HANDLE = 0xFFFF;

    // A size above 254 is reported with a panic and limited to 254.
    explicit RingCollectionMgrC(uint8_t size);

    // Advances the head and returns its slot (NONE for a ring of size 0).
    uint8_t add();
    uint16_t getHndHead() const { return getHnd(m_head); }
    uint8_t getTail() const;
    uint8_t getNext(uint8_t slot) const;
    uint8_t getPrevious(uint8_t slot) const;
    uint16_t getHnd(uint8_t slot) const;
    [[nodiscard]] bool get(uint16_t handle, uint8_t& slot) const;
    uint8_t getCount() const { return m_count; }

private:
    bool isFilled(uint8_t slot) const;

    uint8_t m_head = NONE;
    uint8_t m_size;
    uint8_t m_generation = 255;
    uint8_t m_count = 0;
};

template <class T, uint8_t N>
class RingCollectionC {
public:
    RingCollectionC() : m_mgr(N) {}

    uint16_t add(const T& element)
    {
        const uint8_t slot = m_mgr.add();
        m_elements[slot] = element;
        return m_mgr.getHnd(slot);
    }
    // False when the handle's slot has been filled again since.
    [[nodiscard]] bool get(uint16_t handle, T& element) const
    {
        uint8_t slot = 0;
        if (!m_mgr.get(handle, slot)) {
            return false;
        }
        element = m_elements[slot];
        return true;
    }
    const RingCollectionMgrC& getMgr() const { return m_mgr; }

private:
    static_assert(N > 0 && N < 255, "a ring holds 1 to 254 elements");
    RingCollectionMgrC m_mgr;
    T m_elements[N] = {};
};

} // namespace BSS::UTI
