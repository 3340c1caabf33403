#pragma once

// Oracle's NUMBER is decimal; SQLite's REAL is binary. A double stands for the decimal
// it shows at 15 significant digits (all a double holds reliably), so that 20.365 is
// 20.365 and not 20.36499..., and 4.35 * 100 is 435. Rounding, cutting and MOD work on
// that decimal value.

#include <optional>
#include <string>

namespace plantdb::detail {

class Decimal
{
public:
    static Decimal of(double value);

    double toDouble() const;
    // Places may be negative: -2 rounds to hundreds. Halves go away from zero.
    Decimal rounded(int places) const;
    Decimal truncated(int places) const;
    bool isZero() const { return m_digits.empty(); }
    bool negative() const { return m_negative; }
    // The digits of |value| * 10^places as a whole number; the value must have no more
    // decimals than places (round it first).
    std::string scaledDigits(int places) const;

    // a - b * TRUNC(a / b) on the decimal values, exact while the aligned digits fit.
    static std::optional<Decimal> mod(const Decimal &a, const Decimal &b);

private:
    Decimal cut(int places, bool roundHalfUp) const;
    void normalise();

    bool m_negative = false;
    std::string m_digits;   // no leading or trailing zeros; empty for zero
    int m_exponent = 0;     // value = digits * 10^exponent
    double m_special = 0;   // NaN or infinity, passed through
    bool m_isSpecial = false;
};

// The double nearest to the decimal value of v (see above).
double decimalValue(double v);

} // namespace plantdb::detail
