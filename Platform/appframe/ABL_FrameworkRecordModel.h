#pragma once
// A configuration model kept as one record of the framework in a
// configuration set and carried to the toolkit once stored (the units and
// the lights and beep models).
//
// Decisions of this stand-in:
// - The record: the configuration set's archive of application
//   RECORD_APPLICATION (the framework's own number) and the model's key,
//   in the model's version; what it holds is the derived model's (Read,
//   Write).
// - LoadConfigData reads the record of the model's set (empty proxy: the
//   active set). Without one, or of another version, the model holds its
//   defaults and answers false.
// - StoreConfigData writes the record; once it is stored the values go to
//   the toolkit (ApplyToDisplay). A loaded model can be applied the same
//   way.
#include "appframe/ABL_ConfigModel.h"

namespace CPI {
class ArchiveC;
}

namespace ABL {

class FrameworkRecordModelC : public ConfigModelC {
public:
    static constexpr unsigned long RECORD_APPLICATION = 10000;

    FrameworkRecordModelC(unsigned long key, unsigned long version, const CCF::ConfigSetProxyPtrT& proxy)
        : ConfigModelC(proxy), m_key(key), m_version(version)
    {
    }

    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override;
    virtual void ApplyToDisplay() const = 0;

protected:
    virtual void SetDefaults() = 0;
    virtual void Read(CPI::ArchiveC& archive) = 0;
    virtual void Write(CPI::ArchiveC& archive) const = 0;

private:
    unsigned long m_key;
    unsigned long m_version;
};

} // namespace ABL
