#include "connectivity.h"

namespace werant::platform {

Connectivity::Connectivity(QObject* parent) : Connectivity(Probe{}, Dialer{}, parent) {}

Connectivity::Connectivity(Probe probe, Dialer dialer, QObject* parent)
    : QObject(parent), probe_(std::move(probe)), dialer_(std::move(dialer))
{}

void Connectivity::setConnect(bool on)
{
    const bool switchedOn = on && !connect_;
    connect_ = on;
    // Made once, unattended: the prompt is not on yet when the connection is asked for.
    if (switchedOn && active_ && dialer_ && !probe_())
        dialer_();
}

}  // namespace werant::platform
