/*
 * Walks an upload through the states idle, ready and loading and refuses calls that do not fit the
 * current one. startUpload makes an idle manager ready, startLoader moves it to loading, the
 * blocks follow, finishPhyObjLoad returns it to ready for the next object, and finishUpload takes
 * it back to idle. A started loader, an accepted block or a finished object refills the tries that
 * refusals use up.
 */
#include "Lod/Lod_Lge/LOD_LGE_LoaderManager.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"

namespace LOD::LGE {

LoaderManagerC::~LoaderManagerC()
{
    // Gives a loader still held back to the factory, so the factory must outlive the manager in
    // that case.
    cancelUpload();
}

long LoaderManagerC::stopLoaderTries(long refusal)
{
    --m_remainingTries;
    // With 2 tries the first refusal leaves 1 and returns its own code, the second cancels. An
    // idle manager has 0 tries, so a misplaced call there gives RC_LOAD_NO_TRIES.
    if (m_remainingTries <= 0) {
        cancelUpload();
        return RC_LOAD_NO_TRIES;
    }
    return refusal;
}

long LoaderManagerC::refuseState()
{
    return stopLoaderTries(RC_LOAD_WRONG_STATE);
}

void LoaderManagerC::releaseLoader()
{
    if (m_loader && m_factory) {
        m_factory->releaseLoaderObj(m_loader);
    }
    m_loader = nullptr;
}

long LoaderManagerC::startUpload(signed char tries)
{
    if (m_state != STATE_IDLE) {
        return refuseState();
    }
    if (!m_factory) {
        SYS_panicDbg("No LoaderFactory created", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTINIT;
    }
    m_tries = tries;
    m_remainingTries = tries;
    m_blockCount = 0;
    m_state = STATE_READY;
    return CPI::RC_OK;
}

long LoaderManagerC::startLoader(const unsigned char* header)
{
    if (m_state != STATE_READY) {
        return refuseState();
    }
    const unsigned short type = static_cast<unsigned short>(header[2] | (header[3] << 8));
    long rc = m_factory->createLoaderObj(type, m_loader);
    if (rc != CPI::RC_OK) {
        m_loader = nullptr;
        loaderLog().logPrintf("LoaderManagerC::startLoader: can't create loader for type %d'\n", type);
        return stopLoaderTries(rc);
    }
    rc = m_loader->startLoader(header);
    if (rc != CPI::RC_OK && rc != RC_LOAD_SKIP_OBJECT) {
        releaseLoader();
        return stopLoaderTries(rc);
    }
    if (rc == CPI::RC_OK) {
        m_state = STATE_LOADING;
    } else {
        // A skipped object leaves the manager ready for the next one.
        releaseLoader();
    }
    m_remainingTries = m_tries;
    return rc;
}

bool LoaderManagerC::isVeto()
{
    if (!m_loader || !m_loader->isVeto()) {
        return false;
    }
    releaseLoader();
    m_state = STATE_READY;
    return true;
}

long LoaderManagerC::loadData(unsigned char* data, unsigned long length, unsigned long block)
{
    if (m_state != STATE_LOADING) {
        return refuseState();
    }
    if (block != m_blockCount + 1ul) {
        return stopLoaderTries(RC_LOAD_WRONG_BLOCK);
    }
    const long rc = m_loader->loadData(data, length);
    // A loader that fails on data ends the upload at once, whatever tries remain.
    if (rc != CPI::RC_OK) {
        cancelUpload();
        return rc;
    }
    ++m_blockCount;
    m_remainingTries = m_tries;
    return CPI::RC_OK;
}

long LoaderManagerC::finishPhyObjLoad()
{
    if (m_state != STATE_LOADING) {
        return refuseState();
    }
    const long rc = m_loader->finishPhyObjLoad();
    // The loader and the loading state are kept while tries remain, so the call can be repeated.
    if (rc != CPI::RC_OK) {
        return stopLoaderTries(rc);
    }
    releaseLoader();
    m_remainingTries = m_tries;
    m_state = STATE_READY;
    return CPI::RC_OK;
}

long LoaderManagerC::finishUpload()
{
    if (m_state != STATE_READY) {
        return refuseState();
    }
    cancelUpload();
    return CPI::RC_OK;
}

void LoaderManagerC::cancelUpload()
{
    releaseLoader();
    m_tries = 0;
    m_remainingTries = 0;
    m_state = STATE_IDLE;
    m_blockCount = 0;
}

} // namespace LOD::LGE
