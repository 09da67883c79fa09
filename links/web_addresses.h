// The fixed addresses of the web-link buttons. Only the hosts are ours to choose: the public services'
// hosts are compiled in here, the construction portal's comes from the settings like the other maker
// hosts; scheme, path and query are what each button has always asked for.
#pragma once

#include <QUrl>

namespace werant::links {

enum class WebTarget {
    Translator,          // "Tłumacz"
    Maps,                // "Mapy"
    LegalActs,           // "Akty prawne" and "Wiadomości"
    Portal,              // "E-Firma" / "Potral budowlany"
    ProcurementCodes,    // "Kody CPV,CPC"
    ElectronicBidding,   // "Licytacje elektroniczne"
    ElectronicAuctions,  // "Aukcje elektroniczne"
    EuropeanTenders,     // "Europejskie zamówienia publiczne"
    ProcurementNotices,  // "Polskie zamówienia publiczne"
};

QUrl webAddress(WebTarget target);

}  // namespace werant::links
