/*
 * Lists the files of one kind on a memory device page by page and sends each page in the port's
 * encoding. list() drives the exchange: a first request resets everything and lets start() turn
 * the file kind into a search path for the inherited file list, then fillPage() steps through the
 * matches while addEntry() converts each one. Later requests need m_running, which start() sets
 * once the search is set up. m_page outlives the request so that it can be sent again, and its
 * lastPage flag ends the paging.
 */
#include "Owi/OWI_MsgDirectoryOfMemory.h"

#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Dat/DAT_DatManager.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "Owi/OWI_MsgFilePath.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace OWI {

namespace {

constexpr unsigned char MSG_DIRECTORY_OF_MEMORY_RAM_DISK = 2;
using CDT::FIL::KIND_CONFIGURATION_SET;
using CDT::FIL::KIND_RAW_DATA_ALIAS;
using CDT::FIL::KIND_RING_BUFFER_ALIAS;

constexpr unsigned char RING_BUFFER_RECORDERS = 10;
constexpr unsigned char RAW_DATA_RECORDER = 10;

// Decides both whether an entry gets start and end times and whether the file being written is
// looked up.
bool withTimes(unsigned char kind)
{
    return kind == KIND_RAW_DATA_ALIAS || kind == KIND_RING_BUFFER_ALIAS;
}

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace

MsgDirectoryOfMemoryC::MsgDirectoryOfMemoryC(SubControllerC* subController, bool binary)
    : m_subController(subController), m_binary(binary)
{
    if (subController == nullptr) {
        SYS_PANIC("m_pSubController != 0:%lx, %lx", 0, 0);
    }
}

// Runs before each new listing and after a failed setup. Forgetting the current file matters
// because its name would otherwise be compared with the entries of the next listing.
void MsgDirectoryOfMemoryC::stop()
{
    abort();
    m_running = false;
    m_page = DirectoryPageT{};
    m_currentFile[0] = '\0';
    m_currentKnown = false;
    m_fileKind = 200;
}

bool MsgDirectoryOfMemoryC::findCurrentFile(unsigned char fileKind)
{
    DAT::DatManagerC* manager = m_subController->getContainer().getDatManager();
    if (manager == nullptr) {
        return false;
    }
    DAT::MDB::MultiMDBControlC& logging = *manager->getMultiMDBControl();
    DAT::MDB::RingBufferStatusDataT status;
    bool found = false;
    if (fileKind == KIND_RING_BUFFER_ALIAS) {
        // The first slot from 0 to 9 that reports a status wins; later slots are not asked.
        for (unsigned char slot = 0; slot < RING_BUFFER_RECORDERS && !found; ++slot) {
            found = logging.getRingBufferStatus(slot, status) == CPI::RC_OK;
        }
    } else {
        found = logging.getRingBufferInfo(RAW_DATA_RECORDER, status) == CPI::RC_OK;
    }
    if (!found || status.fileName[0] == '\0') {
        return false;
    }
    // Only the part behind the last slash is kept, because addEntry compares it with listed file
    // names and start() puts the directory in front itself.
    copyName(m_currentFile, baseName(status.fileName));
    return true;
}

unsigned char MsgDirectoryOfMemoryC::start(unsigned char device, unsigned char fileKind, const char* pattern,
                                           bool currentOnly)
{
    BSS::HAL::HardwareControllerC* hardware = m_subController->getContainer().getHardwareController();
    if (hardware == nullptr) {
        return RESULT_NOT_AVAILABLE;
    }
    if (!hardware->getMemDeviceController()->isAvailable(static_cast<BSS::HAL::MemDeviceType>(device))) {
        // A device that is not available counts as an empty listing, not as an error.
        return sendEmptyPage();
    }
    std::string directory;
    if (!getKindDirectory(device, fileKind, directory)) {
        return RESULT_OUT_OF_RANGE;
    }
    std::string search;
    if (fileKind == FILE_KIND_PATTERN) {
        // The pattern comes with the request, and one that confineName refuses ends the request
        // before any search is set up.
        if (!CDT::FIL::PathMapC::confineName(directory, pattern, search)) {
            return RESULT_OUT_OF_RANGE;
        }
    } else if (fileKind == KIND_CONFIGURATION_SET) {
        // The RAM disk is searched for another extension than the other devices; addEntry evens
        // out the difference in the names it reports.
        search = directory + (device == MSG_DIRECTORY_OF_MEMORY_RAM_DISK ? "*.ffg" : "*.xfg");
    } else if (withTimes(fileKind) && currentOnly) {
        if (!findCurrentFile(fileKind)) {
            return sendEmptyPage();
        }
        // The search names exactly one file, and marking it as known lets addEntry flag it as the
        // current one.
        search = directory + m_currentFile;
        m_currentKnown = true;
    } else {
        // The wildcard is added in place to a character array, so the directory is copied into one
        // of fixed capacity first.
        char wildcard[CDT::FIL::PathMapC::PATH_CAPACITY];
        std::snprintf(wildcard, sizeof wildcard, "%s", directory.c_str());
        CDT::FIL::PathMapC::addFileExtensionWildcard(fileKind, wildcard);
        search = wildcard;
    }
    if (setup(search.c_str()) != CPI::RC_OK) {
        // Also undoes the current-file name and flag that may have been set above.
        stop();
        return RESULT_OUT_OF_RANGE;
    }
    m_fileKind = fileKind;
    m_running = true;
    if (withTimes(fileKind) && !currentOnly) {
        // A failed lookup does not end the listing; it only means that no entry is flagged as
        // being written.
        m_currentKnown = findCurrentFile(fileKind);
    }
    return RESULT_DONE;
}

// Needs a successful execute() before it, and relies on fillPage's loop to keep the count within
// the page.
void MsgDirectoryOfMemoryC::addEntry()
{
    const FileInformationT& file = getFileInformation();
    DirectoryPageT::EntryT& entry = m_page.entry[m_page.count++];
    entry.kind = m_fileKind;
    copyName(entry.name, file.name);
    entry.size = file.size;
    entry.modified = file.lastWriteTime;
    if (withTimes(m_fileKind)) {
        // The comparison ignores case, so the two names may differ in case and still mean the same
        // file.
        entry.currentFile = m_currentKnown && ::strcasecmp(file.name, m_currentFile) == 0 ? 1 : 0;
        const BSS::TIM::GpsTimeC start(file.creationTime);
        const BSS::TIM::GpsTimeC end(file.lastWriteTime);
        entry.startWeek = start.getWeek();
        entry.startMs = start.getMilliseconds();
        entry.endWeek = end.getWeek();
        entry.endMs = end.getMilliseconds();
    }
    if (m_fileKind == KIND_CONFIGURATION_SET) {
        if (char* dot = std::strrchr(entry.name, '.'); dot != nullptr && dot[1] != '\0') {
            // Only the first letter of the extension changes: "SITE.ffg" is reported as
            // "SITE.xfg", and a name ending in its dot is left alone.
            dot[1] = 'x';
        }
    }
}

unsigned char MsgDirectoryOfMemoryC::fillPage(unsigned char requestType)
{
    m_page = DirectoryPageT{};
    unsigned long matches = 0;
    if (getNumFileMatches(matches) != CPI::RC_OK) {
        return RESULT_OUT_OF_RANGE; // no listing set up to page through
    }
    if (matches == 0) {
        m_page.lastPage = 1;
        return sendPage();
    }
    for (unsigned i = 0; i < DirectoryPageT::MAX_ENTRIES; ++i) {
        // Only the first step of a new listing passes 0. The other steps pass 1 to move on, which
        // is also how a further page picks up behind the previous one.
        if (execute(i == 0 ? requestType : 1) != CPI::RC_OK) {
            return RESULT_OUT_OF_RANGE;
        }
        addEntry();
        // The flag comes with the last file itself, so a listing that ends exactly on a full page
        // is already marked as finished and needs no empty page after it.
        if (getFileInformation().lastFile != 0) {
            m_page.lastPage = 1;
            break;
        }
    }
    return sendPage();
}

unsigned char MsgDirectoryOfMemoryC::list(unsigned char device, unsigned char fileKind, unsigned char requestType,
                                          const char* pattern, bool currentOnly)
{
    if (requestType == 0) {
        stop();
    }
    if (!m_running) {
        if (requestType != 0) {
            return RESULT_OUT_OF_RANGE;
        }
        // start() may already have replied with an empty page. Its result can then be RESULT_DONE
        // while m_running is still false, and filling a page would send a second reply.
        if (const unsigned char result = start(device, fileKind, pattern, currentOnly);
            result != RESULT_DONE || !m_running) {
            return result;
        }
        return fillPage(0);
    }
    // Tested before the last-page check, so the final page can be repeated although no further
    // page can be requested.
    if (requestType == 2) {
        return sendPage();
    }
    if (m_page.lastPage != 0) {
        return RESULT_OUT_OF_RANGE;
    }
    return fillPage(1);
}

unsigned char MsgDirectoryOfMemoryC::sendEmptyPage()
{
    m_page = DirectoryPageT{};
    m_page.lastPage = 1;
    return sendPage();
}

unsigned char MsgDirectoryOfMemoryC::sendPage()
{
    const long sent = m_binary ? m_subController->getQX2Encoder().writeDirectory(m_page)
                               : m_subController->getTextEncoder().encodeDIR(m_page);
    return answerResult(m_binary, sent);
}

} // namespace OWI
