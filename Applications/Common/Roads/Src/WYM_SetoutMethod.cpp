#include "WYM_SetoutMethod.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutModel.h"

namespace WYM {

SetoutMethodI::SetoutMethodI(InfoPageConfigC* infoPage, MenuConfigC* extrasMenu)
    : m_infoPage(infoPage), m_extrasMenu(extrasMenu), m_roadModelObserver(&SetoutMethodI::RoadModelNotified, this)
{
}

SetoutMethodI::~SetoutMethodI() = default;

SetoutModelC* SetoutMethodI::GetSetoutModel() const { return dynamic_cast<SetoutModelC*>(GetModel()); }

long SetoutMethodI::GetSetoutType() const { return m_infoPage != nullptr ? m_infoPage->GetSetoutType() : 0; }

bool SetoutMethodI::Activate()
{
    RoadModelC* road = GetRegisteredModel<RoadModelC>(MODEL_ROAD);
    if (ConfigContainerC::Instance()->GetActiveSetoutType() != GetSetoutType() || road == nullptr) {
        return false;
    }
    m_roadModelObserver.Attach(road->GetSubject());
    return true;
}

void SetoutMethodI::Deactivate() { m_roadModelObserver.Detach(); }

unsigned short SetoutMethodContainerC::GetSetoutMethodCount() const
{
    unsigned short count = 0;
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        count += method != nullptr ? 1 : 0;
    }
    return count;
}

SetoutMethodI* SetoutMethodContainerC::GetSetoutMethodByIndex(unsigned short index) const
{
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        if (method != nullptr && index-- == 0) {
            return method.get();
        }
    }
    return nullptr;
}

SetoutMethodI* SetoutMethodContainerC::GetSetoutMethodById(long setoutType) const
{
    for (const std::unique_ptr<SetoutMethodI>& method : m_methods) {
        if (method != nullptr && method->GetSetoutType() == setoutType) {
            return method.get();
        }
    }
    return nullptr;
}

bool SetoutMethodContainerC::SetActiveSetoutMethod(long setoutType)
{
    if (m_activeType != 0 && m_activeType == setoutType) {
        return true;
    }
    if (m_activeType != 0) {
        if (SetoutMethodI* active = GetActiveSetoutMethod()) {
            active->Deactivate();
        }
        m_activeType = 0;
    }
    if (GetSetoutMethodById(setoutType) == nullptr) {
        return false;
    }
    m_activeType = setoutType;
    return true;
}

bool SetoutMethodContainerC::AddSetoutMethod(SetoutMethodI* method)
{
    if (method == nullptr || GetSetoutMethodById(method->GetSetoutType()) != nullptr) {
        return false;
    }
    for (std::unique_ptr<SetoutMethodI>& slot : m_methods) {
        if (slot == nullptr) {
            slot.reset(method);
            return true;
        }
    }
    return false;
}

} // namespace WYM
