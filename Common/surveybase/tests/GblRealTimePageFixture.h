#pragma once
// What the tests of the real-time mode page and its sub-pages share: the
// configuration screen fixture, a real-time mode model of the current set
// in a chosen mode and data format (as the page hands it to a sub-page),
// the items stored in the set and the message boxes shown (headless: a
// box without a queued answer gives its default). The sensor and measurement states a
// test sets are taken back after it.
#include "GBL_ConfigRealTimeModeModel.h"
#include "GblConfigScreenFixture.h"
#include "GblScreenValues.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_SystemState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GBL::TEST {

class RealTimePageFixture : public ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        ABL::MessageAnswersC::SetHeadless(true); // a box without a queued answer gives its default
    }
    void TearDown() override
    {
        ABL::MessageAnswersC::SetHeadless(false);
        ABL::SystemStateC::Instance()->SetSensorActivated(false);
        ABL::SystemStateC::Instance()->SetMeasurementRunning(false);
        if (m_rtm != nullptr) {
            m_rtm->Release();
            m_rtm = nullptr;
        }
        ConfigScreenFixture::TearDown();
    }

    // The model of the current set, switched to `mode` and `data`.
    ConfigRealTimeModeModelC* RtmModel(ConfigRealTimeModeModelC::RealTimeModeT mode,
                                       ConfigRealTimeModeModelC::RealTimeDataT data)
    {
        if (m_rtm != nullptr) {
            m_rtm->Release();
        }
        m_rtm = new ConfigRealTimeModeModelC;
        m_rtm->AddRef();
        EXPECT_TRUE(m_rtm->LoadConfigData());
        m_rtm->SetRealTimeMode(mode);
        m_rtm->SetRealTimeData(data);
        return m_rtm;
    }

    static QCF::RtmeOutConfigC StoredOutput()
    {
        QCF::RtmeOutConfigC out;
        EXPECT_EQ(CPI::RC_OK, out.get());
        return out;
    }
    static QCF::RtmeInConfigC StoredInput()
    {
        QCF::RtmeInConfigC in;
        EXPECT_EQ(CPI::RC_OK, in.get());
        return in;
    }
    static QCF::RtmeOutConfigItemC OutputOf(const ConfigRealTimeModeModelC& model, std::size_t reference)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        return out.m_vecItems.at(reference);
    }
    static QCF::RtmeInConfigItemC InputOf(const ConfigRealTimeModeModelC& model)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        model.GetConfigData(in, out);
        return in.m_vecItems.at(0);
    }
    static std::vector<std::string> ShownLabels() { return TEST::ShownLabels(); }
    static std::string ValueOf(const std::string& label) { return TEST::ValueOf(label); }
    // The numbers of the message boxes shown so far, in order.
    std::vector<unsigned long> MessagesShown()
    {
        std::vector<unsigned long> numbers;
        for (const std::string& text : m_system.LoggedTexts()) {
            unsigned long number = 0;
            if (std::sscanf(text.c_str(), "Message %lu:", &number) == 1) {
                numbers.push_back(number);
            }
        }
        return numbers;
    }

    ConfigRealTimeModeModelC* m_rtm = nullptr;
};

} // namespace GBL::TEST
