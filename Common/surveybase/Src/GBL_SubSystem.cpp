/*
 * Assembles the component of a firmware run from two tasks and a plain sub-system object, and
 * traces that object's phases. GBLFactoryC::build makes the ComponentC, which adds its three
 * members as children when constructed and takes them out in reverse order when destroyed.
 */
#include "GBL_SubSystem.h"

#include "utilkit/UTL_LogManagement.h"

#include <cstdio>
#include <memory>

void LoadSpecializedBL() {}

namespace GBL {

namespace {

constexpr const char* LOG_SOURCE = "GBL_SubSystem";
constexpr unsigned long LOG_LEVEL = 1;

} // namespace

void SubSystemC::init(BSS::TSK::StartModeT mode)
{
    // Logged before the base call, as in the other phases, so the trace shows a phase that began
    // even if it does not return.
    UTL::LogManagementC::Log(LOG_SOURCE, __LINE__, LOG_LEVEL, "ComponentC::init... GBL::SysComponentC::init() ...\n");
    BSS::TSK::SysComponentC::init(mode);
}

void SubSystemC::start(BSS::TSK::StartModeT mode)
{
    UTL::LogManagementC::Log(LOG_SOURCE, __LINE__, LOG_LEVEL, "ComponentC::start... GBL::SysComponentC->start() ...\n");
    BSS::TSK::SysComponentC::start(mode);
}

void SubSystemC::stop(BSS::TSK::StopModeT mode)
{
    UTL::LogManagementC::Log(LOG_SOURCE, __LINE__, LOG_LEVEL, "ComponentC::stop... GBL::SysComponentC->stop() ...\n");
    BSS::TSK::SysComponentC::stop(mode);
}

void SubSystemC::cleanup(BSS::TSK::StopModeT mode)
{
    UTL::LogManagementC::Log(LOG_SOURCE, __LINE__, LOG_LEVEL,
                             "ComponentC::cleanup... GBL::SysComponentC->cleanup() ...\n");
    BSS::TSK::SysComponentC::cleanup(mode);
}

ComponentC::ComponentC()
{
    addComponent(&m_presentation);
    addComponent(&m_application);
    addComponent(&m_subSystem);
}

ComponentC::~ComponentC()
{
    // Done in the destructor's body, while the members still exist, so the container holds no
    // pointer to a destroyed child.
    removeComponent(&m_subSystem);
    removeComponent(&m_application);
    removeComponent(&m_presentation);
}

std::unique_ptr<BSS::TSK::SysComponentContainerC> GBLFactoryC::build()
{
    std::fputs("createSubSys\n", stdout);
    return std::make_unique<ComponentC>();
}

} // namespace GBL
