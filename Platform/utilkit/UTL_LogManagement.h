#pragma once
// Trace and assertion lines of the survey applications.
//
// Decisions of this library:
// - Every line goes to "utilkit.log" in the CF card's "dbg/log/" folder,
//   appended as "<source>(<line>) <level in hex>: <text>", one line per
//   call (a line break is added when the text has none). Without that folder
//   the line is dropped: logging never fails the caller and never throws.
// - The format follows UTL_Format.h, so "%s" and "%ws" both print the text
//   argument given, narrow or wide; the file is UTF-8.
// - Callable from any thread; lines never interleave.
// - Levels are kept as given; none is filtered out. Those in use:
//   LEVEL_ASSERT for failed expectations, 100 for caught database errors,
//   4 for progress lines.
#include "utilkit/UTL_Format.h"

#include <array>

namespace UTL {

class LogManagementC {
public:
    static constexpr unsigned long LEVEL_ASSERT = 0x80000000ul;
    static constexpr const char* FILE_NAME = "utilkit.log";

    LogManagementC() = delete;

    template <class... Args>
    static void Log(const char* source, int line, unsigned long level, const char* format, const Args&... args)
    {
        const std::array<FormatArgT, sizeof...(Args)> list{MakeFormatArg(args)...};
        Write(source, line, level, format, list);
    }

private:
    static void Write(const char* source, int line, unsigned long level, const char* format,
                      std::span<const FormatArgT> args);
};

} // namespace UTL
