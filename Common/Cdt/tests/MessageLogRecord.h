#pragma once
// The tests' one way of reading what the message logger logged: a record of
// every line, oldest first, whose index is the line's serial, given once and
// never reused. The logger keeps only its last lines and the count it shows
// drops each time its file turns over, so a mark taken as the record's size
// before a call finds the lines the call logs however long the run.
//
// The lines the log holds when the record starts watching are taken at the
// first line logged after, inside the logger's lock, so none is lost or
// seen twice; until then the record reads them from the log.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace CDT::LOG::TEST {

class MessageLogRecordC : public BSS::TSK::ObserverC {
public:
    void Watch(MessageLoggerC& log)
    {
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            m_log = &log;
            m_taken = false;
            m_texts.clear();
        }
        attach(log.GetMessageLogSubject());
    }

    // Every line logged, oldest first; empty before Watch. Once the logger
    // is gone, what the record has taken.
    std::vector<std::string> Texts()
    {
        MessageLoggerC* log = nullptr;
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            if (m_taken || getSubject() == nullptr) {
                return m_texts;
            }
            log = m_log;
        }
        // Read outside the record's lock: a line being logged waits for it
        // inside the logger's lock.
        return LinesOf(*log);
    }

    // Told of each line on the logging thread, inside the logger's
    // (recursive) lock, while the new line is still its newest.
    void update(unsigned short, unsigned long) override
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_taken) {
            m_texts = LinesOf(*m_log);
            m_taken = true;
            return;
        }
        m_texts.push_back(Line(*m_log, 0));
    }

private:
    static std::string Line(MessageLoggerC& log, unsigned char index)
    {
        BSS::TIM::YmdhmsC time;
        char text[MessageLoggerC::MAX_TEXT_LENGTH + 1] = {};
        EXPECT_EQ(log.getMsg(index, time, text), CPI::RC_OK) << "line " << static_cast<int>(index);
        return text;
    }
    static std::vector<std::string> LinesOf(MessageLoggerC& log)
    {
        std::vector<std::string> texts;
        for (int i = log.getMsgCnt() - 1; i >= 0; --i) {
            texts.push_back(Line(log, static_cast<unsigned char>(i)));
        }
        return texts;
    }

    std::mutex m_mutex;
    MessageLoggerC* m_log = nullptr;
    bool m_taken = false; // the log's earlier lines are in m_texts
    std::vector<std::string> m_texts;
};

} // namespace CDT::LOG::TEST
