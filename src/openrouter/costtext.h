#pragma once

#include <QString>

// An amount of credits (US dollars) as a person reads it: "$0.0021", "$0.50",
// "$1,234.50". Below a dollar it keeps two significant digits, so a reply that
// cost a fraction of a cent never reads as "$0.00"; trailing zeros beyond the
// cents are dropped. Written as the API's prices are, the same in every language.
// Empty for an amount that is not a number.
QString formatCost(double dollars);
