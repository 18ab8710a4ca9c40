#pragma once
// Reads a common physical header from a stream, checks its header and body
// CRCs, and writes a (possibly relocated) copy of a header to another
// stream. Source and destination are the caller's streams or files the
// object opens itself; it reads from or writes to one own file at a time.
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

#include <iosfwd>
#include <memory>

namespace LOD {

class BaseFileReaderI {
public:
    [[nodiscard]] virtual long setSource(std::istream& in) = 0;
    [[nodiscard]] virtual long setSource(const char* path) = 0;
    [[nodiscard]] virtual long readHeader() = 0;

protected:
    ~BaseFileReaderI() = default;
};

class BaseFileWriterI {
public:
    [[nodiscard]] virtual long setDest(std::ostream& out) = 0;
    [[nodiscard]] virtual long setDest(const char* path) = 0;
    [[nodiscard]] virtual long writeHeader() = 0;
    [[nodiscard]] virtual long takePhyHeader(const unsigned char* header) = 0;

protected:
    ~BaseFileWriterI() = default;
};

class BaseFileC : public BaseFileReaderI, public BaseFileWriterI {
public:
    BaseFileC();
    virtual ~BaseFileC();
    BaseFileC(const BaseFileC&) = delete;
    BaseFileC& operator=(const BaseFileC&) = delete;

    [[nodiscard]] long setSource(std::istream& in) override;
    [[nodiscard]] long setSource(const char* path) override;
    [[nodiscard]] long readHeader() override;
    [[nodiscard]] long checkHeaderCRC() const;
    // The source's position is the same afterwards.
    [[nodiscard]] long checkBodyCRC();

    [[nodiscard]] long setDest(std::ostream& out) override;
    [[nodiscard]] long setDest(const char* path) override;
    [[nodiscard]] long writeHeader() override;
    // Copies the header that starts at `header`, decodes it and stores its
    // length as the copy's body offset (the body of a single-object file
    // follows its header). The decoded body offset keeps the source's value.
    [[nodiscard]] long takePhyHeader(const unsigned char* header) override;

    const LGE::CommonPhyHdrT& getHeader() const { return m_header; }
    const BSS::TIM::ModJulC& getReleaseDate() const { return m_releaseDate; }
    const unsigned char* getRawHeader() const { return m_raw.get(); }

protected:
    [[nodiscard]] virtual long encodeHeader();
    [[nodiscard]] virtual long decodeHeader();
    void closeInternalStreams();
    // Replaces the raw header by `length` zeroed bytes; false without memory.
    [[nodiscard]] bool allocateRaw(unsigned long length);

    LGE::CommonPhyHdrT m_header;
    BSS::TIM::ModJulC m_releaseDate;
    std::unique_ptr<unsigned char[]> m_raw;
    unsigned long m_rawLength = 0;

private:
    [[nodiscard]] long checkHeader() const;

    std::istream* m_source = nullptr;
    std::ostream* m_dest = nullptr;
    std::unique_ptr<std::ifstream> m_ownIn;
    std::unique_ptr<std::ofstream> m_ownOut;
    bool m_ownStreamsOpen = false;
};

} // namespace LOD
