#pragma once
// Unpacks each application file embedded in a collection file to the DRAM
// disk and installs it with the plug-in manager, which reads the unpacked
// file this loader wrote, through its descriptor; its name is gone before.
#include "Lod/LOD_LSY_FirmwaresLoader.h"
#include "Lod/LOD_LoadFile.h"

#include <memory>
#include <ostream>

namespace LOD::APP {

class AppLoadManagerC;

class AppCollectionLoaderC : public LSY::FirmwaresLoaderC {
public:
    ~AppCollectionLoaderC() override;

    [[nodiscard]] long startLoader(const unsigned char*& header) override;
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length) override;
    [[nodiscard]] long finishPhyObjLoad() override;

    static void setLanguageCode(const char* code);
    // The manager that installs the embedded files; set with the language
    // code by the installer before the upload, under the manager's lock
    // (one installation at a time).
    static void setAppLoadManager(AppLoadManagerC* manager) { m_manager = manager; }

private:
    void discardOutput();

    LoadFileC m_file;
    std::unique_ptr<std::ostream> m_out;

    static char m_szLanguageCode[3];
    static AppLoadManagerC* m_manager;
};

} // namespace LOD::APP
