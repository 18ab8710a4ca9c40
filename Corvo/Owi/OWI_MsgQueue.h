#pragma once
// The output queue of a port: the periodic messages as a binary heap keyed
// by (next output week, next output millisecond, message id), smallest on
// top. Touched only under the message table's lock.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <vector>

namespace OWI {

class MsgBaseC;

class MsgQueueC {
public:
    MsgQueueC();
    virtual ~MsgQueueC() = default;

    // Null is ignored; a key equal to one queued goes below it.
    void insert(MsgBaseC* message);
    // The top message, null when empty.
    MsgBaseC* pop();
    // Nothing when the message is not queued.
    void remove(MsgBaseC* message);
    // False when empty.
    bool getTopTime(BSS::TIM::GpsC& time) const;
    bool isEmpty() const { return m_heap.empty(); }
    bool contains(const MsgBaseC* message) const;

private:
    static bool before(const MsgBaseC* a, const MsgBaseC* b);
    void siftUp(size_t index);
    void siftDown(size_t index);

    std::vector<MsgBaseC*> m_heap;
};

} // namespace OWI
