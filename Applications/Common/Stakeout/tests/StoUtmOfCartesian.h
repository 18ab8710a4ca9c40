#pragma once
// WGS84 cartesian to UTM zone 54 north by PROJ: the grid of the job system
// the replayed surveys' jobs use, in which their screens' numbers are held
// against the independent solution.
#include <proj.h>

#include <array>

namespace STO::TEST {

class UtmOfCartesianC {
public:
    UtmOfCartesianC()
        : m_pj(proj_create(PJ_DEFAULT_CTX,
                           "+proj=pipeline +step +inv +proj=cart +ellps=WGS84 +step +proj=utm +zone=54 +ellps=WGS84"))
    {
    }
    ~UtmOfCartesianC() { proj_destroy(m_pj); }
    UtmOfCartesianC(const UtmOfCartesianC&) = delete;
    UtmOfCartesianC& operator=(const UtmOfCartesianC&) = delete;

    bool valid() const { return m_pj != nullptr; }
    // Northing, easting, ellipsoidal height.
    std::array<double, 3> of(const double xyz[3]) const
    {
        const PJ_COORD c = proj_trans(m_pj, PJ_FWD, proj_coord(xyz[0], xyz[1], xyz[2], 0.0));
        return {c.enu.n, c.enu.e, c.enu.u};
    }

private:
    PJ* m_pj;
};

} // namespace STO::TEST
