#pragma once
// The debug log file "loader" shared by the loaders and their managers.
namespace BSS::DBG {
class DbgLogFileC;
}

namespace LOD {

BSS::DBG::DbgLogFileC& loaderLog();

} // namespace LOD
