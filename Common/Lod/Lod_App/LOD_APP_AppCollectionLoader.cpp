/*
 * Writes each embedded application to a temporary file and passes that file, still open, to the
 * plug-in manager. startLoader creates the file and a stream on its descriptor, loadData appends
 * to it, and finishPhyObjLoad flushes, removes the name and calls loadApp. Language code and
 * manager are static, shared by all loaders of an upload, and must be set before it begins.
 */
#include "Lod/Lod_App/LOD_APP_AppCollectionLoader.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"

#include <string>
#include <utility>

namespace LOD::APP {

char AppCollectionLoaderC::m_szLanguageCode[3] = {};
AppLoadManagerC* AppCollectionLoaderC::m_manager = nullptr;

AppCollectionLoaderC::~AppCollectionLoaderC() = default;

void AppCollectionLoaderC::setLanguageCode(const char* code)
{
    // A null or empty code gives an empty string; the second character is read only when the first
    // exists.
    m_szLanguageCode[0] = code && code[0] ? code[0] : '\0';
    m_szLanguageCode[1] = code && code[0] ? code[1] : '\0';
    m_szLanguageCode[2] = '\0';
}

void AppCollectionLoaderC::discardOutput()
{
    // The stream works on the file's descriptor, so it goes before the file is closed.
    m_out.reset();
    if (m_file.isOpen() && !m_file.remove()) {
        loaderLog().logPrintf("AppCollectionLoaderC: can't remove '%s'\n", m_file.path().c_str());
    }
    m_file.close();
}

long AppCollectionLoaderC::startLoader(const unsigned char*& header)
{
    if (LoaderC::startLoader(header) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    // The embedded name decides a file name on the DRAM disk.
    if (!isPlainFileName(m_CommonPhyHdr.szName)) {
        loaderLog().logPrintf("AppCollectionLoaderC::startLoader: refused name '%s'\n", m_CommonPhyHdr.szName);
        return CPI::RC_NA;
    }
    const std::string path =
        std::string(BSS::HAL::PathMapC::getDRamDiskPath()) + m_CommonPhyHdr.szName + ".a" + m_szLanguageCode;
    // For name "tool" and language "en" the file is "tool.aen", the ending from which the manager
    // reads the language code.
    if (m_file.create(path.c_str())) {
        m_out = std::make_unique<DescriptorStreamC>(m_file.descriptor(), std::ios::out);
    }
    if (!m_out || !*m_out) {
        discardOutput();
        loaderLog().logPrintf("AppLoaderC::startLoader: can't open file '%s'\n", path.c_str());
        return CPI::RC_NA;
    }
    return CPI::RC_OK;
}

long AppCollectionLoaderC::loadData(unsigned char* data, unsigned long length)
{
    // After a write error the stream is gone and further data is skipped; finishPhyObjLoad then
    // reports the failure.
    if (!m_out) {
        return CPI::RC_OK;
    }
    m_out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    if (!*m_out) {
        discardOutput();
        loaderLog().logPrintf("AppCollectionLoaderC::loadData: write error\n");
        return CPI::RC_NA;
    }
    return CPI::RC_OK;
}

long AppCollectionLoaderC::finishPhyObjLoad()
{
    // Flushed explicitly so that an error in the last buffered bytes is seen before the stream is
    // destroyed.
    const bool written = m_out && m_out->flush();
    m_out.reset();
    LoadFileC file = std::move(m_file);
    // Copied because the file is moved into loadApp before the last message needs its path.
    const std::string path = file.path();
    // The unpacked file's name goes at once: the manager reads the open file.
    if (file.isOpen() && !file.remove()) {
        loaderLog().logPrintf("AppCollectionLoaderC: can't remove '%s'\n", path.c_str());
    }
    if (!written) {
        loaderLog().logPrintf("AppCollectionLoaderC::finishPhyObjLoad: write error\n");
        return CPI::RC_NOTOK;
    }
    if (!m_manager) {
        loaderLog().logPrintf("AppCollectionLoaderC::finishPhyObjLoad: can't access appmng\n");
        return CPI::RC_NOTOK;
    }
    if (m_manager->loadApp(std::move(file)) != CPI::RC_OK) {
        loaderLog().logPrintf("AppCollectionLoaderC::finishPhyObjLoad: can't load app '%s'\n", path.c_str());
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

} // namespace LOD::APP
