/*
 * Prepares the receiver's configuration folders, debug file and replay log on the host.
 * FolderC::prepare() works in a fixed order: folders, the user set if none is there, the system
 * set, the debug file and last the log; the first failure ends it with its reason in `error`. The
 * constructor gives the drive roots to the path map, so it has to run before a path is asked for.
 * Both sets go through writeSetFile(), which starts from a whole image and replaces single records
 * in it.
 */
#include "FieldDayFolder.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "Ccf/CCF_NetConfigItem.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cmn/CMN_DBG_DbgConfigurator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Qcf/QCF_DefaultImage.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SYS_CorvoSystemConfigSet.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"
#include "Qcf/QCF_USR_DefaultConfigSet.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace FieldDay {

namespace {

// The built-in sets of a receiver whose default configuration id is 5 are
// static, RTK rover and RTK reference; the day starts from the rover's.
constexpr unsigned long RTK_DEFAULT_CONFIG_ID = 5;
// Index into the list above, counted from 0: static 0, RTK rover 1, RTK reference 2.
constexpr unsigned long RTK_ROVER_SET = 1;
// The position engine's code of the base's dual-frequency receiver, which
// its stream does not tell.
constexpr unsigned char BASE_RECEIVER_IN_ENGINE = 17;

// Modified Julian date of the host clock, the time stamp of a set made now.
double todayMjd()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    // 40587 is the Modified Julian date of 1 January 1970, where the clock's count starts, and a
    // day has 86400 seconds: 43200 seconds after that start give 40587.5.
    return 40587.0 + static_cast<double>(seconds) / 86400.0;
}

// The result is false in every case, so that a caller can store the reason and leave in one
// statement, as `return failed(...)` or `return ok || failed(...)`.
bool failed(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// The set file at `path` made from `image` with the records of `items`
// replaced, under a temporary name renamed into place: a run cut short
// leaves the file as it was or whole.
bool writeSetFile(const std::filesystem::path& path, const std::vector<unsigned char>& image,
                  const std::vector<CDT::SimpleIndexedFileC::RecordT>& items, std::string& error)
{
    // The suffix goes after the full name, so the temporary file lies in the same folder, where a
    // rename can replace the target in one step. A leftover "x.ffg.new" has the extension ".new"
    // and is not taken for a set by holdsUserSet().
    const std::filesystem::path temporary = path.string() + ".new";
    if (!QCF::DEF::writeImage(temporary.c_str(), image)) {
        return failed(error, "cannot write " + temporary.string());
    }
    CDT::SimpleIndexedFileC file(temporary.c_str());
    if (file.open() != CPI::RC_OK) {
        return failed(error, "cannot open " + temporary.string());
    }
    for (const CDT::SimpleIndexedFileC::RecordT& item : items) {
        // A record without data counts as a failure and is not passed to update(). On this way out
        // the temporary file stays behind, but `path` has not been touched yet.
        if (item.data.empty() || file.update(item.slot, static_cast<unsigned short>(item.data.size()),
                                             item.data.data()) != CPI::RC_OK) {
            (void)file.close();
            return failed(error, "cannot write record " + std::to_string(item.slot) + " of " + temporary.string());
        }
    }
    // Closed, and the result checked, before the rename: a file that could not be finished must
    // not take the place of the good one.
    if (file.close() != CPI::RC_OK) {
        return failed(error, "cannot close " + temporary.string());
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    return !ec || failed(error, "cannot rename " + temporary.string() + ": " + ec.message());
}

// Reads the file byte for byte. A file that cannot be opened gives an empty vector, the same as an
// empty file.
std::vector<unsigned char> fileImage(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty string means that the lookup failed; prepare() checks for it before the other methods
// use the folder. They append file names directly, so the path has to end with its separator.
std::string configDirectory(unsigned char kind)
{
    char path[CCF::CONFIG_PATH_SIZE] = {};
    return CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, kind, path) ? std::string(path) : std::string();
}

// A folder that cannot be opened counts as holding no set: with `ec` given, the iterator then
// starts at its end instead of throwing.
bool holdsUserSet(const std::filesystem::path& directory)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension) {
            // The extension is compared in lower case, so "SET1.FFG" counts too. The inner cast is
            // needed because tolower() is undefined for negative char values.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (extension == ".ffg") {
            return true;
        }
    }
    return false;
}

// Text that does not fit is cut, and the terminating zero is kept: with a size of 4, "abcdef"
// becomes "abc".
void copyText(char* to, std::size_t size, const std::string& text)
{
    std::snprintf(to, size, "%s", text.c_str());
}

} // namespace

FolderC::FolderC(const std::string& root, const std::string& card)
{
    BSS::HAL::PathMapC::setRootPath(root.c_str());
    BSS::HAL::PathMapC::setCFCardPath(card.c_str());
}

// The same path serves prepare(), which writes the log's start, and the feed, which appends to it;
// both must therefore be given the same root.
std::filesystem::path FolderC::logPath() const
{
    return CMN::DBG::DbgConfiguratorC::getDebugDirectory() + LOG_NAME;
}

bool FolderC::prepare(const CasterT& caster, const RecordingC& recording, std::string& error) const
{
    for (unsigned char kind : {CCF::DIR_SYSTEM, CCF::DIR_CONFIG}) {
        const std::string directory = configDirectory(kind);
        std::error_code ec;
        // create_directories() also returns false when the folder is already there, so its result
        // is dropped by the comma and the error code decides.
        if (directory.empty() || (std::filesystem::create_directories(directory, ec), ec)) {
            return failed(error, "cannot make the configuration folder " + directory);
        }
    }
    // Must be asked before writeUserSet() runs, since that adds a .ffg file and would turn the
    // answer round. writeSystemSet() needs the same answer to know whether to select the new set.
    const bool fresh = !holdsUserSet(configDirectory(CCF::DIR_CONFIG));
    if (fresh && !writeUserSet(caster, error)) {
        return false;
    }
    if (!writeSystemSet(caster, fresh, error) || !nameLogInDebugFile(error)) {
        return false;
    }
    // Truncating drops the epochs that an earlier feed appended behind the start.
    std::ofstream log(logPath(), std::ios::binary | std::ios::trunc);
    const BytesT start = recording.logStart();
    log.write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
    // Closing flushes what is still buffered, so a write that fails only now is seen by the fail()
    // test below.
    log.close();
    return !log.fail() || failed(error, "cannot write " + logPath().string());
}

bool FolderC::writeSystemSet(const CasterT& caster, bool selectOwnSet, std::string& error) const
{
    const std::filesystem::path path = configDirectory(CCF::DIR_SYSTEM) + CCF::SYS::CommonSystemConfigSetC::FILE_NAME;
    std::error_code ec;
    // Defaults are made only when there is no system set; an existing one is taken as the base and
    // keeps its other records.
    if (!std::filesystem::exists(path, ec)) {
        // The system set the receiver makes at its first start, and its
        // archive beside it.
        QCF::SYS::CorvoSystemConfigSetC defaults;
        defaults.createDefaultConfig();
    }
    CCF::NetConfigC network;
    // A reference into `network`: the changes to the port end up in the record made from it below.
    CCF::NetConfigC::PortEntryT& entry = network.getPort(CASTER_NET_PORT);
    entry.mode = CCF::NetConfigC::MODE_CLIENT;
    entry.remoteAddress = CCF::NetConfigItemC::toAddress("127.0.0.1");
    entry.remotePort = caster.port;
    std::vector<CDT::SimpleIndexedFileC::RecordT> items{QCF::DEF::itemRecord(network, CCF::NetConfigC::ID)};
    // Only when the user set has just been made. On later runs the record is left out, and the
    // user's own choice of active set stands.
    if (selectOwnSet) {
        CCF::ConfigSetConfigC selection;
        selection.setName(SET_NAME);
        items.push_back(QCF::DEF::itemRecord(selection, CCF::ConfigSetConfigC::ID));
    }
    // The file is read back whole and serves as its own image, so the records not in `items` are
    // carried over unchanged.
    return writeSetFile(path, fileImage(path), items, error);
}

bool FolderC::writeUserSet(const CasterT& caster, std::string& error) const
{
    const std::string directory = configDirectory(CCF::DIR_CONFIG);
    char name[16] = {};
    // One free name, without extension, serves both files of the set: the .ffg with the set and
    // the .afg with the archive.
    if (!CCF::findFreeConfigSetName(directory.c_str(), ".ffg", name)) {
        return failed(error, "no free set name in " + directory);
    }
    QCF::USR::DefaultConfigSetC defaults;
    const unsigned char* set = defaults.getFWDefConfigData(RTK_DEFAULT_CONFIG_ID, RTK_ROVER_SET);
    const unsigned char* archive = defaults.getApplDefConfigData(RTK_DEFAULT_CONFIG_ID, RTK_ROVER_SET);
    // The built-in data comes as a pointer and a separate size, so each size must be asked with
    // the same id and set number as its pointer.
    const std::vector<unsigned char> setImage(
        set, set + defaults.getFWDefConfigDataSize(RTK_DEFAULT_CONFIG_ID, RTK_ROVER_SET));
    const std::vector<unsigned char> archiveImage(
        archive, archive + defaults.getApplDefConfigDataSize(RTK_DEFAULT_CONFIG_ID, RTK_ROVER_SET));

    CCF::InfoConfigC info;
    info.setName(SET_NAME);
    info.setDescription(u"Recorded baseline");
    info.setCreatorText(u"field-day");
    info.setTimeStamp(todayMjd());
    info.setSetKind(CCF::InfoConfigC::SET_NORMAL);
    info.setConfigCreator(QCF::USR::CorvoUserConfigSetC::CONFIG_CREATOR);

    QCF::RtmeInConfigItemC input;
    input.setActive(true);
    input.setPort(CASTER_PORT_NUMBER);
    input.m_ucFormat = QCF::FORMAT_RTCM3;
    input.m_ucAcceptance = QCF::RtmeInConfigItemC::ACCEPT_ANY;
    // The same number that RecordingC::load() gives the RTCM generator, so that the station set
    // here and the one in the stream agree.
    input.m_usRtcm3StationId = RealBaseline::kBaseStation;
    CSC::convertPosRcvTypeToRcvType(BASE_RECEIVER_IN_ENGINE, input.m_ucRefReceiverType);
    input.m_ucCasterType = QCF::CASTER_NTRIP;
    copyText(input.m_szNtripUser, sizeof input.m_szNtripUser, caster.user);
    copyText(input.m_szNtripPassword, sizeof input.m_szNtripPassword, caster.password);
    copyText(input.m_szNtripMountPoint, sizeof input.m_szNtripMountPoint, caster.mountPoint);
    QCF::RtmeInConfigC inputs;
    // The list is replaced, not extended: the day's input is the only item in the record.
    inputs.m_vecItems = {input};

    // Records of a user set are numbered from the set's base id, so an item whose ID is BASE_ID +
    // 3 goes to slot 3. The system set above uses the IDs as they are.
    const unsigned short base = CCF::USR::CommonUserConfigSetC::BASE_ID;
    const std::vector<CDT::SimpleIndexedFileC::RecordT> items{
        QCF::DEF::itemRecord(info, static_cast<unsigned short>(CCF::InfoConfigC::ID - base)),
        QCF::DEF::itemRecord(inputs, static_cast<unsigned short>(QCF::RtmeInConfigC::ID - base))};
    // The archive first: a set listed without it would come up with the
    // applications' settings lost.
    const std::string archivePath = directory + name + ".afg";
    if (!QCF::DEF::writeImage(archivePath.c_str(), archiveImage)) {
        return failed(error, "cannot write " + archivePath);
    }
    return writeSetFile(directory + name + ".ffg", setImage, items, error);
}

// Rewrites the debug file with its other lines kept in order and exactly one QX2REP line, placed
// at the end, so repeated runs do not pile up entries.
bool FolderC::nameLogInDebugFile(std::string& error) const
{
    const std::filesystem::path path = CMN::DBG::DbgConfiguratorC::getFilePath();
    std::error_code ec;
    // The error code is not looked at here: without the folder, writing the temporary file below
    // fails and reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ostringstream kept;
    {
        // A file that is not there yet simply yields no lines. The block closes the stream before
        // the file is replaced.
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            // Only the first six characters count, in this exact case: "QX2REP old.qx2 0x01" is
            // dropped, while a shorter line compares unequal and is kept.
            if (line.compare(0, 6, "QX2REP") != 0) {
                kept << line << '\n';
            }
        }
    }
    // Played as fast as it comes: the feed paces the epochs.
    kept << "QX2REP " << LOG_NAME << " 0x02\n";
    const std::filesystem::path temporary = path.string() + ".new";
    std::ofstream out(temporary, std::ios::trunc);
    out << kept.str();
    out.close();
    if (out.fail()) {
        return failed(error, "cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, path, ec);
    return !ec || failed(error, "cannot rename " + temporary.string() + ": " + ec.message());
}

} // namespace FieldDay
