// Amounts the Polish way for the eye ("1 234,50 zł") and plainly for other programs ("1234.50").
#pragma once

#include <QString>

#include <optional>

namespace werant::output {

// "980,50 zł": two decimals, a comma, thousands apart, as the Polish locale writes an amount in złoty.
QString moneyText(double amount);

// "980.50": two decimals after a point, no grouping, no currency: what a program reads back.
QString plainAmount(double amount);

// An amount as a table or a user may hold it: "980.5", "980,50", "1 234,50 zł", "1.234,50", "-12".
// Nothing when the text is no amount.
std::optional<double> readAmount(const QString& text);

}  // namespace werant::output
