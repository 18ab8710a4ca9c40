/*
 * Links and unlinks handles and implementation objects. Binding through SetImplObject also sets
 * the object's back pointer, whereas Disconnect clears both pointers and leaves both sides alive.
 */
#include "API_Base.h"

namespace API {

BaseC::BaseC() = default;

BaseC::BaseC(ImplObjectC* impl)
{
    SetImplObject(impl);
}

BaseC::BaseC(const BaseC&) : m_impl(nullptr)
{
}

BaseC& BaseC::operator=(const BaseC&)
{
    return *this;
}

BaseC::~BaseC()
{
    if (m_impl != nullptr) {
        ImplObjectC* impl = m_impl;
        impl->m_handle = nullptr;
        m_impl = nullptr;
        delete impl;
    }
}

void BaseC::SetImplObject(ImplObjectC* impl)
{
    if (impl == m_impl) {
        return;
    }
    m_impl = impl;
    if (impl != nullptr) {
        impl->SetApiBase(this);
    }
}

void ImplObjectC::destroyHandle()
{
    BaseC* handle = m_handle;
    handle->m_impl = nullptr;
    m_handle = nullptr;
    delete handle;
}

void ImplObjectC::SetApiBase(BaseC* handle)
{
    // Setting the handle already bound must not destroy it; passing null destroys the current one.
    if (m_handle != nullptr && m_handle != handle) {
        destroyHandle();
    }
    m_handle = handle;
}

void ImplObjectC::Disconnect()
{
    if (m_handle != nullptr) {
        m_handle->m_impl = nullptr;
    }
    m_handle = nullptr;
}

} // namespace API
