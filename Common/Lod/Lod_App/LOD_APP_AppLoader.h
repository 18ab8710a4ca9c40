#pragma once
// The loader of every object of an application file. The installer runs
// an application file through it three times: mode 0 reads the properties
// of the platform, mode 1 adds up the space the files need, mode 2 writes
// the files into the system directory. The statics are set by the
// installer right before each upload (one installation at a time).
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Lod/LOD_LSY_FirmwaresLoader.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace LOD::APP {

class ApplicationC;

enum AppLoaderMode : int32_t { MODE_READ_PROPERTIES = 0, MODE_LOAD_SIZE = 1, MODE_WRITE_FILES = 2 };

class AppLoaderC : public LSY::FirmwaresLoaderC {
public:
    AppLoaderC();
    ~AppLoaderC() override;

    [[nodiscard]] long startLoader(const unsigned char*& header) override;
    bool isVeto() override;
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length) override;
    [[nodiscard]] long finishPhyObjLoad() override;

    static void setLoaderMode(AppLoaderMode mode) { m_LoaderMode = mode; }
    // Platform types and change degrees of AppLoadManagerC.
    static void setPlatformType(int32_t type) { m_PlatformType = type; }
    static void setChangeDegree(int32_t degree) { m_ChangeDegree = degree; }
    static void setLanguageCode(const char* code);
    static void setLoadableApp(BSS::UTI::SmartPtrC<ApplicationC>& app);

private:
    void generateFileExtension(char* ext);
    void calcLoadSize();
    bool isPropertyObjectOfPlatform() const;
    bool isModuleObject() const;

    std::unique_ptr<std::ostream> m_out;
    bool m_skip = false;
    std::string m_path;
    // Checks the body written in mode 2 against the header's body CRC.
    unsigned short m_bodyCRC = 0;

    static AppLoaderMode m_LoaderMode;
    static int32_t m_PlatformType;
    static int32_t m_ChangeDegree;
    static char m_szLanguageCode[3];
    static BSS::UTI::SmartPtrC<ApplicationC> m_AppPtr;
};

} // namespace LOD::APP
