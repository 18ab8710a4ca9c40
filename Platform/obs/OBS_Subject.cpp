/*
 * Calls the attached observers from the back of the vector, or queues the notification when the
 * caller is not on the presentation task. Each running Deliver keeps its position in a record on
 * its stack, linked from m_deliveries. Remove and the destructor reach into these records, so a
 * handler can change the list or destroy the subject.
 */
#include "obs/OBS_Subject.h"

#include "obs/OBS_Observer.h"
#include "obs/OBS_PresentationQueue.h"

#include <algorithm>

namespace OBS {

SubjectC::~SubjectC()
{
    for (DeliveryT* delivery = m_deliveries; delivery != nullptr; delivery = delivery->outer) {
        delivery->subjectGone = true;
    }
    for (ObserverC* observer : m_observers) {
        observer->m_subject = nullptr;
    }
    PresentationQueueC::Purge(this);
}

void SubjectC::Notify(unsigned short event, unsigned long param)
{
    if (PresentationQueueC::IsPresentationTask()) {
        Deliver(event, param);
    } else {
        PresentationQueueC::Post(this, event, param);
    }
}

void SubjectC::NotifySync(unsigned short event, unsigned long param)
{
    Notify(event, param);
}

void SubjectC::Deliver(unsigned short event, unsigned long param)
{
    DeliveryT delivery{static_cast<long>(m_observers.size()) - 1, false, m_deliveries};
    m_deliveries = &delivery;
    while (delivery.next >= 0) {
        // The index moves down before the call, so Remove sees which observers are still to come.
        ObserverC* observer = m_observers[static_cast<size_t>(delivery.next--)];
        observer->Deliver(event, param);
        if (delivery.subjectGone) {
            return; // the handler destroyed this subject: touch nothing of it
        }
    }
    m_deliveries = delivery.outer;
}

void SubjectC::Add(ObserverC* observer)
{
    m_observers.push_back(observer);
    observer->m_subject = this;
}

void SubjectC::Remove(ObserverC* observer)
{
    const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
    if (found == m_observers.end()) {
        return;
    }
    const long index = found - m_observers.begin();
    m_observers.erase(found);
    observer->m_subject = nullptr;
    for (DeliveryT* delivery = m_deliveries; delivery != nullptr; delivery = delivery->outer) {
        // With a, b, c attached and b running, next is 0. Removing a (index 0) makes it -1 and
        // ends the loop; removing c (index 2) leaves it alone.
        if (index <= delivery->next) {
            --delivery->next;
        }
    }
}

} // namespace OBS
