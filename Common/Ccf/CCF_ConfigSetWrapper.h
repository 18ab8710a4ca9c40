#pragma once
// Exportable set files (".xfg"): a common physical header, then QX2 message
// 253 carrying the user set file byte for byte and, when the set has one,
// message 254 carrying its archive. Names are eight digits ("%08u"), the
// lowest free one in the device's Config directory.
#include <cstdio>

namespace LOD::LGE {
struct CommonPhyHdrT;
}

namespace CCF {

class InfoConfigC;

class ConfigSetWrapperC {
public:
    static constexpr unsigned short MAX_MESSAGE = 10000;
    static constexpr unsigned short MAX_FILE_READ = 9995;
    static constexpr unsigned short MAX_UNPACK_READ = 20000;
    static constexpr unsigned char MSG_SET_FILE = 253;
    static constexpr unsigned char MSG_ARCHIVE = 254;
    static constexpr unsigned short TYPE_RECEIVER_SET = 510;
    static constexpr unsigned short TYPE_OTHER_SET = 520;
    static constexpr unsigned short FORMAT_MINOR = 3;

    virtual ~ConfigSetWrapperC() = default;

    // Packs the RAM disk's set named by `info` into `directory` (the Config
    // directory of `device`); `info` then names the eight-digit file.
    [[nodiscard]] long packConfigSet(InfoConfigC& info, unsigned char device, const char* directory);
    // Unpacks into new set and archive files on the RAM disk; RC_SET_INCOMPL
    // for a complete unpacking of an older format.
    [[nodiscard]] long unpackConfigSet(const char* path, InfoConfigC& info);
    [[nodiscard]] long readExportableHeader(const char* path, InfoConfigC& info);

private:
    [[nodiscard]] static long readFileToBuffer(std::FILE* file, char* buffer, unsigned short& count);
    [[nodiscard]] static long writeHeaderToFile(std::FILE* file, LOD::LGE::CommonPhyHdrT& header, unsigned short& count);
    [[nodiscard]] static long readHeaderFromFile(std::FILE* file, LOD::LGE::CommonPhyHdrT& header, unsigned short& count);
    [[nodiscard]] static long getUniqueConfigSetFileName(unsigned char device, const char* extension, char* name);
    // Reads `file` (at most MAX_FILE_READ bytes) and frames it as message
    // `id` in `message`; its length in `length`.
    [[nodiscard]] static long frameFile(std::FILE* file, unsigned char id, unsigned char* message, unsigned short& length);
};

// Lists the CF card's user sets through the configurator and copies each
// entry once; checks no result.
void testConfigList();

} // namespace CCF
