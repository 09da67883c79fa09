// The internet-connection request made when the main window is created (WebConnect1): when the system
// says the computer is offline, ask for its default dial-up connection unattended. Where the system has
// no dial-up (desktop systems today bring their connection up by themselves), nothing is asked, not even
// whether the computer is online; either way the program goes on whatever the result.
#pragma once

#include <QObject>

#include <functional>

namespace werant::platform {

class Connectivity : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<bool()>;   // true when the computer is online (or the system cannot tell)
    using Dialer = std::function<void()>;  // empty where the system has no dial-up

    // The system's: no dial-up on the desktop systems the program runs on.
    explicit Connectivity(QObject* parent = nullptr);
    // For tests: a probe and dialer in place of the system's.
    Connectivity(Probe probe, Dialer dialer, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(Connectivity)

    // The settings are applied in this order; the request is made when Connect is switched on while
    // Active is, and so before Prompt can make it ask the user.
    void setActive(bool on) { active_ = on; }
    void setConnect(bool on);
    void setPrompt(bool on) { prompt_ = on; }
    bool prompt() const { return prompt_; }

private:
    Probe probe_;
    Dialer dialer_;
    bool active_ = false;
    bool connect_ = false;
    bool prompt_ = false;
};

}  // namespace werant::platform
