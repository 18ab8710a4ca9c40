#pragma once
// Unpacks each application file embedded in a collection file to the DRAM
// disk and installs it with the plug-in manager.
#include "Lod/LOD_LSY_FirmwaresLoader.h"

#include <fstream>
#include <memory>
#include <string>

namespace LOD::APP {

class AppLoadManagerC;

class AppCollectionLoaderC : public LSY::FirmwaresLoaderC {
public:
    ~AppCollectionLoaderC() override;

    long startLoader(const unsigned char*& header) override;
    long loadData(unsigned char* data, unsigned long length) override;
    long finishPhyObjLoad() override;

    static void setLanguageCode(const char* code);
    // The manager that installs the embedded files; set with the language
    // code by the installer before the upload.
    static void setAppLoadManager(AppLoadManagerC* manager) { m_manager = manager; }

private:
    void discardOutput();

    std::unique_ptr<std::ofstream> m_out;
    std::string m_path;

    static char m_szLanguageCode[3];
    static AppLoadManagerC* m_manager;
};

} // namespace LOD::APP
