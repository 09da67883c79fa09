#include "connectivity.h"

#include <QNetworkInformation>

namespace werant::platform {

Connectivity::Connectivity(QObject* parent)
    : Connectivity(&Connectivity::systemOnline, &Connectivity::systemDial, parent)
{}

Connectivity::Connectivity(Probe probe, Dialer dialer, QObject* parent)
    : QObject(parent), probe_(std::move(probe)), dialer_(std::move(dialer))
{}

void Connectivity::setConnect(bool on)
{
    const bool switchedOn = on && !connect_;
    connect_ = on;
    // Made once, unattended: the prompt is not on yet when the connection is asked for.
    if (switchedOn && active_ && !probe_())
        dialer_();
}

bool Connectivity::systemOnline()
{
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    const auto reachability = QNetworkInformation::instance()->reachability();
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Unknown;
}

void Connectivity::systemDial()
{
    // Desktop systems today bring their connection up by themselves; there is no dial-up to ask for.
}

}  // namespace werant::platform
