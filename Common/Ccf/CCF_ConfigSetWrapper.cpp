/*
 * Turns a set on the RAM disk into one exportable file and back. Packing frames the set file, and
 * the archive if it opens, as messages and appends them to a header that is written twice, because
 * the body's offset and length are known only later. Unpacking reads everything behind the header
 * into memory and checks each message before writing its content to a RAM disk file. The header
 * can also be read alone to describe a set without unpacking it.
 */
#include "Ccf/CCF_ConfigSetWrapper.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cdt/Cdt_Fil/CDT_FIL_RecordCommonFileHeader.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

#include <cstring>
#include <memory>

namespace CCF {

namespace {
// Closes a stream on every path.
struct FileCloserT {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileT = std::unique_ptr<std::FILE, FileCloserT>;

bool buildPath(char* path, const char* directory, const char* name, const char* extension)
{
    const int n = std::snprintf(path, CONFIG_PATH_SIZE, "%s%s%s", directory, name, extension);
    // snprintf returns the length the whole text would have had, so a value of CONFIG_PATH_SIZE or
    // more means the path was cut.
    return n > 0 && static_cast<unsigned>(n) < CONFIG_PATH_SIZE;
}

bool writeAll(std::FILE* file, const void* bytes, size_t count)
{
    return std::fwrite(bytes, 1, count, file) == count;
}
} // namespace

long ConfigSetWrapperC::readFileToBuffer(std::FILE* file, char* buffer, unsigned short& count)
{
    // At most 9995 bytes are requested, so the count fits 16 bits. An empty file and a read that
    // fails at once both give 0 and are refused.
    count = static_cast<unsigned short>(std::fread(buffer, 1, MAX_FILE_READ, file));
    return count == 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long ConfigSetWrapperC::writeHeaderToFile(std::FILE* file, LOD::LGE::CommonPhyHdrT& header, unsigned short& count)
{
    const short length = CDT::FIL::RecordWriterCommonFileHeaderC::write(file, header);
    // The failure value must be caught before the cast, which would turn -1 into a length of
    // 65535.
    if (length == -1) {
        return CPI::RC_NOTOK;
    }
    count = static_cast<unsigned short>(length);
    return CPI::RC_OK;
}

long ConfigSetWrapperC::readHeaderFromFile(std::FILE* file, LOD::LGE::CommonPhyHdrT& header, unsigned short& count)
{
    const short length = CDT::FIL::RecordReaderCommonFileHeaderC::read(file, header);
    if (length == -1) {
        return CPI::RC_NOTOK;
    }
    count = static_cast<unsigned short>(length);
    return CPI::RC_OK;
}

long ConfigSetWrapperC::getUniqueConfigSetFileName(unsigned char device, const char* extension, char* name)
{
    char directory[CONFIG_PATH_SIZE];
    if (!getConfigDirectory(device, DIR_CONFIG, directory)) {
        return CPI::RC_FATAL;
    }
    // Nothing is created here, so the name is free only until some file takes it; the caller
    // creates its own file afterwards.
    return findFreeConfigSetName(directory, extension, name) ? CPI::RC_OK : CPI::RC_NOTOK;
}

long ConfigSetWrapperC::frameFile(std::FILE* file, unsigned char id, unsigned char* message, unsigned short& length)
{
    unsigned short count = 0;
    // The content goes directly to byte 5, behind the room for the message's leading bytes, so
    // framing needs no second buffer. 5 + 9995 is MAX_MESSAGE, which keeps the read inside
    // `message`.
    if (readFileToBuffer(file, reinterpret_cast<char*>(message + 5), count) != CPI::RC_OK) {
        return CPI::RC_NOTOK;
    }
    length = CIO::QX2::wrapQX2Msg(id, -1, count, MAX_MESSAGE, message);
    return length == 0 ? CPI::RC_FATAL : CPI::RC_OK;
}

long ConfigSetWrapperC::packConfigSet(InfoConfigC& info, unsigned char device, const char* directory)
{
    LOD::LGE::CommonPhyHdrT header;
    // readExportableHeader reverses this choice: 510 becomes creator 1 again, while every other
    // type becomes creator 2.
    header.uiObjectType = info.getConfigCreator() == 1 ? TYPE_RECEIVER_SET : TYPE_OTHER_SET;
    header.uiMinorVersion = FORMAT_MINOR;
    header.uiMajorVersion = 0;
    header.uiNativeNameLength = static_cast<uint8_t>(BSS_UTI_wcslen(info.getName()));
    // The length counts characters, so a name of 5 takes 10 bytes. No terminator is copied; the
    // reader adds its own.
    std::memcpy(header.wszNativeName, info.getName(), header.uiNativeNameLength * sizeof(char16_t));
    BSS_UTI_WCharToAscii(info.getName(), header.szName);
    header.uiNameLength = static_cast<uint8_t>(std::strlen(header.szName));
    header.uiHeaderFormat = 1;
    const BSS::TIM::YmdhmsC now = BSS::TIM::YmdhmsC::getCurrentTime();
    header.ucDay = now.day;
    header.ucMonth = now.month;
    header.uiYear = now.year;

    char ramConfig[CONFIG_PATH_SIZE];
    char path[CONFIG_PATH_SIZE];
    // The source is always the RAM disk; `device` only decides where a free output name is looked
    // for.
    if (!getConfigDirectory(DEVICE_RAM_DISK, DIR_CONFIG, ramConfig) ||
        !buildPath(path, ramConfig, info.getFileName(), ".ffg")) {
        return CPI::RC_NA;
    }
    auto message = std::make_unique<unsigned char[]>(MAX_MESSAGE);
    unsigned short setLength = 0;
    {
        // The set is read and framed before the output is created, so a failure up to here leaves
        // no file to remove.
        FileT set(std::fopen(path, "rb"));
        if (!set) {
            return CPI::RC_NA;
        }
        if (const long rc = frameFile(set.get(), MSG_SET_FILE, message.get(), setLength); rc != CPI::RC_OK) {
            return rc;
        }
    }
    char name[16];
    if (getUniqueConfigSetFileName(device, ".xfg", name) != CPI::RC_OK) {
        return CPI::RC_FATAL;
    }
    char output[CONFIG_PATH_SIZE];
    if (!buildPath(output, directory, name, ".xfg")) {
        return CPI::RC_IVPARAM;
    }
    FileT out(std::fopen(output, "w+b"));
    if (!out) {
        return CPI::RC_IVPARAM;
    }
    // Closes the stream before removing the file, so that a partly written export neither remains
    // nor keeps its number occupied.
    const auto fail = [&](long rc) {
        out.reset();
        std::remove(output);
        return rc;
    };
    unsigned short headerLength = 0;
    if (writeHeaderToFile(out.get(), header, headerLength) != CPI::RC_OK) {
        return fail(CPI::RC_NOTOK);
    }
    // The first header reserves the space at the start of the file, and its written length is
    // where the body begins.
    header.ulBodyOffset = headerLength;
    uint32_t body = 0;
    if (!writeAll(out.get(), message.get(), setLength)) {
        return fail(CPI::RC_NOTOK);
    }
    body += setLength;
    if (!buildPath(path, ramConfig, info.getFileName(), ".afg")) {
        return fail(CPI::RC_NOTOK);
    }
    // An archive that cannot be opened is taken as a set without one, and the export then holds a
    // single message.
    if (FileT archive{std::fopen(path, "rb")}) {
        unsigned short archiveLength = 0;
        // Reuses the message buffer, which is possible only because the set's message has already
        // been written out.
        if (const long rc = frameFile(archive.get(), MSG_ARCHIVE, message.get(), archiveLength); rc != CPI::RC_OK) {
            return fail(rc);
        }
        if (!writeAll(out.get(), message.get(), archiveLength)) {
            return fail(CPI::RC_NOTOK);
        }
        body += archiveLength;
    }
    // Counts whole messages, framing included: messages of 1007 and 207 bytes give 1214.
    header.ulBodyLength = body;
    // The second header overwrites the first with offset and length filled in. It has to come out
    // just as long as the first, or it would run into the body.
    if (std::fseek(out.get(), 0, SEEK_SET) != 0 || writeHeaderToFile(out.get(), header, headerLength) != CPI::RC_OK ||
        std::fflush(out.get()) != 0) {
        return fail(CPI::RC_NOTOK);
    }
    // release gives up ownership so that the stream is not closed twice. The result counts,
    // because closing can still report a write error.
    if (std::fclose(out.release()) != 0) {
        std::remove(output);
        return CPI::RC_NOTOK;
    }
    // `info` gets its new file name only after the export is complete; on every failure it keeps
    // the RAM disk name.
    info.setFileName(name);
    return CPI::RC_OK;
}

long ConfigSetWrapperC::unpackConfigSet(const char* path, InfoConfigC& info)
{
    LOD::LGE::CommonPhyHdrT header;
    auto data = std::make_unique<unsigned char[]>(MAX_UNPACK_READ);
    size_t count = 0;
    {
        FileT in(std::fopen(path, "rb"));
        if (!in) {
            return CPI::RC_NA;
        }
        unsigned short headerLength = 0;
        if (readHeaderFromFile(in.get(), header, headerLength) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
        // Older minor versions up to 3 are accepted and reported at the end; a newer minor or
        // another major version is refused before any file is written.
        if (header.uiReserved != 0 || header.uiMajorVersion != 0 || header.uiMinorVersion > FORMAT_MINOR) {
            return CPI::RC_IVVERSION;
        }
        count = std::fread(data.get(), 1, MAX_UNPACK_READ, in.get());
    }
    // A completely filled buffer may mean that more data follows, so it counts as too long; the
    // largest accepted body is 19999 bytes.
    if (count == 0 || count == MAX_UNPACK_READ) {
        return CPI::RC_IVRESULT;
    }
    char name[16];
    char directory[CONFIG_PATH_SIZE];
    // Set and archive share this one name and differ only in extension, which is how packConfigSet
    // finds the pair.
    if (getUniqueConfigSetFileName(DEVICE_RAM_DISK, ".ffg", name) != CPI::RC_OK ||
        !getConfigDirectory(DEVICE_RAM_DISK, DIR_CONFIG, directory)) {
        return CPI::RC_FATAL;
    }
    size_t position = 0;
    for (unsigned written = 0;;) {
        const unsigned char* message = data.get() + position;
        const size_t left = count - position;
        // The stored length is read only when 4 bytes are there; otherwise 0 makes the check below
        // fail.
        const unsigned length = left >= 4 ? CIO::QX2::storedQX2Length(message) : 0;
        // The length is checked against what was read before the checksum reads behind it.
        if (left < 5 || length < 5 || position + length + 2 > count || !CIO::QX2::isCorrectQX2(message)) {
            return CPI::RC_IVRESULT;
        }
        char target[CONFIG_PATH_SIZE];
        // Any identifier other than MSG_SET_FILE is written as the archive.
        if (!buildPath(target, directory, name, message[4] == MSG_SET_FILE ? ".ffg" : ".afg")) {
            return CPI::RC_FATAL;
        }
        FileT out(std::fopen(target, "wb"));
        if (!out) {
            return CPI::RC_FATAL;
        }
        // The content starts at byte 5. The check above guarantees a length of at least 5, so the
        // subtraction cannot wrap.
        const bool ok = writeAll(out.get(), message + 5, length - 5);
        // Closing stands first in the condition so that it happens even when the write failed.
        if (std::fclose(out.release()) != 0 || !ok) {
            std::remove(target);
            return CPI::RC_NOTOK;
        }
        // The stored length leaves out the last two bytes of a message: 100 bytes of content give
        // a length of 105, and the next message starts 107 bytes on.
        position += length + 2;
        // Fewer than 5 remaining bytes cannot hold a message, so they end the loop without an
        // error. Otherwise the counter goes to 1 after the first message and ends the loop at 2,
        // and anything behind the second message is ignored.
        if (count - position < 5 || ++written == 2) {
            info.setFileName(name);
            return header.uiMinorVersion == FORMAT_MINOR ? CPI::RC_OK : CPI::RC_SET_INCOMPL;
        }
    }
}

long ConfigSetWrapperC::readExportableHeader(const char* path, InfoConfigC& info)
{
    LOD::LGE::CommonPhyHdrT header;
    {
        FileT in(std::fopen(path, "rb"));
        if (!in) {
            return CPI::RC_NA;
        }
        unsigned short headerLength = 0;
        if (readHeaderFromFile(in.get(), header, headerLength) != CPI::RC_OK) {
            return CPI::RC_NOTOK;
        }
    }
    // Major and minor version are not looked at here, so a set that unpackConfigSet refuses for
    // its version can still be described.
    if (header.uiReserved != 0) {
        return CPI::RC_IVVERSION;
    }
    info.setDefault();
    char16_t name[InfoConfigC::TEXT_LENGTH] = {};
    // The length comes from the file, so it is capped one below the array size; the zeroed array
    // then supplies the terminator.
    const unsigned length = header.uiNativeNameLength < InfoConfigC::TEXT_LENGTH ? header.uiNativeNameLength
                                                                                 : InfoConfigC::TEXT_LENGTH - 1;
    std::memcpy(name, header.wszNativeName, length * sizeof(char16_t));
    info.setName(name);
    info.setConfigCreator(header.uiObjectType == TYPE_RECEIVER_SET ? 1 : 2);
    BSS::TIM::YmdhmsC date;
    date.year = header.uiYear;
    date.month = header.ucMonth;
    date.day = header.ucDay;
    info.setTimeStamp(BSS::TIM::ModJulC(date).getDate());

    char copy[BSS::HAL::PathMapC::PARSE_LIMIT + 1];
    char dir[BSS::HAL::PathMapC::PARSE_LIMIT + 1];
    char file[BSS::HAL::PathMapC::PARSE_LIMIT + 1];
    char ext[BSS::HAL::PathMapC::PARSE_LIMIT + 1];
    // Must come before the copy: the buffers hold PARSE_LIMIT characters and a terminator, and
    // strcpy checks nothing.
    if (std::strlen(path) > BSS::HAL::PathMapC::PARSE_LIMIT) {
        return CPI::RC_FATAL;
    }
    std::strcpy(copy, path);
    if (BSS::HAL::PathMapC::parseFilePath(copy, nullptr, nullptr, dir, file, ext) != CPI::RC_OK) {
        return CPI::RC_FATAL;
    }
    info.setFileName(file);
    return CPI::RC_OK;
}

void testConfigList()
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_panicDbg("poConfigurator", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    ConfigSetListC list;
    configurator->getConfigSetList(1, list);
    // One object is assigned again for each element, so copy assignment is what runs here.
    InfoConfigC entry;
    for (size_t i = 0; i < list.size(); ++i) {
        entry = list[i];
    }
}

} // namespace CCF
