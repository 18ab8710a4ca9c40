/*
 * Keeps a port's periodic messages in a vector laid out as a binary heap, so that the next one due
 * is at the front. An insert appends and moves up; a pop puts the last element at the front and
 * moves it down. The keys are read live from the messages, so a message's output time must not
 * change while it is queued. The heap holds bare pointers and deletes no message.
 */
#include "Owi/OWI_MsgQueue.h"

#include "Owi/OWI_Message.h"

#include <algorithm>
#include <tuple>

namespace OWI {

namespace {

constexpr size_t INITIAL_CAPACITY = 10;

} // namespace

MsgQueueC::MsgQueueC()
{
    m_heap.reserve(INITIAL_CAPACITY);
}

bool MsgQueueC::before(const MsgBaseC* a, const MsgBaseC* b)
{
    return std::make_tuple(a->getNextOutputWeek(), a->getNextOutputMs(), a->getMsgId()) <
           std::make_tuple(b->getNextOutputWeek(), b->getNextOutputMs(), b->getMsgId());
}

void MsgQueueC::siftUp(size_t index)
{
    while (index > 0) {
        const size_t parent = (index - 1) / 2;
        if (!before(m_heap[index], m_heap[parent])) {
            return;
        }
        std::swap(m_heap[index], m_heap[parent]);
        index = parent;
    }
}

void MsgQueueC::siftDown(size_t index)
{
    for (;;) {
        size_t smallest = index;
        for (size_t child = 2 * index + 1; child <= 2 * index + 2 && child < m_heap.size(); ++child) {
            // Going up with the smaller child keeps the order towards the other child as well.
            if (before(m_heap[child], m_heap[smallest])) {
                smallest = child;
            }
        }
        if (smallest == index) {
            return;
        }
        std::swap(m_heap[index], m_heap[smallest]);
        index = smallest;
    }
}

void MsgQueueC::insert(MsgBaseC* message)
{
    if (message == nullptr) {
        return;
    }
    m_heap.push_back(message);
    siftUp(m_heap.size() - 1);
}

MsgBaseC* MsgQueueC::pop()
{
    if (m_heap.empty()) {
        return nullptr;
    }
    MsgBaseC* top = m_heap.front();
    m_heap.front() = m_heap.back();
    m_heap.pop_back();
    if (!m_heap.empty()) {
        siftDown(0);
    }
    return top;
}

void MsgQueueC::remove(MsgBaseC* message)
{
    const auto found = std::find(m_heap.begin(), m_heap.end(), message);
    if (found == m_heap.end()) {
        return;
    }
    m_heap.erase(found);
    // The erase moves the later elements one place forward, which breaks their parent links, so
    // the heap is rebuilt from the last parent to the root. With 5 elements left it starts at
    // index 1.
    for (size_t index = m_heap.size() / 2; index-- > 0;) {
        siftDown(index);
    }
}

bool MsgQueueC::getTopTime(BSS::TIM::GpsC& time) const
{
    if (m_heap.empty()) {
        return false;
    }
    time = BSS::TIM::GpsC(m_heap.front()->getNextOutputWeek(), m_heap.front()->getNextOutputMs());
    return true;
}

bool MsgQueueC::contains(const MsgBaseC* message) const
{
    return std::find(m_heap.begin(), m_heap.end(), message) != m_heap.end();
}

} // namespace OWI
