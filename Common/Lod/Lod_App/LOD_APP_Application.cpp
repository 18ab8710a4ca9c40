/*
 * Carries one application from a package file through its installed files to a running module.
 * setupLoadableState reads a package, setupLoadedState reads installed files, and both fill in
 * name, version and date; analyzeConfig adds the id, type and dependencies from the properties.
 * start checks the installed files, loads the dependencies and then the module, and calls an entry
 * in it; stop undoes this in reverse. A use count lets several starters and dependents share one
 * loaded module. start and stop take the manager's lock before the application's own, and that
 * order must be kept.
 */
#include "Lod/Lod_App/LOD_APP_Application.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_BaseFile.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/LOD_LoaderLog.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Properties.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "os/Module.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <utility>

namespace LOD::APP {

namespace {
constexpr unsigned KEY_SIZE = 80; // keys and text values cut to 79 characters

using InitEntryT = void (*)();
using MainEntryT = uint32_t (*)(uint32_t, uint32_t);

using AppPtr = BSS::UTI::SmartPtrC<ApplicationC>;

BSS::TIM::ModJulC dateOf(const LGE::CommonPhyHdrT& header)
{
    BSS::TIM::YmdhmsC date;
    date.year = header.uiYear;
    date.month = header.ucMonth;
    date.day = header.ucDay;
    return BSS::TIM::ModJulC(date);
}

const char* skipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

// Reads decimal digits as atoi does and moves past them.
unsigned long readDecimal(const char*& p)
{
    p = skipBlanks(p);
    // Without digits strtoul sets end back to p, so the position stays and the value is 0. A
    // missing number is therefore no error here; callers notice it only if the separator they
    // expect next is absent too.
    char* end = nullptr;
    const unsigned long value = std::strtoul(p, &end, 10);
    p = end;
    return value;
}

// Blanks before the character are skipped. On a mismatch p stays at the unexpected character.
bool expect(const char*& p, char c)
{
    p = skipBlanks(p);
    if (*p != c) {
        return false;
    }
    ++p;
    return true;
}

// Returns the failure code so that the property readers can report a syntax error and leave in one
// statement.
long syntaxPanic(const char* text)
{
    SYS_panicDbg(text, SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
    return CPI::RC_NA;
}
} // namespace

// The name becomes part of paths in the system directory and of the search pattern in
// registerTextFiles, so separators would lead to other directories and wildcards would match other
// files. Null, empty, "." and ".." are refused as well.
bool isPlainFileName(const char* name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    for (const char* p = name; *p; ++p) {
        // The cast matters where char is signed: a byte such as 0xE4 would otherwise be negative,
        // count as less than 0x20 and be refused.
        if (std::strchr("/\\*?[", *p) || static_cast<unsigned char>(*p) < 0x20) {
            return false;
        }
    }
    return true;
}

ApplicationC::ApplicationC(AppLoadManagerC* manager) : m_manager(manager) {}

ApplicationC::~ApplicationC()
{
    // Releases just the module. unloadFromRam is not used, as it would wrap this object in a new
    // smart pointer for the stopping event while it is already being destroyed.
    if (m_module) {
        (void)unloadFromRamOsSpec(); // nobody is left to hear that the module stayed
    }
}

const char16_t* ApplicationC::getLongName() const
{
    // The long name is token 0 of the application's installed text set, so a package that is still
    // to be installed yields an empty string, not null.
    if (m_state == STATE_LOADABLE || !m_manager) {
        return u"";
    }
    return m_manager->getLangManager().getToken(m_appId, 0);
}

const char* ApplicationC::getDisplayName()
{
    // Built on the first call and then kept until setShortName clears it. setupLoadableState sets
    // the language code after that clearing, so the next call picks up both new parts.
    if (m_displayName.empty()) {
        m_displayName = std::string(m_shortName) + " " + m_langCode;
    }
    return m_displayName.c_str();
}

long ApplicationC::getSupportedLangs(std::vector<LangNameT>* out) const
{
    // A package reports the single language name that the loader took from its text object. In any
    // other state the list is left as it was and the result is still RC_OK.
    if (m_state == STATE_LOADABLE && out) {
        LangNameT name;
        std::snprintf(name.szName, sizeof name.szName, "%s", m_supportedLangName);
        out->push_back(name);
    }
    return CPI::RC_OK;
}

// Appends the mandatory dependencies that have no application or one of an unsuitable version. The
// list is not cleared first, and RC_OK does not mean that it is empty; callers must look at the
// list itself.
long ApplicationC::getUnresolvedDep(std::vector<ApplicationDepC>* out) const
{
    if (m_state == STATE_LOADABLE || !m_deps || !out || !m_manager) {
        return CPI::RC_OK;
    }
    for (const ApplicationDepC& dep : *m_deps) {
        if (dep.getType() != ApplicationDepC::DEP_MANDATORY) {
            continue;
        }
        AppPtr app;
        (void)m_manager->getApp(dep.getAppId(), &app); // none leaves it empty
        if (!app || !app->checkAgainstDependency(dep)) {
            out->push_back(dep);
        }
    }
    return CPI::RC_OK;
}

void ApplicationC::setShortName(const char* name)
{
    if (!name) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    std::snprintf(m_shortName, sizeof m_shortName, "%s", name);
    // The cached display name contains the old short name.
    m_displayName.clear();
}

void ApplicationC::setSupportedLangName(const char* name)
{
    std::snprintf(m_supportedLangName, sizeof m_supportedLangName, "%s", name ? name : "");
}

bool ApplicationC::setPath(const char* path)
{
    if (!path) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return false;
    }
    try {
        m_path = path;
    } catch (const std::bad_alloc&) {
        SYS_panicDbg("Not enough mem for app path", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return false;
    }
    return true;
}

// Returns an empty string when the path would not fit into PATH_SIZE including its terminator, so
// callers test for empty before they use it.
std::string ApplicationC::systemFile(const char* extension) const
{
    std::string path = std::string(BSS::HAL::PathMapC::getTrueFFsSystemPath()) + m_shortName + "." + extension;
    if (path.size() >= PATH_SIZE) {
        SYS_panicDbg("String buffer overflow", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return {};
    }
    return path;
}

// Modules export their functions under names that contain the short name: for "Foo" and "_Init"
// this gives "App_Foo_Init".
std::string ApplicationC::entryName(const char* suffix) const
{
    return std::string("App_") + m_shortName + suffix;
}

long ApplicationC::readLogHeader(const LoadFileC& source)
{
    LGE::CompactFlashLoadC reader;
    if (reader.setSource(source.descriptor()) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    LGE::LogObjHdrT header;
    reader.getLogObjHeaderData(header);
    // The name decides the installed files' names in the system directory.
    if (!isPlainFileName(header.phyHdr.szName)) {
        loaderLog().logPrintf("ApplicationC: refused application name '%s' in '%s'\n", header.phyHdr.szName,
                              source.path().c_str());
        return CPI::RC_NOTOK;
    }
    // The fields are assigned only after the name has been accepted, so a refused package leaves
    // the earlier values in place.
    m_objectType = header.phyHdr.uiObjectType;
    setShortName(header.phyHdr.szName);
    m_version = VersionC(header.phyHdr.uiMajorVersion, header.phyHdr.uiMinorVersion);
    m_releaseDate = dateOf(header.phyHdr);
    return CPI::RC_OK;
}

long ApplicationC::readPhyHeader(const char* path)
{
    if (!path) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    BaseFileC file;
    if (file.setSource(path) != CPI::RC_OK || file.readHeader() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const LGE::CommonPhyHdrT& header = file.getHeader();
    if (!isPlainFileName(header.szName)) {
        return CPI::RC_NOTOK;
    }
    setShortName(header.szName);
    m_version = VersionC(header.uiMajorVersion, header.uiMinorVersion);
    m_releaseDate = file.getReleaseDate();
    const unsigned type = header.uiObjectType;
    // These four types hold a packed module. loadIntoRamOsSpec reads the flag and unpacks the file
    // before opening it.
    m_compressed = type == 423 || type == 424 || type == 433 || type == 434;
    return CPI::RC_OK;
}

long ApplicationC::setupLoadableState(const char* path)
{
    if (!path) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    LoadFileC source;
    if (!source.openToRead(path)) {
        m_state = STATE_LOADABLE;
        return CPI::RC_NOTOK;
    }
    return setupLoadableState(std::move(source));
}

// Takes over the open file and keeps it in m_source, so the package stays open until
// convertToLoadedState closes it. The state becomes loadable even when the header is refused.
long ApplicationC::setupLoadableState(LoadFileC source)
{
    m_state = STATE_LOADABLE;
    if (readLogHeader(source) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    const std::string& path = source.path();
    const std::size_t length = path.size();
    // The language is read from the last two characters of the path, in lower case: a path ending
    // in ".LDE" gives "de". A shorter path leaves the code unchanged.
    if (length >= 2) {
        m_langCode[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[length - 2])));
        m_langCode[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[length - 1])));
    }
    if (!setPath(path.c_str())) {
        return CPI::RC_NOTOK;
    }
    // Moved last, because path above is a reference into source and must not be used after this.
    m_source = std::move(source);
    return CPI::RC_OK;
}

// The steps build on each other: the header yields the short name, which locates the sys file,
// whose App.Id is then needed to register the text files.
long ApplicationC::setupLoadedState(const char* appHeaderPath)
{
    m_state = STATE_LOADED;
    if (readPhyHeader(appHeaderPath) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    BSS::TIM::YmdhmsC created;
    if (BSS::HAL::PathMapC::getFileCreationTime(appHeaderPath, created) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    m_creationTime = BSS::TIM::ModJulC(created);
    const std::string properties = systemFile("sys");
    if (properties.empty() || analyzeConfig(properties.c_str()) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    return registerTextFiles();
}

// Used when the application is already known from its package: just the installed header is read
// again, while id, type and dependencies stay as they were parsed. The creation time is the
// current time, not that of the file.
long ApplicationC::convertToLoadedState(const char* appHeaderPath)
{
    m_state = STATE_LOADED;
    m_source.close();
    m_creationTime.setFromCurrentTime();
    return readPhyHeader(appHeaderPath);
}

long ApplicationC::registerTextFiles()
{
    if (!m_manager) {
        return CPI::RC_NOTOK;
    }
    const std::string directory = BSS::HAL::PathMapC::getTrueFFsSystemPath();
    // Matches the extensions made by AppLoaderC, an l followed by the two letters of the language,
    // such as "Foo.len". At least one text file must exist; finding none is a failure.
    const std::string pattern = directory + m_shortName + "*.l??";
    BSS::HAL::FILEINFO info;
    void* handle = nullptr;
    if (BSS::HAL::PathMapC::findFirstFile(pattern.c_str(), handle, &info) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    long rc = CPI::RC_OK;
    // A failed registration ends the loop through rc instead of returning, so that findClose still
    // releases the search handle.
    do {
        if (m_manager->getLangManager().addTextSet(m_appId, (directory + info.name).c_str()) != CPI::RC_OK) {
            rc = CPI::RC_NOTOK;
        }
    } while (rc == CPI::RC_OK && BSS::HAL::PathMapC::findNextFile(handle, &info) == CPI::RC_OK);
    if (BSS::HAL::PathMapC::findClose(handle) != CPI::RC_OK) {
        rc = CPI::RC_NOTOK;
    }
    return rc;
}

long ApplicationC::analyzeConfig(const char* path)
{
    PropertiesC properties;
    const long rc = properties.load(path);
    return rc == CPI::RC_OK ? iterateAllKeys(properties) : rc;
}

long ApplicationC::analyzeConfig(std::istream& in)
{
    PropertiesC properties;
    const long rc = properties.load(in);
    return rc == CPI::RC_OK ? iterateAllKeys(properties) : rc;
}

// Hands each known key to its reader, which fetches the value of the key just returned and so must
// run before the next getNextKey. Unknown keys are ignored. The first error ends the run, and
// fields set by earlier keys keep their new values.
long ApplicationC::iterateAllKeys(PropertiesC& properties)
{
    char key[KEY_SIZE];
    while (properties.hasNextKey()) {
        properties.getNextKey(key, sizeof key);
        long rc = CPI::RC_OK;
        if (std::strcmp(key, "App.Id") == 0) {
            rc = readAppId(properties);
        } else if (std::strcmp(key, "App.Type") == 0) {
            rc = readType(properties);
        } else if (std::strcmp(key, "App.DynamicMemory") == 0) {
            // Only the first seven characters are compared, so numbered keys such as "App.Dep1"
            // and "App.Dep2" each add a dependency.
            rc = readDynMemory(properties);
        } else if (std::strncmp(key, "App.Dep", 7) == 0) {
            rc = readDependency(properties);
        } else if (std::strcmp(key, "App.ArticleNb") == 0) {
            rc = readArticleNb(properties);
        } else if (std::strcmp(key, "App.APIVersion") == 0) {
            rc = readAPIVersion(properties);
        }
        if (rc != CPI::RC_OK) {
            return rc;
        }
    }
    // Tested after the loop because the keys may come in any order.
    if (m_appId == 0 || m_type == TYPE_NOT_SET) {
        return syntaxPanic("Missing in application sys-file 'AppId' or 'Type'");
    }
    return CPI::RC_OK;
}

long ApplicationC::readAppId(PropertiesC& properties)
{
    unsigned long id = 0;
    properties.getProperty(&id);
    // Id 0 stands for the firmware, which loadIntoRam and unloadFromRam treat as permanently
    // present. An application with that id would never get its module loaded.
    if (id == 0) {
        return syntaxPanic("AppId=0 is reserved for firmware");
    }
    m_appId = static_cast<uint32_t>(id);
    return CPI::RC_OK;
}

long ApplicationC::readType(PropertiesC& properties)
{
    char value[KEY_SIZE];
    properties.getProperty(value, sizeof value);
    if (std::strcmp(value, "executable") == 0) {
        m_type = TYPE_EXECUTABLE;
    } else if (std::strcmp(value, "library") == 0) {
        m_type = TYPE_LIBRARY;
    } else if (std::strcmp(value, "mixed") == 0) {
        m_type = TYPE_MIXED;
    } else {
        return syntaxPanic("Wrong application type");
    }
    return CPI::RC_OK;
}

long ApplicationC::readDynMemory(PropertiesC& properties)
{
    unsigned long value = 0;
    properties.getProperty(&value);
    m_dynMemory = static_cast<uint32_t>(value);
    return CPI::RC_OK;
}

long ApplicationC::readArticleNb(PropertiesC& properties)
{
    unsigned long value = 0;
    properties.getProperty(&value);
    if (value == 0) {
        return syntaxPanic("Invalid value of ArticleNb");
    }
    m_articleNb = static_cast<uint32_t>(value);
    return CPI::RC_OK;
}

long ApplicationC::readAPIVersion(PropertiesC& properties)
{
    char value[KEY_SIZE];
    properties.getProperty(value, sizeof value);
    // Major and minor are separate whole numbers: "1.10" gives 1 and 10, which is not the same as
    // "1.1". Text after the minor number is ignored.
    const char* p = value;
    const unsigned long major = readDecimal(p);
    if (!expect(p, '.')) {
        return syntaxPanic("Wrong format of API version");
    }
    const unsigned long minor = readDecimal(p);
    m_apiVersion = VersionC(major, minor);
    return CPI::RC_OK;
}

// Expects id, name, major.minor and m or o, optionally followed by e or g and then a or o.
// "17,Foo,1.2,m" gives id 17, version 1.2, mandatory, to be complied with by Foo's own version.
// For the words just the first letter counts, so "mandatory" works as well as "m".
long ApplicationC::readDependency(PropertiesC& properties)
{
    static constexpr const char* WRONG = "Wrong format of dependency";
    char value[KEY_SIZE];
    properties.getProperty(value, sizeof value);
    const char* p = value;
    ApplicationDepC dep;
    dep.setAppId(readDecimal(p));
    if (!expect(p, ',')) {
        return syntaxPanic(WRONG);
    }
    p = skipBlanks(p);
    const char* comma = std::strchr(p, ',');
    if (!comma) {
        return syntaxPanic(WRONG);
    }
    // The name is everything up to the comma; blanks in front of it are dropped, but those between
    // name and comma are kept.
    dep.setShortName(std::string(p, comma).c_str());
    p = comma + 1;
    const unsigned long major = readDecimal(p);
    if (!expect(p, '.')) {
        return syntaxPanic(WRONG);
    }
    const unsigned long minor = readDecimal(p);
    dep.setVersion(VersionC(major, minor));
    if (!expect(p, ',')) {
        return syntaxPanic(WRONG);
    }
    p = skipBlanks(p);
    if (*p == 'm') {
        dep.setType(ApplicationDepC::DEP_MANDATORY);
    } else if (*p == 'o') {
        dep.setType(ApplicationDepC::DEP_OPTIONAL);
    } else {
        return syntaxPanic(WRONG);
    }
    const char* optional = std::strchr(p, ',');
    if (!optional) {
        dep.setCompareMode(ApplicationDepC::COMPARE_COMPLY);
        // Without the optional fields, id 0 means the dependency is on the firmware and its API
        // version is compared; any other id compares the application's own version.
        dep.setVersionType(dep.getAppId() == 0 ? ApplicationDepC::VERSION_API : ApplicationDepC::VERSION_OWN);
    } else {
        p = skipBlanks(optional + 1);
        if (*p == 'e') {
            dep.setCompareMode(ApplicationDepC::COMPARE_EQUAL);
        } else if (*p == 'g') {
            dep.setCompareMode(ApplicationDepC::COMPARE_COMPLY);
        } else {
            return syntaxPanic(WRONG);
        }
        // The two optional fields come as a pair: a compare mode without a version type is a
        // syntax error.
        const char* kind = std::strchr(p, ',');
        if (!kind) {
            return syntaxPanic(WRONG);
        }
        p = skipBlanks(kind + 1);
        if (*p == 'a') {
            dep.setVersionType(ApplicationDepC::VERSION_API);
        } else if (*p == 'o') {
            dep.setVersionType(ApplicationDepC::VERSION_OWN);
        } else {
            return syntaxPanic(WRONG);
        }
    }
    try {
        // The vector is created with the first dependency, so other methods take a null m_deps to
        // mean that there are none.
        if (!m_deps) {
            m_deps = std::make_unique<std::vector<ApplicationDepC>>();
        }
        m_deps->push_back(dep);
    } catch (const std::bad_alloc&) {
        return CPI::RC_NOMEMORY;
    }
    return CPI::RC_OK;
}

// Called on the application that is depended upon, not on the dependent one: dep says which of
// this object's two versions counts and how strictly it is compared.
bool ApplicationC::checkAgainstDependency(const ApplicationDepC& dep) const
{
    const VersionC& mine = dep.getVersionType() == ApplicationDepC::VERSION_API ? m_apiVersion : m_version;
    if (dep.getCompareMode() == ApplicationDepC::COMPARE_COMPLY) {
        return mine.isCompliantWith(dep.getVersion());
    }
    return mine == dep.getVersion();
}

// Checks the three installed files against each other. The sys file carries its own header and
// body; the module is a bare body in the dll file, so its length and checksum come from the header
// in the app file.
long ApplicationC::checkValidity() const
{
    const std::string propertyPath = systemFile("sys");
    const std::string headerPath = systemFile("app");
    const std::string modulePath = systemFile("dll");
    if (propertyPath.empty() || headerPath.empty() || modulePath.empty()) {
        return CPI::RC_NOTOK;
    }
    BaseFileC properties;
    if (properties.setSource(propertyPath.c_str()) != CPI::RC_OK || properties.readHeader() != CPI::RC_OK ||
        properties.checkHeaderCRC() != CPI::RC_OK || properties.checkBodyCRC() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    BaseFileC moduleHeader;
    if (moduleHeader.setSource(headerPath.c_str()) != CPI::RC_OK || moduleHeader.readHeader() != CPI::RC_OK ||
        moduleHeader.checkHeaderCRC() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    unsigned long size = 0;
    // The length is compared first, and the checksum below then runs over exactly that many bytes.
    // For a packed module both refer to the packed file, before loadIntoRamOsSpec unpacks it.
    if (BSS::HAL::PathMapC::sys_GetFileSize(modulePath.c_str(), &size) != CPI::RC_OK ||
        size != moduleHeader.getHeader().ulBodyLength) {
        return CPI::RC_NOTOK;
    }
    // The module is code that will run: its bytes must be those its header
    // vouches for, not only their number.
    std::ifstream module(modulePath, std::ios::in | std::ios::binary);
    unsigned short crc = 0;
    if (!module.is_open() || BSS::UTI::CRC16C::calc(module, size, crc) != CPI::RC_OK ||
        crc != moduleHeader.getHeader().uiBodyCRC) {
        return CPI::RC_NOTOK;
    }
    // Equal release dates tie the properties to the module; files left from two different releases
    // could each be intact and still not belong together.
    if (properties.getReleaseDate().getDate() != moduleHeader.getReleaseDate().getDate()) {
        return CPI::RC_NOTOK;
    }
    return CPI::RC_OK;
}

// Null when the application has no manager, so callers pass it to the conditional guard.
BSS::TSK::LockC* ApplicationC::managerLock() const
{
    return m_manager ? &m_manager->getLock() : nullptr;
}

// A null entry just loads the application, and an empty one calls the default entry named by
// entryName. Starting a running application is allowed: it adds a use and calls the entry again. A
// null result discards the entry's value.
long ApplicationC::start(const char* entry, unsigned long param1, unsigned long param2, unsigned long* result)
{
    // The manager's lock first: an install or uninstall holds it while it
    // takes this application's lock, and the dependencies are looked up in
    // the manager's list while this lock is held.
    BSS::TSK::CondGuardC listGuard(managerLock());
    BSS::TSK::GuardC guard(m_stateLock);
    if (m_state != STATE_LOADED && m_state != STATE_RUNNING) {
        return RC_APP_STATE;
    }
    if (checkValidity() != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    long rc = loadIntoRam();
    if (rc != CPI::RC_OK) {
        return rc;
    }
    if (entry) {
        rc = callEntry(entry, param1, param2, result);
        // Gives back the one use taken by loadIntoRam above. If others still use the application,
        // its module stays loaded.
        if (rc != CPI::RC_OK) {
            (void)unloadFromRam(); // the entry's failure is the answer
            return rc;
        }
    }
    return CPI::RC_OK;
}

// Gives back one use. After two starts the count is 2: the first stop lowers it to 1 and the
// application keeps running, the second reaches 0 and releases the module.
long ApplicationC::stop()
{
    BSS::TSK::CondGuardC listGuard(managerLock()); // as in start
    BSS::TSK::GuardC guard(m_stateLock);
    if (m_state != STATE_RUNNING) {
        return RC_APP_STATE;
    }
    // Stopped either way; a module the system could not release is reported.
    return unloadFromRam();
}

// Only changes the state, after which start and stop refuse with RC_APP_STATE. A running
// application must be stopped first.
long ApplicationC::unload()
{
    BSS::TSK::GuardC guard(m_stateLock);
    if (m_state == STATE_RUNNING) {
        return RC_APP_STATE;
    }
    m_state = STATE_UNLOADED;
    return CPI::RC_OK;
}

// Takes one use and loads the module if this is the first. It calls itself for the dependencies
// through loadDepsIntoRam, so a dependency used by two applications is loaded once and counted
// twice.
long ApplicationC::loadIntoRam()
{
    if (m_appId == 0) {
        return CPI::RC_OK;
    }
    // Counted before anything can fail, so that unloadFromRam in the error path below brings the
    // count back to 0 and cleans up whatever was already loaded.
    ++m_useCnt;
    if (m_state == STATE_RUNNING) {
        return CPI::RC_OK;
    }
    long rc = loadDepsIntoRam();
    if (rc == CPI::RC_OK) {
        if (m_manager) {
            AppPtr self(this);
            m_manager->fireBeforeStartingEvent(self);
        }
        rc = loadIntoRamOsSpec();
    }
    if (rc != CPI::RC_OK) {
        (void)unloadFromRam(); // the load's failure is the answer
        return rc;
    }
    // Set only after success. The error path above therefore finds another state, and
    // unloadFromRam sends no stopping event for an application that never ran.
    m_state = STATE_RUNNING;
    return CPI::RC_OK;
}

// A mandatory dependency that is missing, unsuitable or fails to load stops the loop and releases
// those already loaded. An optional one is passed over in the same cases.
long ApplicationC::loadDepsIntoRam()
{
    if (!m_deps) {
        return CPI::RC_OK;
    }
    long rc = CPI::RC_OK;
    for (ApplicationDepC& dep : *m_deps) {
        const bool mandatory = dep.getType() == ApplicationDepC::DEP_MANDATORY;
        AppPtr app;
        if (m_manager) {
            (void)m_manager->getApp(dep.getAppId(), &app); // none leaves it empty
        }
        if (!app) {
            if (mandatory) {
                rc = RC_APP_DEPENDENCY;
                break;
            }
            continue;
        }
        if (!app->checkAgainstDependency(dep)) {
            if (mandatory) {
                // An unsuitable firmware version gets its own code, so that the caller can tell it
                // from a problem with another application.
                rc = dep.getAppId() == 0 ? RC_APP_FIRMWARE : RC_APP_DEPENDENCY;
                break;
            }
            continue;
        }
        if (app->loadIntoRam() == CPI::RC_OK) {
            // Records that this application holds a use of the dependency. unloadDepsFromRam
            // returns just the uses marked this way, and an optional dependency that was passed
            // over stays unmarked.
            dep.setState(ApplicationDepC::DEP_LOADED);
        } else if (mandatory) {
            rc = RC_APP_DEPENDENCY;
            break;
        }
    }
    if (rc != CPI::RC_OK) {
        (void)unloadDepsFromRam(); // the dependency's failure is the answer
    }
    return rc;
}

long ApplicationC::unloadDepsFromRam()
{
    if (!m_deps) {
        return CPI::RC_OK;
    }
    // Every dependency is let go; the first that cannot release its module
    // is the answer.
    long rc = CPI::RC_OK;
    // Runs backwards, so dependencies are released in the reverse order of loading.
    for (auto it = m_deps->rbegin(); it != m_deps->rend(); ++it) {
        if (it->getState() != ApplicationDepC::DEP_LOADED) {
            continue;
        }
        AppPtr app;
        if (m_manager) {
            (void)m_manager->getApp(it->getAppId(), &app); // none leaves it empty
        }
        if (app) {
            // The release stands in the initializer and so runs for every dependency found, even
            // after an earlier one has failed; the condition only decides whether its result is
            // kept.
            if (const long released = app->unloadFromRam(); rc == CPI::RC_OK) {
                rc = released;
            }
        }
        // Cleared whatever the outcome, so a second call, as when loadIntoRam cleans up after
        // loadDepsIntoRam, does not give the same use back twice.
        it->setState(ApplicationDepC::DEP_NOT_LOADED);
    }
    return rc;
}

long ApplicationC::loadIntoRamOsSpec()
{
    std::string modulePath = systemFile("dll");
    if (modulePath.empty()) {
        return RC_APP_BIND;
    }
    // The installed file stays packed; the unpacked copy goes to the RAM disk, and that copy is
    // what gets opened.
    if (m_compressed) {
        const std::string unpacked = std::string(BSS::HAL::PathMapC::getDRamDiskPath()) + m_shortName + ".dll";
        if (decompress(modulePath.c_str(), unpacked.c_str()) != CPI::RC_OK) {
            loaderLog().logPrintf("ApplicationC: can't unpack module '%s'\n", modulePath.c_str());
            return RC_APP_BIND;
        }
        modulePath = unpacked;
    }
    auto module = std::make_unique<OS::ModuleC>();
    if (!module->open(modulePath.c_str())) {
        loaderLog().logPrintf("ApplicationC: can't load module '%s': %s\n", modulePath.c_str(),
                              module->lastError().c_str());
        std::printf("ApplicationC: can't load module '%s': %s\n", modulePath.c_str(), module->lastError().c_str());
        return RC_APP_BIND;
    }
    // Stored only once it is open, so a non-null m_module means a loaded module. It must be set
    // before the lookup of the init function, which is optional: a module without one still loads.
    m_module = std::move(module);
    if (auto init = reinterpret_cast<InitEntryT>(m_module->symbol(entryName("_Init").c_str()))) {
        init();
    }
    return CPI::RC_OK;
}

long ApplicationC::callEntry(const char* entry, unsigned long param1, unsigned long param2, unsigned long* result)
{
    const std::string name = *entry ? std::string(entry) : entryName("_Main");
    // Without a module, as for id 0 where loadIntoRam loads nothing, the lookup is skipped and the
    // call fails like one for an unknown entry. In both cases result is left untouched.
    auto main = m_module ? reinterpret_cast<MainEntryT>(m_module->symbol(name.c_str())) : nullptr;
    if (!main) {
        loaderLog().logPrintf("ApplicationC: no entry '%s'\n", name.c_str());
        return CPI::RC_NOTOK;
    }
    const uint32_t value = main(static_cast<uint32_t>(param1), static_cast<uint32_t>(param2));
    if (result) {
        *result = value;
    }
    return CPI::RC_OK;
}

// Gives back one use; the module, the state and the dependencies change only when the last one
// goes. It also serves as clean-up after a failed load, so it copes with a missing module and a
// state other than running.
long ApplicationC::unloadFromRam()
{
    if (m_appId == 0) {
        return CPI::RC_OK;
    }
    if (m_useCnt > 0) {
        --m_useCnt;
    }
    if (m_useCnt > 0) {
        return CPI::RC_OK;
    }
    // The module goes before its dependencies, since its clear function may still call into them.
    const long released = unloadFromRamOsSpec();
    if (m_state == STATE_RUNNING) {
        m_state = STATE_LOADED;
        if (m_manager) {
            AppPtr self(this);
            m_manager->fireAfterStoppingEvent(self);
        }
    }
    const long deps = unloadDepsFromRam();
    // The module's own failure takes precedence over one from the dependencies, which have been
    // released in either case.
    return released != CPI::RC_OK ? released : deps;
}

long ApplicationC::unloadFromRamOsSpec()
{
    if (!m_module) {
        return CPI::RC_OK;
    }
    // The clear function is code inside the module, so it has to run before close. Like the init
    // function, it may be absent.
    if (auto clear = reinterpret_cast<InitEntryT>(m_module->symbol(entryName("_Clear").c_str()))) {
        clear();
    }
    const bool released = m_module->close();
    // Dropped even if close failed, so a later start opens the module afresh.
    m_module.reset();
    return released ? CPI::RC_OK : CPI::RC_NOTOK;
}

// Unpacks a stream of literal runs and back references that follows a prefix of four bytes, which
// is read but not evaluated. On failure the output may be incomplete, and loadIntoRamOsSpec then
// does not open it.
long ApplicationC::decompress(const char* packed, const char* unpacked)
{
    std::ifstream in(packed, std::ios::in | std::ios::binary);
    std::ofstream out(unpacked, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!in.is_open() || !out.is_open()) {
        return CPI::RC_NOTOK;
    }
    char prefix[4];
    if (!in.read(prefix, sizeof prefix)) {
        return CPI::RC_NOTOK;
    }
    // Back references reach at most one window back, so the window alone
    // holds every byte they can copy.
    unsigned char window[UNPACK_WINDOW];
    unsigned long produced = 0;
    // The window doubles as output buffer: it is written out each time it fills up, and the rest
    // follows after the main loop. produced counts all bytes so far, and its remainder is the next
    // free place.
    auto put = [&](unsigned char byte) {
        window[produced % UNPACK_WINDOW] = byte;
        ++produced;
        if (produced % UNPACK_WINDOW == 0) {
            out.write(reinterpret_cast<const char*>(window), UNPACK_WINDOW);
        }
    };
    // The comparison uses the int from get, because after the cast an end of file would look like
    // the byte 255.
    auto next = [&](unsigned char& byte) {
        const int c = in.get();
        byte = static_cast<unsigned char>(c);
        return c != std::char_traits<char>::eof();
    };
    unsigned char control = 0;
    // The input may end only here, between two items. An end inside a run or a reference is a
    // failure.
    while (next(control)) {
        // A control byte below 32 announces one literal byte more than its value, so 0 stands for
        // one byte and 31 for 32.
        if (control < 32) {
            for (unsigned i = 0; i <= control; ++i) {
                unsigned char byte;
                if (!next(byte)) {
                    return CPI::RC_NOTOK;
                }
                put(byte);
            }
        } else {
            // The top three bits hold the length and the low five the high part of the distance.
            // Control 66 followed by byte 10 gives length 2, so 4 bytes are copied, from a
            // distance of 2 * 256 + 10 + 1 = 523.
            unsigned long length = control >> 5;
            unsigned char byte;
            // 7 means that another length byte follows and is added, so the longest copy is 7 +
            // 255 + 2 = 264 bytes. This byte comes before the one for the distance.
            if (length == 7) {
                if (!next(byte)) {
                    return CPI::RC_NOTOK;
                }
                length += byte;
            }
            if (!next(byte)) {
                return CPI::RC_NOTOK;
            }
            const unsigned long distance = ((control & 31ul) << 8) + byte + 1;
            // Also keeps produced - distance below from wrapping around and from reading places in
            // the window that have not been filled.
            if (distance > produced) {
                return CPI::RC_NOTOK; // before the first unpacked byte: a corrupt module
            }
            // Copies byte by byte, as put advances produced each time and a reference may overlap
            // its own output: distance 1 repeats the last byte length + 2 times.
            for (unsigned long i = 0; i < length + 2; ++i) {
                put(window[(produced - distance) % UNPACK_WINDOW]);
            }
        }
        if (!out) {
            return CPI::RC_NOTOK;
        }
    }
    // The loop ends the same way at the end of the file and on a read error; only bad tells the
    // two apart.
    if (in.bad()) {
        return CPI::RC_NOTOK;
    }
    // Writes the part of the window not yet flushed by put. If the output is an exact multiple of
    // the window, this is 0 bytes.
    out.write(reinterpret_cast<const char*>(window), static_cast<std::streamsize>(produced % UNPACK_WINDOW));
    out.flush();
    return out ? CPI::RC_OK : CPI::RC_NOTOK;
}

} // namespace LOD::APP
