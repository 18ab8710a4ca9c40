#pragma once
// Starting a firmware, application or language load from a file that is
// already on a memory device. Each object serves one request; the file
// name must be a plain name in the directory of its kind on that device.
#include <string>

namespace CSC::AXC {
class AblExchangeControllerC;
}

namespace OWI {

class MsgStartDownloadC {
public:
    MsgStartDownloadC() = default;
    virtual ~MsgStartDownloadC() = default;
    MsgStartDownloadC(const MsgStartDownloadC&) = delete;
    MsgStartDownloadC& operator=(const MsgStartDownloadC&) = delete;

    // Result of OWI::ResultT.
    virtual unsigned char start(unsigned char device, const char* fileName) = 0;

protected:
    // The file's host path in the directory of `kind` on `device`: 0, 8
    // when the device has no such directory, 2 when the name is not a plain
    // file name that stays in it (a path, ".", "..", a control character or
    // a symbolic link leading out).
    static unsigned char loadPath(unsigned char device, unsigned char kind, const char* fileName, std::string& path);
};

class MsgStartFirmwareDownloadC : public MsgStartDownloadC {
public:
    // 8 without path or loader, 2 for a name that leaves its directory, 5
    // when the loader refuses.
    unsigned char start(unsigned char device, const char* fileName) override;
};

class MsgStartApplicationDownloadC : public MsgStartDownloadC {
public:
    // 8 without path or loader, 2 for a name that leaves its directory, 10
    // when the device has no room for it, 9 when its file cannot be read, 5
    // for any other failure.
    unsigned char start(unsigned char device, const char* fileName) override;
};

class MsgStartLanguageDownloadC : public MsgStartDownloadC {
public:
    explicit MsgStartLanguageDownloadC(CSC::AXC::AblExchangeControllerC* exchange) : m_exchange(exchange) {}
    // 8 without path or exchange controller, 2 for a name that leaves its
    // directory or a load the application side refused, 5 when the request
    // cannot be delivered.
    unsigned char start(unsigned char device, const char* fileName) override;

private:
    CSC::AXC::AblExchangeControllerC* m_exchange;
};

} // namespace OWI
