#pragma once

#include <vector>

#include "dialer/serial_line.h"

namespace quillary::testing {

// A line whose every step can be made to fail, recording what reached it.
class FakeLine : public SerialLine {
public:
    struct State {
        bool configureOk = true;
        std::vector<qint64> writeResults;  // next results of write(); the full count when empty
        bool closeOk = true;
        std::vector<QByteArray> written;
        std::vector<PortSettings> configured;
        int opens = 0;
        int closes = 0;
    };
    explicit FakeLine(State& state) : m_state(state) {}

    bool open(const QString&, QString&) override {
        ++m_state.opens;
        return true;
    }
    bool configure(const PortSettings& settings) override {
        m_state.configured.push_back(settings);
        return m_state.configureOk;
    }
    qint64 write(const QByteArray& bytes) override {
        qint64 result = bytes.size();
        if (!m_state.writeResults.empty()) {
            result = m_state.writeResults.front();
            m_state.writeResults.erase(m_state.writeResults.begin());
        }
        if (result > 0) m_state.written.push_back(bytes.left(result));
        return result;
    }
    bool close() override {
        ++m_state.closes;
        return m_state.closeOk;
    }

private:
    State& m_state;
};

}  // namespace quillary::testing
