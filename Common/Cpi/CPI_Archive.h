#pragma once
// Archives: small buffers of tagged values that an application writes and
// reads back in the same order, stored as one record per application number
// and key in an archive file (".afg"). Three kinds differ only in the file:
// the active (or a bound) user configuration set's archive, the system
// archive and the temporary archive.
//
// Record (little-endian): 0x9C 0xAE, application (4), key (4), length =
// data + 20 (2), version (4), QX2 checksum of bytes 2-15 (2), data, QX2
// checksum of the data (2).
//
// A store replaces the whole file (written aside, flushed and renamed over
// it), so a writer that dies leaves the file as it was before or after the
// store. A load takes a record only when it is whole and its data checksum
// holds; otherwise it fails and says why, and nothing of the record is kept.
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace CCF {
class CommonConfigSetProxyC;
}

namespace CPI {

class ArchiveDataC;

class ArchiveC {
public:
    static constexpr uint32_t BUFFER_SIZE = 10240;
    // Longest string a read accepts, in bytes with the terminator; a target
    // buffer must hold this many bytes.
    static constexpr uint16_t MAX_READ_STRING = 512;
    static constexpr unsigned long UNUSABLE = 0xFFFFFFFF;
    // Longer strings are not written: their length would not fit 16 bits.
    static constexpr uint16_t MAX_WRITE_STRING = 65534;

    ArchiveC(unsigned long application, unsigned long key);
    // Ready for writing with the version given.
    ArchiveC(unsigned long application, unsigned long key, unsigned long version);
    ArchiveC(const ArchiveC& other);
    ArchiveC& operator=(const ArchiveC& other);
    virtual ~ArchiveC();

    // Why the last Load failed (LOAD_OK before any and after a success).
    enum LoadResultT {
        LOAD_OK,
        LOAD_REFUSED,    // wrong state, unusable numbers or no path
        LOAD_NO_FILE,    // no archive file
        LOAD_NO_RECORD,  // the file holds no record of the numbers
        LOAD_DAMAGED,    // the record is cut short or its data checksum is wrong
        LOAD_READ_ERROR, // the file could not be read
    };

    virtual bool Load() { return false; }
    virtual bool Store() { return false; }
    virtual void Clear();

    // Appends this archive's record as a store writes it (built-in archive
    // file images).
    void appendRecordTo(std::vector<unsigned char>& image) const;

    [[nodiscard]] LoadResultT GetLoadResult() const;
    // The last load failure in words; "" after a success.
    [[nodiscard]] const char* GetLoadFailureReason() const;

    bool SetVersionNumber(unsigned long version);
    bool GetVersionNumber(unsigned long* version) const;

    // Values that do not fit into the free bytes are dropped.
    ArchiveC& operator<<(const char* value);
    ArchiveC& operator<<(const char16_t* value);
    ArchiveC& operator<<(char value);
    ArchiveC& operator<<(unsigned char value);
    ArchiveC& operator<<(bool value);
    ArchiveC& operator<<(short value);
    ArchiveC& operator<<(unsigned short value);
    ArchiveC& operator<<(long value);          // stored as 32 bits
    ArchiveC& operator<<(unsigned long value); // stored as 32 bits
    ArchiveC& operator<<(float value);
    ArchiveC& operator<<(double value);

    // A value of another tag leaves the target and the position unchanged.
    // The read position (bytes of the data taken so far) tells a reader
    // whether a value was taken.
    [[nodiscard]] uint32_t GetReadPosition() const;
    ArchiveC& operator>>(char* value);
    ArchiveC& operator>>(char16_t* value);
    ArchiveC& operator>>(char& value);
    ArchiveC& operator>>(unsigned char& value);
    ArchiveC& operator>>(bool& value);
    ArchiveC& operator>>(short& value);
    ArchiveC& operator>>(unsigned short& value);
    ArchiveC& operator>>(long& value);
    ArchiveC& operator>>(unsigned long& value);
    ArchiveC& operator>>(float& value);
    ArchiveC& operator>>(double& value);

protected:
    ArchiveDataC* GetDataClass() const { return m_poData; }
    // The record of this archive from, or into, the archive file `path`.
    // A failed load keeps its reason and leaves the buffer empty.
    bool loadFrom(const char* path);
    // Notes a load refused before the file is read.
    bool refuseLoad(const char* reason);
    bool storeTo(const char* path);

private:
    template <class T>
    ArchiveC& putValue(unsigned char tag, T value);
    template <class T>
    ArchiveC& getValue(unsigned char tag, T& value);
    // The place for `length` bytes after the tag, written and counted; null
    // in the read state or without room.
    unsigned char* reserve(unsigned char tag, uint32_t length);
    // Reads a string record's length; false (position unchanged) for another tag.
    bool getString(unsigned char tag, unsigned char* target);

    ArchiveDataC* m_poData;
};

// Archive of the user configuration set the archive is bound to, or of the
// active one; the file is named by the set's file name.
class ConfigSetArchiveC : public ArchiveC {
public:
    using ArchiveC::ArchiveC;

    // Units of a configuration-set name the archive keeps and gives back.
    static constexpr unsigned NAME_UNITS = 128;

    bool Load() override;
    bool Store() override;
    void Clear() override;

    void SetConfigSetProxy(BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC>& proxy);
    bool SetConfigSetName(const char16_t* name);
    bool GetConfigSetName(char16_t* name) const;

private:
    bool buildPath(char* path) const;
};

class SystemArchiveC : public ArchiveC {
public:
    using ArchiveC::ArchiveC;

    bool Load() override;
    bool Store() override;
    void SetConfigSetProxy(BSS::UTI::SmartPtrC<CCF::CommonConfigSetProxyC>& proxy);

private:
    bool buildPath(char* path) const;
};

// Kept until the next start only; its stores are not announced.
class TemporaryArchiveC : public ArchiveC {
public:
    using ArchiveC::ArchiveC;

    bool Load() override;
    bool Store() override;

private:
    static bool buildPath(char* path);
};

} // namespace CPI
