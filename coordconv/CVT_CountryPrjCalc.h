#pragma once
// The country-specific projections. Each carries its own ellipsoid
// constants, origin and area; a point outside the area throws 21 with the
// projection's text. One class per country, each in its own source file.

namespace CVT {

// Swiss oblique conformal cylindrical projection (origin 600000 / 200000).
class SwissPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// New Zealand Map Grid: complex polynomials on the International ellipsoid.
class NewZealandPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Rectified skew orthomorphic projection of Malaya with fixed parameters.
class MalayaPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Hungarian oblique conformal cylindrical projection (EOV).
class HungaryPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Netherlands stereographic double projection (origin 155000 / 463000); no area.
class NetherlandsPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Finnish Gauss-Krüger zones of 3° (KKJ), the zone digit leading the easting.
class FinlandPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Krovak projection of the Czech Republic and Slovakia (S-JTSK): positive
// southing first, westing second, no false origin.
class KrovakPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Romanian Stereo 70 by the polynomials of the official conversion.
class RomaniaPrjCalcC {
public:
    static void geo2Grid(double lat, double lon, double& north, double& east);
    static void grid2Geo(double north, double east, double& lat, double& lon);
};

// Danish local systems: UTM on the International ellipsoid, then a
// two-dimensional polynomial into the local grid (easting growing west).
class DenmarkPrjCalcC {
public:
    enum class RegionT { Bornholm, Jylland, Sjaelland };

    static void geo2Grid(RegionT region, double lat, double lon, double& north, double& east);
    static void grid2Geo(RegionT region, double north, double east, double& lat, double& lon);
};

} // namespace CVT
