#include "obs/OBS_Observer.h"

#include "obs/OBS_PresentationQueue.h"
#include "obs/OBS_Subject.h"

#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

namespace OBS {

// The observer's registration with a firmware subject; update() runs on the
// firmware's notifying thread.
class ObserverC::FirmwareLinkC : public BSS::TSK::ObserverC {
public:
    explicit FirmwareLinkC(OBS::ObserverC& owner) : m_owner(owner) {}

    void update(unsigned short event, unsigned long param) override
    {
        if (PresentationQueueC::IsPresentationTask()) {
            m_owner.Deliver(event, param);
        } else {
            PresentationQueueC::Post(&m_owner, event, param);
        }
    }

private:
    OBS::ObserverC& m_owner;
};

ObserverC::ObserverC() = default;

ObserverC::ObserverC(MethodT method, CommandC* target) : m_method(method), m_target(target) {}

ObserverC::~ObserverC()
{
    Detach();
}

void ObserverC::Attach(SubjectC* subject)
{
    Detach();
    if (subject != nullptr) {
        subject->Add(this);
    }
}

void ObserverC::AttachHandle(BSS::TSK::SubjectC* firmwareSubject)
{
    Detach();
    if (firmwareSubject == nullptr) {
        return;
    }
    if (!m_firmwareLink) {
        m_firmwareLink = std::make_unique<FirmwareLinkC>(*this);
    }
    firmwareSubject->attach(m_firmwareLink.get());
}

void ObserverC::Detach()
{
    if (m_subject != nullptr) {
        m_subject->Remove(this);
    }
    if (m_firmwareLink) {
        // Waits for a notification running on another thread, so nothing is
        // queued for this observer after the purge below.
        m_firmwareLink->detach();
    }
    PresentationQueueC::Purge(this);
}

bool ObserverC::IsAttached() const
{
    return m_subject != nullptr || (m_firmwareLink && m_firmwareLink->getSubject() != nullptr);
}

void ObserverC::Deliver(unsigned short event, unsigned long param)
{
    // Copies: the handler may destroy this observer.
    const MethodT method = m_method;
    CommandC* const target = m_target;
    if (method && target != nullptr) {
        target->execute(method, event, param);
    }
}

} // namespace OBS
