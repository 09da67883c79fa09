#include "web_addresses.h"

#include "common/settings.h"

namespace werant::links {

namespace {

struct PublicAddress {
    WebTarget target;
    const char* address;
};

// The public services' hosts, in this one place.
constexpr PublicAddress publicAddresses[] = {
    {WebTarget::Translator, "http://translate.google.pl/"},
    {WebTarget::Maps, "http://maps.google.pl/"},
    // The legal acts database has always been asked for by its bare host, without even "/".
    {WebTarget::LegalActs, "http://isap.sejm.gov.pl"},
    {WebTarget::ProcurementCodes, "http://kody.uzp.gov.pl/"},
    {WebTarget::ElectronicBidding, "https://e-licytacje.uzp.gov.pl/"},
    {WebTarget::ElectronicAuctions, "https://e-aukcje.uzp.gov.pl/index.php"},
    {WebTarget::EuropeanTenders, "http://simap.europa.eu/index_pl.htm"},
    {WebTarget::ProcurementNotices, "http://bzp1.portal.uzp.gov.pl/index.php?ogloszenie=browser"},
};

}  // namespace

QUrl webAddress(WebTarget target)
{
    if (target == WebTarget::Portal) {
        QUrl portal(settings::value(settings::Key::Portal));
        portal.setPath(QStringLiteral("/"));
        return portal;
    }
    for (const PublicAddress& entry : publicAddresses) {
        if (entry.target == target)
            return QUrl(QString::fromUtf8(entry.address));
    }
    return {};
}

}  // namespace werant::links
