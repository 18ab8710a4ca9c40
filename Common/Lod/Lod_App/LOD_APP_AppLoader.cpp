/*
 * Receives the objects of one application package and, depending on the mode, parses the
 * properties, adds up the size or writes the files. For each object startLoader picks the target
 * and writes the header to it, loadData appends the body while summing a CRC, and finishPhyObjLoad
 * compares that CRC with the header before using the result. m_out ties them together: while it is
 * null, the last two accept the object and do nothing. startLoader calls generateFileExtension
 * early, because it sets the m_skip flag that isVeto reads. Mode, platform, language and
 * application are static, so all instances share them.
 */
#include "Lod/Lod_App/LOD_APP_AppLoader.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_BaseFile.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"

#include <cstring>
#include <memory>
#include <string>
#include <sstream>

namespace LOD::APP {

namespace {
// An installed file made new through its drive: a link in its place is
// refused, never written through. Null when it cannot be made.
std::unique_ptr<std::ostream> createFile(const std::string& path)
{
    LoadFileC file;
    if (!file.create(path.c_str())) {
        return nullptr;
    }
    auto out = std::make_unique<DescriptorStreamC>(file.descriptor(), std::ios::out);
    if (!*out) {
        return nullptr;
    }
    return out;
}
} // namespace

AppLoaderMode AppLoaderC::m_LoaderMode = MODE_READ_PROPERTIES;
int32_t AppLoaderC::m_PlatformType = AppLoadManagerC::PLATFORM_3;
int32_t AppLoaderC::m_ChangeDegree = AppLoadManagerC::DEGREE_FULL;
char AppLoaderC::m_szLanguageCode[3] = {};
BSS::UTI::SmartPtrC<ApplicationC> AppLoaderC::m_AppPtr;

AppLoaderC::AppLoaderC() = default;
AppLoaderC::~AppLoaderC() = default;

void AppLoaderC::setLanguageCode(const char* code)
{
    // A null or empty code clears both letters. A code of one letter supplies its own terminator
    // as the second, so nothing is read past its end.
    m_szLanguageCode[0] = code && code[0] ? code[0] : '\0';
    m_szLanguageCode[1] = code && code[0] ? code[1] : '\0';
    m_szLanguageCode[2] = '\0';
}

void AppLoaderC::setLoadableApp(BSS::UTI::SmartPtrC<ApplicationC>& app)
{
    m_AppPtr = app;
}

// Types 420 and 430 are the property objects of two platform pairs, 1 and 3 against 0 and 2, so a
// package holding both has exactly one that fits.
bool AppLoaderC::isPropertyObjectOfPlatform() const
{
    const unsigned type = m_CommonPhyHdr.uiObjectType;
    return (type == 420 && (m_PlatformType == 1 || m_PlatformType == 3)) ||
           (type == 430 && (m_PlatformType == 0 || m_PlatformType == 2));
}

bool AppLoaderC::isModuleObject() const
{
    const unsigned type = m_CommonPhyHdr.uiObjectType;
    return (type >= 421 && type <= 424) || (type >= 431 && type <= 434);
}

// Writes at most three letters and a terminator, so ext needs four bytes. It also sets m_skip:
// apart from the language objects, a type is kept only on its own platform and with the full
// change degree.
void AppLoaderC::generateFileExtension(char* ext)
{
    m_skip = false;
    const bool full = m_ChangeDegree == AppLoadManagerC::DEGREE_FULL;
    switch (m_CommonPhyHdr.uiObjectType) {
    case 420:
    case 430:
        std::strcpy(ext, "sys");
        m_skip = !(full && isPropertyObjectOfPlatform());
        break;
    case 421:
    case 423:
        std::strcpy(ext, "out");
        m_skip = !(full && m_PlatformType == 1);
        break;
    case 431:
    case 433:
        std::strcpy(ext, "out");
        m_skip = !(full && m_PlatformType == 0);
        break;
    case 422:
    case 424:
        std::strcpy(ext, "dll");
        m_skip = !(full && m_PlatformType == 3);
        break;
    case 432:
    case 434:
        std::strcpy(ext, "dll");
        m_skip = !(full && m_PlatformType == 2);
        break;
    case 440:
    // Text sets (440) and fonts (441) are kept on every platform and for every change degree. With
    // the language code "en" they get the extensions "len" and "fen";
    // ApplicationC::registerTextFiles later finds the text sets by the leading l.
    case 441:
        ext[0] = m_CommonPhyHdr.uiObjectType == 440 ? 'l' : 'f';
        ext[1] = m_szLanguageCode[0];
        ext[2] = m_szLanguageCode[1];
        ext[3] = '\0';
        break;
    default:
        ext[0] = '\0';
        m_skip = true;
        break;
    }
}

void AppLoaderC::calcLoadSize()
{
    const unsigned long size = m_CommonPhyHdr.uiHeaderLength + static_cast<unsigned long>(m_CommonPhyHdr.ulBodyLength);
    // Rounds up to whole blocks of 1024 bytes: a size of 1500 gives 2523 / 1024 = 2 blocks, so
    // 2048, while exactly 1024 stays 1024.
    const unsigned long rounded = (size + 1023) / 1024 * 1024;
    m_AppPtr->setLoadSize(m_AppPtr->getLoadSize() + rounded);
}

long AppLoaderC::startLoader(const unsigned char*& header)
{
    // The base call takes the pointer by reference and may move it, so the start of the header is
    // kept for takePhyHeader below.
    const unsigned char* raw = header;
    long rc = LoaderC::startLoader(header);
    if (rc != CPI::RC_OK || !m_AppPtr) {
        return CPI::RC_NOTOK;
    }
    char ext[4];
    generateFileExtension(ext);
    m_bodyCRC = 0;

    if (m_LoaderMode == MODE_WRITE_FILES) {
        if (m_skip) {
            return CPI::RC_OK;
        }
        m_path = std::string(BSS::HAL::PathMapC::getTrueFFsSystemPath()) + m_AppPtr->getShortName() + "." + ext;
        m_out = createFile(m_path);
        if (!m_out) {
            loaderLog().logPrintf("AppLoaderC::startLoader: can't open file '%s'\n", m_path.c_str());
            return CPI::RC_NA;
        }
    } else if (m_LoaderMode == MODE_LOAD_SIZE) {
        if (!m_skip) {
            calcLoadSize();
        }
        return CPI::RC_OK;
    } else {
        if (isPropertyObjectOfPlatform()) {
            // Opened for reading as well, since finishPhyObjLoad parses the properties out of this
            // same stream.
            m_out = std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
        } else {
            if (m_CommonPhyHdr.uiObjectType == 440) {
                m_AppPtr->setSupportedLangName(m_CommonPhyHdr.szName);
            }
            return CPI::RC_OK;
        }
    }

    BaseFileC headerFile;
    std::unique_ptr<std::ostream> headerOut;
    // The header of a module goes into a separate .app file, which leaves the bare body in the
    // .dll or .out file. Other objects keep their header in front of the body.
    // ApplicationC::checkValidity relies on this split.
    if (isModuleObject()) {
        const std::string headerPath =
            std::string(BSS::HAL::PathMapC::getTrueFFsSystemPath()) + m_AppPtr->getShortName() + ".app";
        headerOut = createFile(headerPath);
        if (!headerOut) {
            loaderLog().logPrintf("AppLoaderC::startLoader: can't open file '%s'\n", headerPath.c_str());
            return CPI::RC_NA;
        }
    }
    if (headerFile.setDest(headerOut ? *headerOut : *m_out) != CPI::RC_OK ||
        headerFile.takePhyHeader(raw) != CPI::RC_OK || headerFile.writeHeader() != CPI::RC_OK ||
        (headerOut && !headerOut->flush())) {
        loaderLog().logPrintf("AppLoaderC::startLoader: can't write header for '%s'\n", m_path.c_str());
        return CPI::RC_NA;
    }
    return CPI::RC_OK;
}

bool AppLoaderC::isVeto()
{
    if (m_skip) {
        return true;
    }
    switch (m_LoaderMode) {
    case MODE_WRITE_FILES:
        return false;
    case MODE_LOAD_SIZE:
        return true;
    default:
        return !isPropertyObjectOfPlatform();
    }
}

long AppLoaderC::loadData(unsigned char* data, unsigned long length)
{
    if (!m_out) {
        return CPI::RC_OK;
    }
    // Only body bytes enter the sum; the header was written by startLoader and is not part of
    // uiBodyCRC.
    BSS::UTI::CRC16C::calc(data, length, m_bodyCRC);
    m_out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!*m_out) {
        loaderLog().logPrintf("AppLoaderC::loadData: write error\n");
        return CPI::RC_NA;
    }
    return CPI::RC_OK;
}

long AppLoaderC::finishPhyObjLoad()
{
    if (!m_out) {
        return CPI::RC_OK;
    }
    // Compared before the result is used, so damaged properties do not reach analyzeConfig and a
    // damaged text set or font is not registered.
    if (m_bodyCRC != m_CommonPhyHdr.uiBodyCRC) {
        loaderLog().logPrintf("AppLoaderC::finishPhyObjLoad: body checksum wrong for type %u\n",
                              static_cast<unsigned>(m_CommonPhyHdr.uiObjectType));
        m_out.reset();
        return CPI::RC_NOTOK;
    }
    if (m_LoaderMode == MODE_WRITE_FILES) {
        // Buffered bytes can still fail to be written, so the stream is flushed before its state
        // is read. It is then destroyed before the language manager is given the path.
        m_out->flush();
        const bool written = static_cast<bool>(*m_out);
        m_out.reset();
        if (!written) {
            loaderLog().logPrintf("AppLoaderC::loadData: write error\n");
            return CPI::RC_NA;
        }
        AppLoadManagerC* manager = m_AppPtr->getManager();
        if (!manager) {
            return CPI::RC_OK;
        }
        if (m_CommonPhyHdr.uiObjectType == 440 &&
            manager->getLangManager().addTextSet(m_AppPtr->getAppId(), m_path.c_str()) != CPI::RC_OK) {
            loaderLog().logPrintf("AppLoaderC::finishPhyObjLoad: can't add text set\n");
            return CPI::RC_NOTOK;
        }
        if (m_CommonPhyHdr.uiObjectType == 441 && manager->getLangManager().addFont(m_path.c_str()) != CPI::RC_OK) {
            loaderLog().logPrintf("AppLoaderC::finishPhyObjLoad: can't add font\n");
            return CPI::RC_NOTOK;
        }
        return CPI::RC_OK;
    }
    m_out->flush();
    // The cast holds because only the property mode arrives here with a stream: the size mode
    // leaves startLoader before one is made, and the write mode has returned above.
    auto& in = static_cast<std::stringstream&>(*m_out);
    in.seekg(0);
    if (m_AppPtr->analyzeConfig(in) != CPI::RC_OK) {
        loaderLog().logPrintf("AppLoaderC::finishPhyObjLoad: wrong config file\n");
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

} // namespace LOD::APP
