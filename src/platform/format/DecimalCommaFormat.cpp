/*
 * Converts amounts to decimal-comma text and back. format() lets Qt round to two decimals and then
 * rearranges the characters. parse() checks the grouping with wholeDigits(), rebuilds a plain
 * number with a point and lets Qt convert it. Text it refuses comes back as NaN, which compares
 * unequal even to itself, so callers need std::isnan().
 */
#include "platform/format/DecimalCommaFormat.h"

#include <cmath>
#include <limits>

#include <QList>

namespace platform::format {

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Empty text passes, which is what lets parse() accept "5," and ",5".
bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Digits of the whole part with the grouping periods taken out; false when they are misplaced.
bool wholeDigits(QStringView whole, QString& digits)
{
    if (!whole.contains(u'.')) {
        digits = whole.toString();
        return allDigits(whole);
    }
    const QList<QStringView> groups = whole.split(u'.');
    // The first group has one to three digits and the later ones exactly three: "1.234" gives
    // "1234", while ".234" and "1.23" are refused.
    if (groups.first().isEmpty() || groups.first().size() > 3 || !allDigits(groups.first()))
        return false;
    digits = groups.first().toString();
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
        digits += groups[i];
    }
    return true;
}

} // namespace

QString DecimalCommaFormat::format(double value)
{
    if (!std::isfinite(value))
        return {};
    const QString plain = QString::number(std::fabs(value), 'f', 2); // "1234567.50"
    const qsizetype point = plain.indexOf(u'.');
    const QStringView whole = QStringView(plain).left(point);
    QString out;
    out.reserve(plain.size() + plain.size() / 3 + 1);
    // A negative value that rounds to zero loses its minus: -0.004 becomes "0,00".
    if (value < 0 && plain != u"0.00")
        out += u'-';
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A period goes in where the digits left are a multiple of three: in "1234567" before the
        // 2 (six left) and the 5 (three left), giving "1.234.567".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += u'.';
        out += whole[i];
    }
    out += u',';
    out += QStringView(plain).mid(point + 1);
    return out;
}

double DecimalCommaFormat::parse(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    const qsizetype comma = text.indexOf(u',');
    const QStringView whole = comma < 0 ? text : text.left(comma);
    const QStringView decimals = comma < 0 ? QStringView() : text.mid(comma + 1);
    QString digits;
    // A second comma ends up in decimals and a second minus in whole, and the digit checks refuse
    // both.
    if (!wholeDigits(whole, digits) || !allDigits(decimals) || (digits.isEmpty() && decimals.isEmpty()))
        return notANumber;
    QString plain = digits.isEmpty() ? QStringLiteral("0") : digits;
    if (!decimals.isEmpty())
        plain += u'.' + decimals.toString();
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok)
        return notANumber;
    return negative ? -value : value;
}

} // namespace platform::format
