#pragma once
// The stake-out's marks in the status word of a design point. Staking a
// point sets STAKED and clears CLEARED_WHEN_STAKED in one change; the
// closest-point search can pass over points with STAKED set. The deleted
// bit is the job database's own (ODM::TechnicalPointC::c_deleted).

namespace STO::PointStatus {

inline constexpr unsigned long STAKED = 0x8;
inline constexpr unsigned long CLEARED_WHEN_STAKED = 0x4;

} // namespace STO::PointStatus
