/*
 * Installs an application in several passes over one open file. loadSingleApp finds the installed
 * application of the same short name, has checkLoading run two passes that judge the new file,
 * uninstalls an older release, and lets uploadAppFiles write the files and add the entry. A
 * collection goes through loadAllApp, whose upload comes back to loadApp for each embedded file.
 * The list of installed applications is read from the system directory once, on first need, and
 * from then on follows each install and uninstall under m_lock.
 */
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppCollectionLoader.h"
#include "Lod/Lod_App/LOD_APP_AppLoader.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace LOD::APP {

namespace {
using HalPath = BSS::HAL::PathMapC;

// The last two characters of the file name carry the language: "tool.aen" gives "en". A path
// shorter than two characters gives an empty code.
std::string languageCodeOf(const char* path)
{
    const std::size_t length = std::strlen(path);
    return length >= 2 ? std::string(path + length - 2) : std::string();
}

bool fitsPathBuffer(const std::string& path)
{
    // A path of exactly PATH_SIZE characters is refused too, as the terminating null would no
    // longer fit.
    if (path.size() >= ApplicationC::PATH_SIZE) {
        SYS_panicDbg("String buffer too small", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return false;
    }
    return true;
}

std::string systemDir()
{
    return HalPath::getTrueFFsSystemPath();
}

// Calls `visit` with the name of each file matching `pattern`; false when
// closing the search failed.
template <class VisitT>
bool forEachFile(const std::string& pattern, VisitT visit)
{
    BSS::HAL::FILEINFO info;
    void* handle = nullptr;
    if (HalPath::findFirstFile(pattern.c_str(), handle, &info) != CPI::RC_OK) {
        return true; // nothing found: no search to close
    }
    do {
        // A visitor that returns false ends the search early; the handle is still closed below.
        if (!visit(info)) {
            break;
        }
    } while (HalPath::findNextFile(handle, &info) == CPI::RC_OK);
    return HalPath::findClose(handle) == CPI::RC_OK;
}
} // namespace

// The firmware's application object receives this manager while the lock and m_langManager are not
// yet constructed, so its constructor may keep the pointer but must not call back through it.
AppLoadManagerC::AppLoadManagerC(LNG::LangManagerC& langManager)
    : m_firmwareApp(new ApplicationC(this)), m_langManager(langManager)
{
}

AppLoadManagerC::~AppLoadManagerC() = default;

void AppLoadManagerC::setSensorFamily(eSensorFamily family)
{
    // Other values leave the platform as it was, PLATFORM_3 unless set before.
    if (family == SENSOR_FAMILY_1) {
        m_platformType = PLATFORM_2;
    } else if (family == SENSOR_FAMILY_2) {
        m_platformType = PLATFORM_3;
    }
}

void AppLoadManagerC::setAPIVersion(const VersionC& version)
{
    m_firmwareApp->setAPIVersion(version);
}

void AppLoadManagerC::getAPIVersion(VersionC* out) const
{
    if (out) {
        *out = m_firmwareApp->getAPIVersion();
    }
}

void AppLoadManagerC::fireBeforeStartingEvent(ApplicationPtr& app)
{
    // There is one listener slot: adding a second listener replaces the first, and without one the
    // event is dropped.
    if (m_listener) {
        m_listener->beforeStarting(app);
    }
}

void AppLoadManagerC::fireAfterStoppingEvent(ApplicationPtr& app)
{
    if (m_listener) {
        m_listener->afterStopping(app);
    }
}

void AppLoadManagerC::fireAfterLoadingEvent(ApplicationPtr& app)
{
    if (m_listener) {
        m_listener->afterLoading(app);
    }
}

void AppLoadManagerC::fireBeforeUnloadingEvent(ApplicationPtr& app)
{
    if (m_listener) {
        m_listener->beforeUnloading(app);
    }
}

long AppLoadManagerC::getLoadableApps(const char* dir, std::vector<ApplicationPtr>* out)
{
    if (!dir || !out) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    // The directory is joined to pattern and name without a separator, so it must end with one.
    // Files that cannot be set up as loadable are left out without failing the search, and the
    // results are added behind what the vector already holds.
    const bool closed = forEachFile(std::string(dir) + "*.a??", [&](const BSS::HAL::FILEINFO& info) {
        ApplicationPtr app(new ApplicationC(this));
        if (app->setupLoadableState((std::string(dir) + info.name).c_str()) == CPI::RC_OK) {
            out->push_back(app);
        }
        return true;
    });
    return closed ? CPI::RC_OK : CPI::RC_NOTOK;
}

long AppLoadManagerC::getLoadableApps(std::vector<ApplicationPtr>* out)
{
    const long rc = getLoadableApps(HalPath::getCFCardSystemPath(), out);
    // Finding no files counts as success, so the internal memory is still searched then; only a
    // search that could not be closed stops here.
    if (rc != CPI::RC_OK) {
        return rc;
    }
    return getLoadableApps(HalPath::getInternalMemoryPath(), out);
}

long AppLoadManagerC::getLoadedApps(std::vector<ApplicationPtr>* out)
{
    BSS::TSK::GuardC guard(m_lock);
    scanningLoadedApps();
    // A null vector is allowed and leaves just the scan. Entries are appended, oldest creation
    // date first.
    if (out) {
        out->insert(out->end(), m_apps.begin(), m_apps.end());
    }
    return CPI::RC_OK;
}

long AppLoadManagerC::getApp(unsigned long appId, ApplicationPtr* out)
{
    // Id 0 means the firmware itself, which is not in m_apps. Its pointer is set only in the
    // constructor, so no lock is taken.
    if (appId == 0) {
        *out = m_firmwareApp;
        return CPI::RC_OK;
    }
    BSS::TSK::GuardC guard(m_lock);
    scanningLoadedApps();
    // The list runs from oldest to newest, so searching backwards finds the newest entry when
    // several share an id.
    for (auto it = m_apps.rbegin(); it != m_apps.rend(); ++it) {
        if ((*it)->getAppId() == appId) {
            *out = *it;
            return CPI::RC_OK;
        }
    }
    *out = nullptr;
    return CPI::RC_NA;
}

long AppLoadManagerC::getApp(const char* shortName, ApplicationPtr* out)
{
    BSS::TSK::GuardC guard(m_lock);
    *out = nullptr;
    if (!shortName) {
        return CPI::RC_NA;
    }
    scanningLoadedApps();
    for (auto it = m_apps.rbegin(); it != m_apps.rend(); ++it) {
        if (std::strcmp((*it)->getShortName(), shortName) == 0) {
            *out = *it;
            return CPI::RC_OK;
        }
    }
    return CPI::RC_NA;
}

void AppLoadManagerC::insertLoadedApp(ApplicationPtr& app)
{
    auto it = m_apps.begin();
    // Equal dates are passed over: inserting date 3 into 1, 3, 5 puts it after the existing 3, and
    // the backward searches meet the later insert first.
    while (it != m_apps.end() && (*it)->getCreationTime().getDate() <= app->getCreationTime().getDate()) {
        ++it;
    }
    m_apps.insert(it, app);
}

void AppLoadManagerC::scanningLoadedApps()
{
    // Callers hold m_lock, which guards both this flag and the list.
    if (m_scanned) {
        return;
    }
    // Set before the search, so the directory is read only once even if the search finds nothing
    // or a file is unreadable.
    m_scanned = true;
    const std::string dir = systemDir();
    const bool closed = forEachFile(dir + "*.app", [&](const BSS::HAL::FILEINFO& info) {
        const std::string path = dir + info.name;
        ApplicationPtr app(new ApplicationC(this));
        if (app->setupLoadedState(path.c_str()) == CPI::RC_OK) {
            insertLoadedApp(app);
        } else {
            // Kept on the flash file system: a file that cannot be read now
            // may be mended or examined; removing it would lose it for good.
            loaderLog().logPrintf("scanningLoadedApps: can't read installed application '%s'\n", path.c_str());
            std::printf("scanningLoadedApps: can't read installed application '%s'\n", path.c_str());
        }
        return true;
    });
    if (!closed) {
        SYS_panicDbg("Can't close handle", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    }
}

long AppLoadManagerC::loadApp(const char* path)
{
    if (!path) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    // The path is used only to open the file; from here on the open file is passed along, so the
    // later passes do not depend on the name.
    LoadFileC file;
    if (!file.openToRead(path)) {
        return CPI::RC_NOTOK;
    }
    return loadApp(std::move(file));
}

long AppLoadManagerC::loadApp(LoadFileC file)
{
    {
        // This guard covers the scan alone; loadSingleApp and loadAllApp take the lock again for
        // the installation itself.
        BSS::TSK::GuardC guard(m_lock);
        scanningLoadedApps();
    }
    ApplicationPtr app(new ApplicationC(this));
    const long rc = app->setupLoadableState(std::move(file));
    if (rc != CPI::RC_OK) {
        return rc;
    }
    return loadApp(app);
}

long AppLoadManagerC::loadApp(ApplicationPtr& app)
{
    // For a collection this leads back here: its loader calls loadApp with each unpacked file
    // while loadAllApp is still running.
    return app->isCollection() ? loadAllApp(app) : loadSingleApp(app);
}

long AppLoadManagerC::runAppUpload(ApplicationPtr& loadable, int32_t mode, ChangeDegreeT degree,
                                   LGE::CompactFlashLoadC& reader, const char* logName)
{
    LGE::BaseLoaderFactoryC factory;
    LGE::LoaderManagerC manager;
    manager.setFactory(&factory);
    // The settings reach the loaders through AppLoaderC's statics, so they must be complete before
    // startUpload, and callers must hold m_lock so that no second upload changes them midway.
    AppLoaderC::setLoaderMode(static_cast<AppLoaderMode>(mode));
    AppLoaderC::setPlatformType(m_platformType);
    AppLoaderC::setChangeDegree(degree);
    AppLoaderC::setLanguageCode(languageCodeOf(loadable->getPath()).c_str());
    AppLoaderC::setLoadableApp(loadable);
    long rc = reader.setSource(loadable->getSource());
    if (rc != CPI::RC_OK) {
        loaderLog().logPrintf("preuploadAppFiles: can't set source '%s'\n", loadable->getPath());
    } else {
        rc = reader.startUpload(&manager);
        if (rc != CPI::RC_OK) {
            loaderLog().logPrintf("%s: err=%lx '%s'\n", logName, static_cast<unsigned long>(rc), loadable->getPath());
        }
    }
    // Cleared after failure as well as success, so the static does not go on holding this
    // application.
    ApplicationPtr none;
    AppLoaderC::setLoadableApp(none);
    // The detailed code goes to the log only; callers see one code for each kind of upload
    // failure.
    return rc == CPI::RC_OK ? CPI::RC_OK : RC_APP_UPLOAD;
}

long AppLoadManagerC::preupload1AppFiles(ApplicationPtr& loadable)
{
    // Starts the size from zero, so that checkFreeMem does not compare a value left from an
    // earlier check.
    loadable->setLoadSize(0);
    LGE::CompactFlashLoadC reader;
    const long rc = runAppUpload(loadable, MODE_READ_PROPERTIES, DEGREE_FULL, reader,
                                 "preuploadAppFiles: can't start upload");
    // The platform check needs this same reader, because it looks through the object headers the
    // upload went over.
    return rc == CPI::RC_OK ? checkPlatform(reader) : rc;
}

long AppLoadManagerC::preupload2AppFiles(ApplicationPtr& loadable, ChangeDegreeT degree)
{
    LGE::CompactFlashLoadC reader;
    return runAppUpload(loadable, MODE_LOAD_SIZE, degree, reader, "preuploadAppFiles: can't start upload");
}

long AppLoadManagerC::checkPlatform(LGE::CompactFlashLoadC& reader) const
{
    // Both tables are indexed by PlatformTypeT. PLATFORM_3, for example, needs an object of type
    // 420 and one of type 422 or 424; PLATFORM_2 needs 430 and either 432 or 434.
    static constexpr unsigned short PROPERTY[] = {430, 420, 430, 420};
    static constexpr unsigned short MODULE[][2] = {{431, 433}, {421, 423}, {432, 434}, {422, 424}};
    bool property = false;
    bool module = false;
    LGE::CommonPhyHdrT header;
    // Runs until the reader has no header for the index. The two objects may come in any order,
    // and other types are ignored.
    for (unsigned long i = 0; reader.getPhyObjHeaderData(i, header) == CPI::RC_OK; ++i) {
        property = property || header.uiObjectType == PROPERTY[m_platformType];
        module = module || header.uiObjectType == MODULE[m_platformType][0] ||
                 header.uiObjectType == MODULE[m_platformType][1];
    }
    return property && module ? CPI::RC_OK : RC_APP_PLATFORM;
}

long AppLoadManagerC::getChangeDegree(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT& degree)
{
    // Release dates decide: no installed application or an older one means a full install, a newer
    // one is refused. With equal dates only the language can be new, so the answer is
    // DEGREE_LANGUAGE, or RC_APP_NOTHING_TO_DO when its text set is already loaded.
    degree = DEGREE_FULL;
    if (!installed) {
        return CPI::RC_OK;
    }
    const double installedDate = installed->getReleaseDate().getDate();
    const double loadableDate = loadable->getReleaseDate().getDate();
    if (installedDate > loadableDate) {
        return RC_APP_OLDER;
    }
    if (installedDate < loadableDate) {
        return CPI::RC_OK;
    }
    if (m_langManager.isTextSetLoaded(languageCodeOf(loadable->getPath()).c_str(), loadable->getAppId())) {
        return RC_APP_NOTHING_TO_DO;
    }
    degree = DEGREE_LANGUAGE;
    return CPI::RC_OK;
}

unsigned long AppLoadManagerC::calcUsedMem(const char* shortName)
{
    const std::string dir = systemDir();
    unsigned long used = 0;
    // Uses the same pattern as removeAllAppFiles, so it counts the files an uninstall would free.
    forEachFile(dir + shortName + ".*", [&](const BSS::HAL::FILEINFO& info) {
        used += info.size;
        return true;
    });
    return used;
}

long AppLoadManagerC::checkFreeMem(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT degree)
{
    const unsigned long used = installed ? calcUsedMem(installed->getShortName()) : 0;
    const unsigned long long free = HalPath::getTrueFFsFreeSpace();
    // A full install removes the old files first, so their space counts as free. With 300 free,
    // 500 used and 700 needed, a full install fits in 800, while adding a language has only the
    // 300 and fails.
    const unsigned long long available = degree == DEGREE_LANGUAGE ? free : free + used;
    return available >= loadable->getLoadSize() ? CPI::RC_OK : RC_APP_NO_SPACE;
}

long AppLoadManagerC::checkLoading(ApplicationPtr& loadable, ApplicationPtr& installed, ChangeDegreeT& degree)
{
    if (loadable->getState() != ApplicationC::STATE_LOADABLE) {
        return CPI::RC_NOTOK;
    }
    // The order matters: the change degree is an input of the second pass, and the load size must
    // be known before free memory is checked. The first failure is the answer, and the installed
    // application is not touched by these checks.
    long rc = preupload1AppFiles(loadable);
    if (rc == CPI::RC_OK) {
        rc = getChangeDegree(loadable, installed, degree);
    }
    if (rc == CPI::RC_OK && !m_langManager.isLangSupported(languageCodeOf(loadable->getPath()).c_str())) {
        rc = RC_APP_LANGUAGE;
    }
    if (rc == CPI::RC_OK) {
        rc = preupload2AppFiles(loadable, degree);
    }
    if (rc == CPI::RC_OK) {
        rc = checkFreeMem(loadable, installed, degree);
    }
    // Also covers adding a language, where unloadApp, which would refuse a running application, is
    // not called.
    if (rc == CPI::RC_OK && installed && installed->getState() == ApplicationC::STATE_RUNNING) {
        rc = RC_APP_RUNNING;
    }
    return rc;
}

long AppLoadManagerC::uploadAppFiles(ApplicationPtr& loadable, ChangeDegreeT degree)
{
    LGE::CompactFlashLoadC reader;
    const long rc = runAppUpload(loadable, MODE_WRITE_FILES, degree, reader, "preuploadAppFiles: can't start upload");
    // An added language belongs to the application already installed, so neither a new header file
    // path nor a new list entry is needed.
    if (rc != CPI::RC_OK || degree != DEGREE_FULL) {
        return rc;
    }
    const std::string headerPath = systemDir() + loadable->getShortName() + ".app";
    if (!fitsPathBuffer(headerPath) || loadable->convertToLoadedState(headerPath.c_str()) != CPI::RC_OK) {
        return RC_APP_UPLOAD;
    }
    // The loadable object itself becomes the installed entry, and only after its conversion has
    // succeeded.
    insertLoadedApp(loadable);
    return CPI::RC_OK;
}

void AppLoadManagerC::removeAppFile(const char* shortName, const char* extension)
{
    const std::string path = systemDir() + shortName + "." + extension;
    if (fitsPathBuffer(path)) {
        // Cleans up after a failed upload, whose failure is the answer; a
        // file left behind is written over by the next upload.
        (void)HalPath::removeFile(path.c_str());
    }
}

long AppLoadManagerC::loadSingleApp(ApplicationPtr& loadable)
{
    BSS::TSK::GuardC guard(m_lock);
    scanningLoadedApps();
    ApplicationPtr installed;
    (void)getApp(loadable->getShortName(), &installed); // none installed leaves it empty
    ChangeDegreeT degree = DEGREE_FULL;
    long rc = checkLoading(loadable, installed, degree);
    if (rc != CPI::RC_OK) {
        // The same release with its texts present counts as success, though nothing is written and
        // no loading event is fired.
        return rc == RC_APP_NOTHING_TO_DO ? CPI::RC_OK : rc;
    }
    // The old release must go before the upload: both use the same short name, so a later removal
    // by "name.*" would take the new files too. The space check has also counted on it.
    if (installed && degree == DEGREE_FULL) {
        rc = unloadApp(installed);
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    rc = uploadAppFiles(loadable, degree);
    if (rc != CPI::RC_OK) {
        if (degree == DEGREE_LANGUAGE) {
            // Only this language's files were being added: the installed
            // application stays as it was.
            const std::string lc = languageCodeOf(loadable->getPath());
            // For language "en" these are the files "name.len" and "name.fen".
            removeAppFile(loadable->getShortName(), ("l" + lc).c_str());
            removeAppFile(loadable->getShortName(), ("f" + lc).c_str());
        } else {
            (void)unloadApp(loadable); // what was uploaded goes; the upload's failure is the answer
        }
        return rc;
    }
    // Fired with the lock still held, once files and list entry are in place.
    fireAfterLoadingEvent(loadable);
    return CPI::RC_OK;
}

long AppLoadManagerC::loadAllApp(ApplicationPtr& app)
{
    // The collection loader's statics hold for the whole upload, whose
    // embedded installs take the lock again on this thread.
    BSS::TSK::GuardC guard(m_lock);
    LGE::BaseLoaderFactoryC factory;
    LGE::LoaderManagerC manager;
    manager.setFactory(&factory);
    // The collection's last two characters also become the ending of each unpacked file.
    AppCollectionLoaderC::setLanguageCode(languageCodeOf(app->getPath()).c_str());
    AppCollectionLoaderC::setAppLoadManager(this);
    LGE::CompactFlashLoadC reader;
    long rc = reader.setSource(app->getSource());
    if (rc != CPI::RC_OK) {
        loaderLog().logPrintf("loadAllApp: can't set source '%s'\n", app->getPath());
    } else {
        rc = reader.startUpload(&manager);
        if (rc != CPI::RC_OK) {
            loaderLog().logPrintf("loadAllApp: can't start upload: err=%lx '%s'\n", static_cast<unsigned long>(rc),
                                  app->getPath());
        }
    }
    // Reset on both paths, so a collection loader used outside an installation finds no manager
    // and fails instead of using an old pointer.
    AppCollectionLoaderC::setAppLoadManager(nullptr);
    return rc == CPI::RC_OK ? CPI::RC_OK : RC_APP_UPLOAD;
}

long AppLoadManagerC::unloadApp(ApplicationPtr& app)
{
    BSS::TSK::GuardC guard(m_lock);
    // A refusal returns before the event, the files or the list are touched.
    if (app->unload() != CPI::RC_OK) {
        return RC_APP_RUNNING;
    }
    // Listeners hear of it while texts and files still exist.
    fireBeforeUnloadingEvent(app);
    // Texts still loaded fail the unload as a file left behind does; the
    // files go either way.
    const long texts = m_langManager.removeTextSets(app->getAppId());
    const long files = removeAllAppFiles(app->getShortName());
    // A file failure takes precedence over a text failure, and the list entry is erased in either
    // case. After a failed upload the application may not be in the list at all; the loop then
    // removes nothing.
    const long rc = files != CPI::RC_OK ? files : texts;
    // The entry that is this application, not merely one with its id.
    for (auto it = m_apps.begin(); it != m_apps.end(); ++it) {
        if (it->get() == app.get()) {
            m_apps.erase(it);
            break;
        }
    }
    return rc;
}

long AppLoadManagerC::removeAllAppFiles(const char* shortName)
{
    const std::string dir = systemDir();
    long rc = CPI::RC_OK;
    // The dot in the pattern keeps "tool" from matching "tool2.app". The first file that cannot be
    // removed ends the search and leaves the rest in place; no matching file at all is a success.
    const bool closed = forEachFile(dir + shortName + ".*", [&](const BSS::HAL::FILEINFO& info) {
        if (HalPath::removeFile((dir + info.name).c_str()) != CPI::RC_OK) {
            rc = CPI::RC_NOTOK;
            return false;
        }
        return true;
    });
    return closed ? rc : CPI::RC_NOTOK;
}

long AppLoadManagerC::startApp(unsigned long appId, const char* entry, unsigned long param1, unsigned long param2,
                               unsigned long* result)
{
    if (m_startDisabled) {
        return RC_APP_STATE;
    }
    ApplicationPtr app;
    // The lock is held for the lookup only and is free again when start is called; the local
    // pointer refers to the application for the length of the call.
    if (getApp(appId, &app) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    return app->start(entry, param1, param2, result);
}

long AppLoadManagerC::stopApp(unsigned long appId)
{
    // Unlike startApp, this does not look at m_startDisabled, so applications can be stopped while
    // starting is disabled.
    ApplicationPtr app;
    if (getApp(appId, &app) != CPI::RC_OK) {
        return CPI::RC_NA;
    }
    return app->stop();
}

} // namespace LOD::APP
