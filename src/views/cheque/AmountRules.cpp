#include "views/cheque/AmountRules.h"

#include <algorithm>
#include <cmath>

#include "platform/format/DecimalCommaFormat.h"

using platform::format::DecimalCommaFormat;

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digits before the comma, leading zeros not counted.
qsizetype wholeDigits(QStringView text)
{
    const qsizetype comma = text.indexOf(u',');
    const QStringView whole = comma < 0 ? text : text.left(comma);
    qsizetype digits = 0;
    bool leading = true;
    for (QChar c : whole) {
        if (!isDigit(c))
            continue;
        leading = leading && c == u'0';
        if (!leading)
            ++digits;
    }
    return digits;
}

} // namespace

std::optional<QString> AmountRules::problem(QStringView text)
{
    if (text.isEmpty())
        return vacio;
    const qsizetype commas = text.count(u',');
    if (commas > 1)
        return incorrecto;
    if (commas == 1 && text.size() - text.indexOf(u',') - 1 > 2)
        return decimales;
    const double read = DecimalCommaFormat::parse(text);
    // A lone comma holds no digit at all: that is an amount of nothing, not a misspelt one.
    if (std::isnan(read) && std::any_of(text.begin(), text.end(), isDigit))
        return incorrecto;
    if (wholeDigits(text) > maxWholeDigits)
        return muyGrande;
    if (!(read > 0)) // NaN included
        return mayorACero;
    return std::nullopt;
}

std::optional<double> AmountRules::amount(QStringView text)
{
    if (problem(text))
        return std::nullopt;
    return DecimalCommaFormat::parse(text);
}
