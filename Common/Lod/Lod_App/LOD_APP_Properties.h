#pragma once
// Reads a property file: a single-object file whose body is text, one
// "key = value" per line.
#include "Lod/LOD_BaseFile.h"

#include <fstream>

namespace LOD::APP {

class PropertiesC : public BaseFileC {
public:
    static constexpr unsigned LINE_SIZE = 200;

    ~PropertiesC() override;

    // Sets the source and reads the header, leaving the source at the
    // first text line.
    [[nodiscard]] long load(const char* path);
    [[nodiscard]] long load(std::istream& in);

    // Reads the next property line; false at the end of the body.
    bool hasNextKey();
    void getNextKey(char* buf, unsigned long size) const;
    // The current value, empty when the line has none.
    void getProperty(char* buf, unsigned long size) const;
    // The current value as decimal (leading digits), 0 when there is none.
    void getProperty(unsigned long* value) const;
    // Looks `key` up from the start of the body; RC_NA when no line has it.
    [[nodiscard]] long getProperty(const char* key, char* buf, unsigned long size);
    [[nodiscard]] long getProperty(const char* key, unsigned long* value);

private:
    bool getNextPropertyLine();
    [[nodiscard]] long findKey(const char* key);

    std::ifstream m_ownFile;
    std::istream* m_in = nullptr;
    char m_line[LINE_SIZE] = {};
    const char* m_key = nullptr;
    const char* m_value = nullptr;
};

} // namespace LOD::APP
