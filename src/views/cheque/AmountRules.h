#pragma once

#include <optional>

#include <QString>
#include <QStringView>

// What the cheque-data screen accepts as an amount: a whole part of digits, grouped by periods or
// not, then optionally a decimal comma and at most two decimals; more than 0, and held to the cent.
//
// A double holds every whole number of cents exactly up to 2^53 (about 9.007e15): at most 13 digits
// before the comma keep every amount below 10^15 cents, so the amount read is the amount typed.
struct AmountRules
{
    static constexpr int maxWholeDigits = 13;
    // The longest amount as the field shows it: "9.999.999.999.999,99".
    static constexpr int maxLength = maxWholeDigits + (maxWholeDigits - 1) / 3 + 3;

    static inline const QString vacio = QStringLiteral("Debe ingresar un monto");
    static inline const QString incorrecto = QStringLiteral("Debe ingresar un monto correcto");
    static inline const QString decimales = QStringLiteral("Puede indicar un máximo dos decimales");
    static inline const QString muyGrande
        = QStringLiteral("El monto puede tener a lo sumo 13 dígitos antes de la coma (9.999.999.999.999,99)");
    static inline const QString mayorACero = QStringLiteral("Debe ingresar un monto mayor a 0");

    // The message of the first rule the text breaks, in this order: empty; more than one comma; more
    // than two characters after the comma; digits that do not read as an amount; more than 13 digits
    // before the comma; not more than 0 (a lone comma included). None for an amount.
    [[nodiscard]] static std::optional<QString> problem(QStringView text);

    // The amount the text holds; none when it breaks a rule.
    [[nodiscard]] static std::optional<double> amount(QStringView text);
};
