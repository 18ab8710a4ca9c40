/*
 * Keeps one separately allocated observer per distinct subject address, all sharing one handler
 * and target.
 */
#include "obs/OBS_MultipleObserver.h"

#include <algorithm>

namespace OBS {

ObserverC* MultipleObserverC::NewLink(const void* subject)
{
    // Screen and firmware subjects share this list, compared by address alone; on null the callers
    // attach nothing.
    if (subject == nullptr ||
        std::any_of(m_links.begin(), m_links.end(), [subject](const LinkT& link) { return link.subject == subject; })) {
        return nullptr;
    }
    // Growing the vector moves only the unique_ptr, so the pointer registered with a subject stays
    // valid.
    m_links.push_back(LinkT{subject, std::make_unique<ObserverC>(m_method, m_target)});
    return m_links.back().observer.get();
}

void MultipleObserverC::AddSubject(SubjectC* subject)
{
    if (ObserverC* observer = NewLink(subject)) {
        observer->Attach(subject);
    }
}

void MultipleObserverC::AddSubjectHandle(BSS::TSK::SubjectC* firmwareSubject)
{
    if (ObserverC* observer = NewLink(firmwareSubject)) {
        observer->AttachHandle(firmwareSubject);
    }
}

void MultipleObserverC::Detach()
{
    // Moved out first: a handler running now belongs to one of these links.
    std::vector<LinkT> links = std::move(m_links);
    // The observers detach in their destructors when links leaves scope, with m_links already
    // empty.
    m_links.clear();
}

} // namespace OBS
