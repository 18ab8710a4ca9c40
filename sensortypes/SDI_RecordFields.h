#pragma once
// Field-table helpers for the record value types. A record lists its fields
// once, in stored order, as
//     #define MY_FIELDS(FIRST, F, S) FIRST(double, CreationTime, creationTime, 0) F(...) S(...)
// with F a plain field (Get/Set) and S a set of status bits (Get/Modify,
// value = (value | set) & ~clear, passed as unsigned long on the handles).
// FIRST is the first field: it is spelled apart only so that parameter lists
// can be generated without a leading comma.

#include "API_CompareTolerant.h"

namespace SDI::detail {

// Floating-point fields compare tolerantly, everything else exactly.
inline bool fieldEqual(double a, double b) { return API::equalTolerant(a, b); }
inline bool fieldEqual(float a, float b) { return API::equalTolerant(a, b); }
template <class T>
bool fieldEqual(const T& a, const T& b)
{
    return a == b;
}

} // namespace SDI::detail

// Implementation class members: accessors and the field itself.
#define SDI_IMPL_FIELD(T, Name, name, def)                                                                             \
    T get##Name() const { return m_##name; }                                                                           \
    void set##Name(T v) { m_##name = v; }
#define SDI_IMPL_STATUS(T, Name, name, def)                                                                            \
    unsigned long get##Name() const { return m_##name; }                                                               \
    void modify##Name(unsigned long set, unsigned long clear) { m_##name = static_cast<T>((m_##name | set) & ~clear); }
#define SDI_IMPL_MEMBER(T, Name, name, def) T m_##name = def;

// Handle declarations.
#define SDI_HANDLE_FIELD(T, Name, name, def)                                                                           \
    T Get##Name() const;                                                                                               \
    void Set##Name(T v);
#define SDI_HANDLE_STATUS(T, Name, name, def)                                                                          \
    unsigned long Get##Name() const;                                                                                   \
    void Modify##Name(unsigned long set, unsigned long clear);

// Value-constructor parameters and initialisers.
#define SDI_PARAM_FIRST(T, Name, name, def) T name
#define SDI_PARAM(T, Name, name, def) , T name
#define SDI_PARAM_BITS(T, Name, name, def) , unsigned long name
#define SDI_INIT_FIRST(T, Name, name, def) m_##name(name)
#define SDI_INIT(T, Name, name, def) , m_##name(name)
#define SDI_ARG_FIRST(T, Name, name, def) name
#define SDI_ARG(T, Name, name, def) , name
#define SDI_ARG_BITS(T, Name, name, def) , static_cast<T>(name)

// Equality over all fields (used inside an isEqual with `o` the other object).
#define SDI_EQUAL(T, Name, name, def) &&::SDI::detail::fieldEqual(m_##name, o.m_##name)

// Handle definitions forwarding to the implementation (SDI_RECORD_CLASS names the handle).
#define SDI_FORWARD_FIELD(T, Name, name, def)                                                                          \
    auto SDI_RECORD_CLASS::Get##Name() const -> T { return GetImpl()->get##Name(); }                                  \
    void SDI_RECORD_CLASS::Set##Name(T v) { GetImpl()->set##Name(v); }
#define SDI_FORWARD_STATUS(T, Name, name, def)                                                                         \
    unsigned long SDI_RECORD_CLASS::Get##Name() const { return GetImpl()->get##Name(); }                              \
    void SDI_RECORD_CLASS::Modify##Name(unsigned long set, unsigned long clear) { GetImpl()->modify##Name(set, clear); }
