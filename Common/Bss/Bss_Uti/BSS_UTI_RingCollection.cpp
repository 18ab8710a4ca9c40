/*
 * Keeps the slot bookkeeping of a ring whose records are stored by its user. add() moves the head
 * on and, once the ring is full, reuses the oldest slot. Only the generation of the head's lap is
 * stored; getHnd derives the one of older slots from their place behind or past the head, and
 * get() checks a handle by rebuilding it.
 */
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace BSS::UTI {

namespace {
uint8_t checkedSize(uint8_t size)
{
    if (size >= 255) {
        SYS_panicRel("uiRingSize < 255", SYS_PANIC_TYPE, size, 0, "BSS_UTI_RingCollection", __LINE__);
        return 254;
    }
    return size;
}
} // namespace

RingCollectionMgrC::RingCollectionMgrC(uint8_t size) : m_size(checkedSize(size)) {}

uint8_t RingCollectionMgrC::add()
{
    if (m_size == 0) {
        return NONE;
    }
    m_head = (m_head == NONE || m_head + 1 >= m_size) ? 0 : static_cast<uint8_t>(m_head + 1);
    if (m_head == 0) {
        // The initial 255 makes the first lap 1. Generations run from 1 to 254, so no handle
        // equals NO_HANDLE.
        m_generation = (m_generation >= 254) ? 1 : static_cast<uint8_t>(m_generation + 1);
    }
    if (m_count < m_size) {
        ++m_count;
    }
    return m_head;
}

bool RingCollectionMgrC::isFilled(uint8_t slot) const
{
    if (m_count == 0 || slot >= m_size) {
        return false;
    }
    // Until the ring is full, slots are filled from 0 up to the head.
    return m_count == m_size || slot <= m_head;
}

uint8_t RingCollectionMgrC::getTail() const
{
    if (m_count == 0) {
        return NONE;
    }
    if (m_count < m_size) {
        return 0;
    }
    return static_cast<uint8_t>((m_head + 1) % m_size);
}

uint8_t RingCollectionMgrC::getNext(uint8_t slot) const
{
    if (!isFilled(slot) || slot == m_head) {
        return NONE;
    }
    const auto next = static_cast<uint8_t>((slot + 1) % m_size);
    return isFilled(next) ? next : NONE;
}

uint8_t RingCollectionMgrC::getPrevious(uint8_t slot) const
{
    if (!isFilled(slot) || slot == getTail()) {
        return NONE;
    }
    return slot == 0 ? static_cast<uint8_t>(m_size - 1) : static_cast<uint8_t>(slot - 1);
}

uint16_t RingCollectionMgrC::getHnd(uint8_t slot) const
{
    if (!isFilled(slot)) {
        return NO_HANDLE;
    }
    // Slots past the head belong to the lap before. After four adds to a ring of 3, head is 0 and
    // generation 2: slot 0 gives 0x0200, slot 1 gives 0x0101.
    const uint8_t generation = slot <= m_head ? m_generation : (m_generation == 1 ? 254 : m_generation - 1);
    return static_cast<uint16_t>(generation * 256 + slot);
}

bool RingCollectionMgrC::get(uint16_t handle, uint8_t& slot) const
{
    if (handle == NO_HANDLE) {
        return false;
    }
    const auto candidate = static_cast<uint8_t>(handle & 0xFF);
    if (getHnd(candidate) != handle) {
        return false;
    }
    slot = candidate;
    return true;
}

} // namespace BSS::UTI
