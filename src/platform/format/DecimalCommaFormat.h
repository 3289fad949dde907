#pragma once

#include <QString>
#include <QStringView>

namespace platform::format {

// Amounts as the app shows them: two decimals after a decimal comma, periods grouping the whole
// part by threes ("1.234.567,50"). Written by hand because Qt's es_ES locale groups wrongly.
class DecimalCommaFormat final
{
public:
    // The empty text for a value that is not a finite number.
    [[nodiscard]] static QString format(double value);

    // Reads the written form back: an optional minus, a whole part either without periods or with
    // one before every group of three digits, then optionally a comma and decimals. The whole part or
    // the decimals may be left out, not both. Anything else, the empty text included, is NaN.
    [[nodiscard]] static double parse(QStringView text);
};

} // namespace platform::format
