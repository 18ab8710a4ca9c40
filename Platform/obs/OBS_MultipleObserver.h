#pragma once
// One handler listening to several subjects: each subject's notification
// calls the handler with that subject's event and parameter. It behaves as
// one ObserverC per subject (same threads, same safety); adding a subject a
// second time changes nothing. Detach leaves all subjects, also from inside
// the handler.
#include "obs/OBS_Observer.h"

#include <memory>
#include <vector>

namespace OBS {

class MultipleObserverC {
public:
    MultipleObserverC() = default;
    MultipleObserverC(MethodT method, CommandC* target) : m_method(method), m_target(target) {}
    MultipleObserverC(const MultipleObserverC&) = delete;
    MultipleObserverC& operator=(const MultipleObserverC&) = delete;

    void AddSubject(SubjectC* subject);
    void AddSubjectHandle(BSS::TSK::SubjectC* firmwareSubject);
    void Detach();

    unsigned GetNumSubjects() const { return static_cast<unsigned>(m_links.size()); }

private:
    struct LinkT {
        const void* subject;
        std::unique_ptr<ObserverC> observer;
    };
    ObserverC* NewLink(const void* subject);

    MethodT m_method;
    CommandC* m_target = nullptr;
    std::vector<LinkT> m_links;
};

} // namespace OBS
