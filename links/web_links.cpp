/*
 * Routes each ribbon web-link button to one WebTarget, some targets shared by two buttons. open
 * resolves the address with webAddress, loads it into the shared browser sheet, and asks the
 * owner, through the injected callback, to show page number browserSheet.
 */
#include "web_links.h"

#include "links/browser_sheet.h"
#include "links/web_addresses.h"

namespace werant::links {

WebLinks::WebLinks(BrowserSheet& browser, std::function<void(int)> showSheet, QObject* parent)
    : QObject(parent), browser_(browser), showSheet_(std::move(showSheet))
{}

// The load is requested before the sheet is shown. The callback receives a page index, not a
// widget.
void WebLinks::open(WebTarget target)
{
    browser_.load(webAddress(target));
    showSheet_(browserSheet);
}

void WebLinks::AdvGlowButton26Click()
{
    open(WebTarget::Translator);
}

void WebLinks::AdvGlowButton27Click()
{
    open(WebTarget::Maps);
}

void WebLinks::AdvGlowButton28Click()
{
    open(WebTarget::LegalActs);
}

void WebLinks::AdvGlowButton38Click()
{
    open(WebTarget::LegalActs);
}

// Every edition opens the construction portal here, the one captioned "E-firma ZR" too.
void WebLinks::AdvGlowButton29Click()
{
    open(WebTarget::Portal);
}

void WebLinks::AdvGlowButton50Click()
{
    open(WebTarget::ProcurementCodes);
}

void WebLinks::AdvGlowButton54Click()
{
    open(WebTarget::ElectronicBidding);
}

void WebLinks::AdvGlowButton53Click()
{
    open(WebTarget::ElectronicAuctions);
}

void WebLinks::AdvGlowButton52Click()
{
    open(WebTarget::EuropeanTenders);
}

void WebLinks::AdvGlowButton56Click()
{
    open(WebTarget::ProcurementNotices);
}

}  // namespace werant::links
