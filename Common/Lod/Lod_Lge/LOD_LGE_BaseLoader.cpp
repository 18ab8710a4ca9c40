/*
 * Decodes the common header at the start of an upload and creates the loader that suits an object
 * type. The caller owns the created loader and gives it back through releaseLoaderObj.
 */
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/Lod_App/LOD_APP_AppCollectionLoader.h"
#include "Lod/Lod_App/LOD_APP_AppLoader.h"

#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"

#include <new>

namespace LOD::LGE {

long LoaderC::startLoader(const unsigned char*& header)
{
    // The low byte comes first: 0x34, 0x01 give 308. This length bounds the decoding.
    const unsigned long length = header[0] | (header[1] << 8);
    if (!decodeCommonPhyHdr(header, length, m_CommonPhyHdr)) {
        SYS_panicDbg("m_CommonPhyHdr.uiNameLength < 100", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    m_uiDecodedLength = static_cast<uint16_t>(encodedLength(m_CommonPhyHdr));
    // Moves past the decoded fields, not the whole header, which may be longer.
    header += m_uiDecodedLength;
    return CPI::RC_OK;
}

long BaseLoaderFactoryC::createLoaderObj(unsigned short type, BaseLoaderC*& out)
{
    out = nullptr;
    const bool application = (type >= 420 && type <= 424) || (type >= 430 && type <= 434) || type == 440 || type == 441;
    if (!application && type != 530) {
        return CPI::RC_NA;
    }
    if (application) {
        out = new (std::nothrow) APP::AppLoaderC;
    } else {
        out = new (std::nothrow) APP::AppCollectionLoaderC;
    }
    // The nothrow new yields null when memory runs out, reported as its own code.
    return out ? CPI::RC_OK : RC_LOAD_NOMEMORY;
}

void BaseLoaderFactoryC::releaseLoaderObj(BaseLoaderC*& loader)
{
    delete loader;
    // Cleared so that a second release deletes null, which does nothing.
    loader = nullptr;
}

} // namespace LOD::LGE
