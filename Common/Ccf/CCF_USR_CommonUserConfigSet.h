#pragma once
// The user configuration set: what the user chooses and switches as a
// whole. Every user set is a file "<file name>.ffg" in the RAM disk's Config
// directory, beside its archive "<file name>.afg".
#include "Ccf/CCF_ConfigSetBase.h"
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Ccf/CCF_IdGeneratorConfig.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"

namespace CDT {
class SimpleIndexedFileC;
}
namespace CCF {
class ConfigSetListC;
}
namespace BSS {
class BasicSysServiceControllerC;
}
namespace CSC {
class CommonSystemControllerC;
}

namespace CCF::USR {

class DefaultConfigSetI;

class CommonUserConfigSetC : public ConfigSetBaseC {
public:
    static constexpr unsigned short BASE_ID = 2000;

    CommonUserConfigSetC();

    // Remembers name + ".ffg" also when the load fails. A set file of another
    // version is a failed load (RC_IVVERSION), items unchanged.
    [[nodiscard]] long load(const char* name) override;
    [[nodiscard]] long get() override;
    [[nodiscard]] long activate() override;
    // Needs the information item's file name; any record that cannot be
    // written fails the save.
    [[nodiscard]] long save() override;
    [[nodiscard]] long getPath(char* path) override;
    void getFileName(char* name) override;
    unsigned short getBaseId() override { return BASE_ID; }

    virtual unsigned long IsPortUsed(unsigned char port);
    virtual unsigned char getConfigCreator() { return 0; }
    virtual void activateInitConfig();
    [[nodiscard]] virtual long checkConsistency();
    virtual DefaultConfigSetI* getDefaultConfigSet() { return nullptr; }

    // The first free "%08u" name for `extension` in Config (Config/Default
    // when `userDefault`); RC_NOTOK without directory or free name.
    [[nodiscard]] long getUniqueConfigSetFileName(const char* extension, char* name, bool userDefault);
    static void enableDirectUserConfigStore(bool enable);
    // Turns the direct store of user items off for its lifetime and back to
    // what it was on leaving: defaults put in force are not stored.
    class DirectStoreOffC {
    public:
        DirectStoreOffC();
        ~DirectStoreOffC();
        DirectStoreOffC(const DirectStoreOffC&) = delete;
        DirectStoreOffC& operator=(const DirectStoreOffC&) = delete;

    private:
        bool m_bWasOn;
    };

    // Null disconnects.
    void setBasicSysServiceController(BSS::BasicSysServiceControllerC* controller) { m_poBasicSysService = controller; }
    BSS::BasicSysServiceControllerC* getBasicSysServiceController() { return m_poBasicSysService; }
    // The system controller, which the serial network item hands to its PPP hooks.
    void setCommonSystemController(CSC::CommonSystemControllerC* controller) { m_poCommonSystemController = controller; }
    CSC::CommonSystemControllerC* getCommonSystemController() { return m_poCommonSystemController; }

    // The stored sets of `device` of this creator, sorted by name: set files
    // of the RAM disk (Config, or Config/Default for `userDefault`; creator
    // 0 too) or exportable files of another device's Config directory.
    void getConfigSetList(unsigned char device, bool userDefault, ConfigSetListC& list);
    // Writes `info` as the information record of an open set file.
    [[nodiscard]] long saveInfoConfig(CDT::SimpleIndexedFileC& file, const InfoConfigC& info);
    // Copies a stored set and its archive; an empty target file name becomes
    // a free number. Without `overwrite` an existing target is RC_IVPARAM.
    [[nodiscard]] long copy(const InfoConfigC& from, InfoConfigC& to, bool overwrite);
    // Removes the archive and, unless `keepSetFile`, the set file; a user
    // default is first turned back into a normal set unless `noConversion`.
    [[nodiscard]] long del(const InfoConfigC& info, bool keepSetFile, bool noConversion);
    [[nodiscard]] long convertConfig2UserDefault(InfoConfigC& info, bool force);
    [[nodiscard]] long convertUserDefault2NormalConfig(InfoConfigC& info);
    // Replace the factory defaults by the built-in ones, or the user's sets by
    // their user defaults; true when `info` names the set to activate next.
    [[nodiscard]] bool createDefaultConfig(InfoConfigC* info);
    [[nodiscard]] bool restoreUserDefaultConfig(InfoConfigC* info);
    // A copy of the set's information item, taken under the item lock.
    void getInfoConfig(InfoConfigC& info);

    static const ConfigSetTableEntryT<CommonUserConfigSetC> ConfigSetTable[];

protected:
    // Activates every item of `defaults` into the current set without
    // storing them, so that the current set and the system start from defaults.
    void activateInitConfig(CommonUserConfigSetC& defaults);
    // Names the file the set is saved in, under the item lock.
    void setInfoFileName(const char* name);

private:
    friend class CCF::InfoConfigC;
    friend class CCF::IdGeneratorConfigC;
    friend class CCF::PortDeviceConfigC;
    friend class CCF::AsciiInputConfigC;
    friend class CCF::ExportJobConfigC;
    friend class CCF::SerialNetConfigC;

    // Sets the kind in `info` and, when the names are equal, in this set's item.
    void setSetKind(InfoConfigC& info, unsigned char kind);
    // Deletes every set of `list` whose name is that of a set of kind
    // `kind` but whose own kind is another; true when the active set went,
    // and `info` then names its replacement.
    [[nodiscard]] bool replaceByKind(const ConfigSetListC& list, unsigned char kind, InfoConfigC* info);
    // The set of the active name, or the first set; false for an empty list.
    [[nodiscard]] bool fallBackToActive(InfoConfigC* info);
    // Writes `info` into the set file `path`.
    [[nodiscard]] long writeInfoInto(const char* path, const InfoConfigC& info);

    InfoConfigC m_oInfoConfig;
    IdGeneratorConfigC m_oIdGeneratorConfig;
    PortDeviceConfigC m_oPortDeviceConfig;
    AsciiInputConfigC m_oAsciiInputConfig;
    ExportJobConfigC m_oExportJobConfig;
    SerialNetConfigC m_oSerialNetConfig;
    char m_szFileName[InfoConfigC::FILE_NAME_SIZE + 4] = {};
    BSS::BasicSysServiceControllerC* m_poBasicSysService = nullptr;
    CSC::CommonSystemControllerC* m_poCommonSystemController = nullptr;
};

} // namespace CCF::USR
