#pragma once
// What the roads configuration models share: the settings record of
// application 10040 in the active configuration set (archive version 2),
// its common tail (log-file switch, log-file name, format-file name) and
// the reload when another configuration set becomes active
// (CCF::WHOLE_CONFIG_EVENT on the framework's configuration subject). A reload tells no observer.
//
// Loading (LoadConfigData): a record of version 2 is read through Load and
// counts as loaded when Load says so; no record, another version or a
// record that does not load puts the defaults in place (Init) and counts
// as loaded. Before any user set is active (the plug-in loads ahead of the
// configurator) the defaults stand till the set's activation reloads.
#include "appframe/ABL_AppConfigModel.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"

#include <initializer_list>

namespace CPI {
class ArchiveC;
}

namespace WYM {

class BaseConfigModelC : public OBS::CommandC, public ABL::AppConfigModelC {
public:
    static constexpr unsigned long APPLICATION_NUMBER = 10040;
    static constexpr unsigned long CONFIG_VERSION = 2;
    // Wide characters a stored text is read into (with its terminator).
    static constexpr std::size_t READ_BUFFER = 256;

    BaseConfigModelC();
    ~BaseConfigModelC() override;

    // Every setting to its default.
    virtual void Init() {}
    // Reads the record from `archive`: here its common tail; false for a
    // null archive.
    virtual bool Load(CPI::ArchiveC* archive);
    bool LoadConfigData();

    void OnConfigSetChanged(unsigned short event, unsigned long param);

protected:
    // Reads one text of the record into a buffer of READ_BUFFER wide
    // characters; a text of another tag leaves `value` as it was, one
    // longer than the archive reads gives an empty text.
    static void ReadString(CPI::ArchiveC& archive, StringC& value);
    // Reads a 16-bit element; `current` when another tag stands there.
    static long ReadElement(CPI::ArchiveC& archive, long current);
    // Reads a 16-bit choice: one not among `values` gives `fallback`.
    static long ReadChoice(CPI::ArchiveC& archive, long current, std::initializer_list<long> values, long fallback);
    // A setting as its 16-bit element.
    static unsigned short Element(long value) { return static_cast<unsigned short>(value); }

private:
    OBS::ObserverC m_configSetObserver;
};

} // namespace WYM
