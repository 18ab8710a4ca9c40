/*
 * Builds eleven controllers from one maker over a shared port, checks that none is null, and reads
 * the type number back from one export instrument. The inner block ends the lives of the
 * controllers and then the maker, so the check after it sees what get() returns once the maker is
 * gone.
 */
#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <memory>

namespace CDV::COM::TEST {
namespace {

// The running system's maker makes a controller for every radio, the
// gateway and every export instrument, and is the maker in use while it lives.
TEST(SystemMakerTest, MakesTheRadiosTheGatewayAndTheInstruments)
{
    // Declared outside the block so that it outlives every controller that was given its address.
    InBetweenPortC port;
    {
        SystemDevControllerMakerC maker;
        EXPECT_EQ(&maker, DevControllerMakerI::get());
        // The array takes ownership of the raw pointers; as it is declared after the maker, it is
        // destroyed before it.
        const std::unique_ptr<DevControllerC> made[] = {
            std::unique_ptr<DevControllerC>(maker.makePacCrest(&port)),
            std::unique_ptr<DevControllerC>(maker.makePacCrRFM(&port)),
            std::unique_ptr<DevControllerC>(maker.makeSat3AS(&port)),
            std::unique_ptr<DevControllerC>(maker.makeSat2AS(&port, false)),
            std::unique_ptr<DevControllerC>(maker.makeSat2AS(&port, true)),
            std::unique_ptr<DevControllerC>(maker.makeATRXM500(&port)),
            std::unique_ptr<DevControllerC>(maker.makeRelaygate(&port, 2)),
            std::unique_ptr<DevControllerC>(maker.makeGeodimeter(&port, 2, 40)),
            std::unique_ptr<DevControllerC>(maker.makeZeissRec500(&port, 2, 41)),
            std::unique_ptr<DevControllerC>(maker.makeSokkiaSDR33(&port, 2, 42)),
            std::unique_ptr<DevControllerC>(maker.makeArvenaSpruce(&port, 2, 43)),
        };
        for (const auto& controller : made) {
            EXPECT_NE(nullptr, controller);
        }
        unsigned short type = 0;
        // Index 8, counted from zero, is the makeZeissRec500 entry, made with 41; a new entry
        // above it shifts the index. The type starts at 0, so the 41 must come from getType.
        auto* instrument = dynamic_cast<CDV::EJB::ExportJobBaseControllerC*>(made[8].get());
        ASSERT_NE(nullptr, instrument);
        EXPECT_EQ(CPI::RC_OK, instrument->getType(type));
        EXPECT_EQ(41, type);
    }
    EXPECT_EQ(nullptr, DevControllerMakerI::get());
}

} // namespace
} // namespace CDV::COM::TEST
