#pragma once

#include <QString>
#include <memory>

#include "app_context.h"

namespace quillary {

class MainFrame;

// Starts the program in its fixed order and owns the main frame.
class Application {
public:
    // `services` outlives the application.
    Application(Services& services, const QString& workingDirectory);

    ~Application();

    // Runs the start-up order up to the shown main frame. False when the program must end
    // instead (another copy runs here, or the start-up password was refused).
    bool start();
    MainFrame* frame() const { return m_frame.get(); }
    AppContext& context() { return m_context; }

private:
    void removeLeftovers() const;

    AppContext m_context;
    std::unique_ptr<MainFrame> m_frame;
};

}  // namespace quillary
