#pragma once
// Typed access to one item of the receiver's user configuration set: `get`
// copies the set's instance out, `activate` checks a copy, applies it to the
// running receiver, writes it into the current set, stores it in the set's
// file and announces it. A failed application puts the previous value back
// unless the object was itself made by such a restore. The member
// definitions are in QCF_CorvoConfigImpl.h and are instantiated once per
// item class in that item's source.
#include "Ccf/CCF_ConfigBase.h"

#include <vector>

namespace CDV::MEC {
class MeasEngControllerC;
}

namespace CCF {
class RecordArchiveC;
}

namespace QCF {

class CorvoConfiguratorC;
namespace REC {
struct ItemFormatT;
}
namespace USR {
class CorvoUserConfigSetC;
}

class CorvoConfigBaseC : public CCF::ConfigBaseC {
public:
    virtual void setDefault() {}
    // The configurator singleton as the receiver's; null when there is none
    // or it is of another kind.
    static CorvoConfiguratorC* getCorvoConfigurator();
    // The configurator's measurement-engine controller; null without one.
    static CDV::MEC::MeasEngControllerC* getMeasEngController();
    // While `set` runs in the firmware, the external sensors' store keeps
    // one record of `kind` for each of `ports` and none other of that kind;
    // the first refused record ends it with its result.
    [[nodiscard]] static long replaceDataInterfaces(USR::CorvoUserConfigSetC* set, unsigned char kind,
                                                    const std::vector<unsigned short>& ports);

protected:
    CorvoConfigBaseC() = default;
    CorvoConfigBaseC(const CorvoConfigBaseC&) = default;
    CorvoConfigBaseC& operator=(const CorvoConfigBaseC&) = default;
    ~CorvoConfigBaseC() = default;
};

template <class Set>
class CorvoConfigTemplBaseC : public CorvoConfigBaseC {
public:
    // Whole-set checks call it for every item.
    virtual long checkConsistency(Set* set) = 0;

protected:
    CorvoConfigTemplBaseC() = default;
    CorvoConfigTemplBaseC(const CorvoConfigTemplBaseC&) = default;
    CorvoConfigTemplBaseC& operator=(const CorvoConfigTemplBaseC&) = default;
    ~CorvoConfigTemplBaseC() = default;
};

template <class Set, class Config>
class CorvoConfigC : public CorvoConfigTemplBaseC<Set> {
public:
    using PlaceT = Config Set::*;

    CorvoConfigC() = default;
    CorvoConfigC(const CorvoConfigC&) = default;
    CorvoConfigC& operator=(const CorvoConfigC&) = default;
    virtual ~CorvoConfigC() = default;

    [[nodiscard]] long get(CCF::ConfigSetProxyPtrT proxy) override;
    [[nodiscard]] long get() override;
    // A failing direct store into the set's file is reported as RC_NOTOK;
    // the value is then applied, in the current set and announced all the same.
    [[nodiscard]] long activate(CCF::ConfigSetProxyPtrT proxy, bool notify) override;
    [[nodiscard]] long activate(bool notify) override;
    [[nodiscard]] long checkConsistency(Set* set) override;
    long checkConsistency(CCF::ConfigSetProxyPtrT proxy);
    long checkConsistency();
    // The item's record, framed as Config::RECORD_FORMAT says, holds
    // Config::fields.
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;

    void setRestoreMasterFlag(bool restore) { m_bRestoreMaster = restore; }
    bool getRestoreMasterFlag() const { return m_bRestoreMaster; }

protected:
    void setMasterConfig(PlaceT place) { m_place = place; }
    virtual long checkDataConsistency(Set* set);
    // RC_OK and RC_NA (the part of the receiver it drives is not there) count
    // as success.
    virtual long activateInSystem(Set* set) = 0;

private:
    bool isMasterConfig(Set* set) const;
    // The proxy's set as a receiver user set; null for none or another kind.
    static Set* proxySet(CCF::ConfigSetProxyPtrT& proxy);
    static Set* currentSet();
    long storeInSetFile(Set* set);

    PlaceT m_place = nullptr;
    bool m_bRestoreMaster = true;
};

} // namespace QCF
