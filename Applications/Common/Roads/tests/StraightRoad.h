#pragma once
// A straight road in a real job for the set-out tests: a centreline of
// 200 m from (1000, 2000) in the direction 0.3 (counter-clockwise from
// east) rising at 2 %, its edges at 3.5 m either side falling at a 2 %
// crossfall and the toes of a 1:2 batter 4 m beyond them, 2 m lower: five
// layer stringlines in sequence order toe, edge, centreline, edge, toe.
// Expected numbers come from setout_expected.py, which builds the road
// from these numbers itself.
#include "RoadJob.h"
#include "RoadPeer.h"

#include "WYM_Layer.h"
#include "WYM_Stringline.h"

#include "GMP_Line.h"
#include "GMP_Polyline2D.h"
#include "GMP_Polyline3D.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

namespace WymTest {

class StraightRoadFixture : public RoadJobFixture {
protected:
    static constexpr double X0 = 1000, Y0 = 2000, TH0 = 0.3, LENGTH = 200, H0 = 100, GRADE = 0.02;
    struct StringT {
        const char16_t* name;
        double offset, dh;
        unsigned long sequence;
    };
    // Index 2 is the centreline.
    static constexpr StringT STRINGS[] = {{u"LT", -7.5, -2.07, 1}, {u"LE", -3.5, -0.07, 2}, {u"CL", 0, 0, 3},
                                          {u"RE", 3.5, -0.07, 4},  {u"RT", 7.5, -2.07, 5}};
    static constexpr int COUNT = 5;

    static GMP::Point3DC Plan(double x, double y) { return GMP::Point3DC(x, y, std::nan("")); }
    static GMP::Point3DC At(double d, double o)
    {
        return Plan(X0 + d * std::cos(TH0) + o * std::sin(TH0), Y0 + d * std::sin(TH0) - o * std::cos(TH0));
    }

    void SetUp() override
    {
        RoadJobFixture::SetUp();
        m_peerInput << std::setprecision(17) << "road " << X0 << ' ' << Y0 << ' ' << TH0 << ' ' << H0 << ' ' << GRADE
                    << '\n';
        Begin();
        for (int k = 0; k < COUNT; ++k) {
            const StringT& s = STRINGS[k];
            GMP::Polyline3DC line;
            // Two segments, so that a stringline has a vertex inside.
            ASSERT_EQ(0, line.AddSegment(GMP::LineC(At(0, s.offset), At(LENGTH / 2, s.offset))));
            ASSERT_EQ(0, line.AddSegment(GMP::LineC(At(LENGTH / 2, s.offset), At(LENGTH, s.offset))));
            if (k != 2 || m_centrelineHeights) {
                ASSERT_EQ(0, line.GetVerticalAlignment()->AddSegment(
                                 GMP::LineC(Plan(0, H0 + s.dh), Plan(LENGTH, H0 + s.dh + GRADE * LENGTH))));
            }
            m_ids[k] = AddPolyline(s.name, line);
            m_peerInput << "string " << k << ' ' << s.offset << ' ' << s.dh << '\n';
        }
        AddStationing(m_ids[2], m_ids[2], 0, 0, 0, LENGTH / 2);
        AddStationing(m_ids[2], m_ids[2], 1, 0, LENGTH / 2, LENGTH);
        Commit();

        auto layer = std::make_unique<WYM::LayerC>();
        layer->SetFeatureID(u"ROAD");
        for (int k = 0; k < COUNT; ++k) {
            auto* s = new WYM::StringlineC();
            s->SetUniqueId(m_ids[k]);
            s->SetStringlineName(StringC(STRINGS[k].name));
            s->SetSequenceNumber(STRINGS[k].sequence);
            layer->AddStringline(s);
            if (k == 2) {
                layer->SetCenterline(s);
            }
        }
        for (unsigned short i = 0; i < layer->GetStringlineCount(false, false); ++i) {
            layer->GetStringline(i)->SetLayer(layer.get());
        }
        ASSERT_TRUE(layer->LoadGeometry());
        ASSERT_TRUE(layer->InitialiseStationing());
        m_layer = layer.get();
        m_wizard->AppendLayer(std::move(layer));
        ASSERT_TRUE(m_wizard->SetSelectedLayer(0));
    }

    // The peer's answers to the queries, one row each.
    std::vector<std::vector<double>> Peer(const std::string& queries)
    {
        return pythonPeer("setout_expected.py", m_peerInput.str() + queries);
    }

    // False before SetUp: a centreline in plan only, without heights.
    bool m_centrelineHeights = true;
    std::ostringstream m_peerInput;
    unsigned long m_ids[COUNT] = {};
    WYM::LayerC* m_layer = nullptr;
};

} // namespace WymTest
