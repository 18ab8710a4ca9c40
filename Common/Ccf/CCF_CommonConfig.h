#pragma once
// Typed access to one item kind of a configuration set: `get` copies the
// set's master copy out, `activate` checks a copy, applies it to the running
// system, writes it into the current set, stores it in the set's file and
// announces it. The member definitions are in CCF_CommonConfigImpl.h and
// are instantiated once per item class in that item's source.
#include "Ccf/CCF_ConfigBase.h"

namespace CCF {

template <class Set, class Config>
class CommonConfigC : public CommonConfigTemplBaseC<Set> {
public:
    using PlaceT = Config Set::*;

    CommonConfigC() = default;
    explicit CommonConfigC(PlaceT place) : m_place(place) {}
    CommonConfigC(const CommonConfigC&) = default;
    CommonConfigC& operator=(const CommonConfigC&) = default;
    virtual ~CommonConfigC() = default;

    [[nodiscard]] long get(ConfigSetProxyPtrT proxy) override;
    [[nodiscard]] long get() override;
    [[nodiscard]] long activate(ConfigSetProxyPtrT proxy, bool notify) override;
    // A failing direct store into the set's file is reported as RC_NOTOK;
    // the item is then applied, in the current set and announced all the same.
    [[nodiscard]] long activate(bool notify) override;
    [[nodiscard]] long checkConsistency(Set* set) override;
    [[nodiscard]] long checkConsistency(ConfigSetProxyPtrT proxy);
    [[nodiscard]] long checkConsistency();

protected:
    // A null set (no set of this kind) must be answered without touching it.
    [[nodiscard]] virtual long checkDataConsistency(Set* set);
    // RC_OK and RC_NA (nothing to apply) count as success.
    [[nodiscard]] virtual long activateInSystem(Set* set) = 0;

private:
    bool IsMasterConfig(Set* set) const;
    static Set* currentSet();
    // `mayRestore` is false for the restoring activation itself, so that a
    // system that refuses the old values too is not retried without end.
    [[nodiscard]] long activateInCurrentSet(bool notify, bool mayRestore);
    [[nodiscard]] long storeInSetFile(Set* set);

    PlaceT m_place = nullptr;
};

} // namespace CCF
