/*
 * Chooses the handle class for a parameter block from its projection kind, so that a caller who
 * holds only the base handle can reach the fields of the kind by a cast.
 */
#include "Api/ODM_DbProjectionParam.h"

namespace ODM {

API::BaseC* ProjectionParamC::GetApiBase() const
{
    // Kind and handle class must match: a PRJ_Utm block gets a DbUtmPrjParamC, whose accessors
    // need a UtmPrjParamC. A new kind needs its case here.
    switch (getProjectionKind()) {
    case PRJ_Undefined: return lazyApiBase<DbUndefinedPrjParamC>();
    case PRJ_TransverseMercator: return lazyApiBase<DbTransverseMercatorPrjParamC>();
    case PRJ_Utm: return lazyApiBase<DbUtmPrjParamC>();
    case PRJ_Lambert: return lazyApiBase<DbLambertPrjParamC>();
    case PRJ_Customized: return lazyApiBase<DbCustomizedPrjParamC>();
    case PRJ_ObliqueMercator: return lazyApiBase<DbObliqueMercatorPrjParamC>();
    case PRJ_CassiniSoldner: return lazyApiBase<DbCassiniSoldnerPrjParamC>();
    case PRJ_Mercator: return lazyApiBase<DbMercatorPrjParamC>();
    case PRJ_Lambert2: return lazyApiBase<DbLambert2PrjParamC>();
    case PRJ_PolarStereographic: return lazyApiBase<DbPolarStereographicPrjParamC>();
    case PRJ_RectifiedSkewedOrtho: return lazyApiBase<DbRectifiedSkewedOrthoPrjParamC>();
    case PRJ_DoubleStereographic: return lazyApiBase<DbDoubleStereographicPrjParamC>();
    }
    // Blocks are made only of the kinds above.
    return API::ImplObjectC::GetApiBase();
}

}  // namespace ODM
