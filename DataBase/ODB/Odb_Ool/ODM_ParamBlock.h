#pragma once
// What the parameter blocks of projections and transformations share: a
// block is a plain value of one kind, its fields read and written without
// checks (units and meanings are the callers'), cloned whole. A clone has
// no public handle of its own yet. A block is assigned only from a block of
// its own class.
#include "API_Base.h"

#include <cstdint>

namespace ODM {

// The root of one family of blocks: it holds the kind, fixed when the block
// is made, and clones through the family's root.
template <class Root, class KindT>
class ParamRootT : public API::ImplObjectC {
public:
    ~ParamRootT() override = default;

    [[nodiscard]] virtual Root* clone() const = 0;

protected:
    explicit ParamRootT(KindT kind) : m_kind(kind) {}
    ParamRootT(const ParamRootT& other) = default;
    // The kind stays: only blocks of one class are assigned to each other
    // (ParamBlockT), field by field.
    ParamRootT& operator=(const ParamRootT& /*other*/) { return *this; }

    KindT kind() const { return m_kind; }

private:
    const KindT m_kind;
};

// Derived is the block class, Base the kind's root (which holds the kind),
// Kind its kind number; Fields are groups of fields several kinds share.
template <class Derived, class Base, auto Kind, class... Fields>
class ParamBlockT : public Base, public Fields... {
public:
    static constexpr auto c_kind = Kind;

    [[nodiscard]] Base* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

protected:
    ParamBlockT() : Base(Kind) {}
    ParamBlockT(const ParamBlockT& other) = default;
    ParamBlockT& operator=(const ParamBlockT& other) = default;
};

}  // namespace ODM

// One field of a block: its getter, setter and member, with its default.
#ifndef ODM_PARAM_FIELD
#define ODM_PARAM_FIELD(Type, Name, Default)                                                         \
public:                                                                                              \
    Type get##Name() const { return m_##Name; }                                                      \
    void set##Name(Type value) { m_##Name = value; }                                                 \
                                                                                                     \
private:                                                                                             \
    Type m_##Name = Default;
#endif
