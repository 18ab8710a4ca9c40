#pragma once
// What a subject told, in order: each event with its parameter.
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <utility>
#include <vector>

namespace WymTest {

class EventRecorderC : public OBS::CommandC {
public:
    explicit EventRecorderC(OBS::SubjectC* subject) : m_observer(&EventRecorderC::On, this) { m_observer.Attach(subject); }
    void On(unsigned short event, unsigned long param)
    {
        events.push_back(event);
        told.emplace_back(event, param);
    }
    std::vector<unsigned short> events;
    std::vector<std::pair<unsigned short, unsigned long>> told;

private:
    OBS::ObserverC m_observer;
};

} // namespace WymTest
