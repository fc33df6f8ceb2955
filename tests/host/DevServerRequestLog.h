// DevServerRequestLog: the development server's log lines, each with the moment it arrived, so a
// test can count the requests for a file and measure the time between them.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/Server.h"

namespace HostTesting
{

// The server's threads write through Sink(); the test reads between runs. The sink shares the
// record, so it stays valid however long the server keeps it.
class DevServerRequestLog
{
public:
    using Clock = std::chrono::steady_clock;

    struct Line
    {
        Clock::time_point at;
        std::string text;  // "http GET /Android/version.json 404"
    };

    DevServer::Server::LogSink Sink() const
    {
        return [state = m_State](const std::string& text)
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->lines.push_back({Clock::now(), text});
        };
    }

    // The HTTP GETs of one path ("/Android/version.json"), in order of arrival.
    std::vector<Line> Gets(const std::string& path) const
    {
        const std::string prefix = "http GET " + path + " ";
        std::lock_guard<std::mutex> lock(m_State->mutex);
        std::vector<Line> found;
        for (const Line& line : m_State->lines)
        {
            if (line.text.starts_with(prefix))
            {
                found.push_back(line);
            }
        }
        return found;
    }

    // Every line, one per line of text, for failure messages.
    std::string Text() const
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        std::string text;
        for (const Line& line : m_State->lines)
        {
            text += line.text + "\n";
        }
        return text;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->lines.clear();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::vector<Line> lines;
    };

    std::shared_ptr<State> m_State = std::make_shared<State>();
};

}  // namespace HostTesting
