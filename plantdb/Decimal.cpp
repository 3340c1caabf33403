/*
 * Turns a double into decimal digits and a power of ten, then rounds, cuts and takes remainders on
 * the digits as text. Values enter through of(), and each operation ends in normalise(), so equal
 * values have one form and zero is an empty digit string without a sign. NaN and infinity bypass
 * the digits: cutting returns them unchanged and mod() gives no result.
 */
#include "plantdb/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plantdb::detail {

namespace {

constexpr int significantDigits = 15;

// Digits of a whole number held in an unsigned 128-bit integer, without leading zeros.
std::string digitsOf(unsigned __int128 v)
{
    // Zero gives an empty string, which is also how Decimal holds it.
    std::string s;
    while (v > 0) {
        s.insert(s.begin(), char('0' + int(v % 10)));
        v /= 10;
    }
    return s;
}

} // namespace

Decimal Decimal::of(double value)
{
    Decimal d;
    if (!std::isfinite(value)) {
        d.m_isSpecial = true;
        d.m_special = value;
        return d;
    }
    // Catches -0.0 too, which becomes plain zero.
    if (value == 0)
        return d;
    d.m_negative = value < 0;
    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                                   significantDigits - 1);
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.m_digits += *p;
    int exp10 = 0;
    // from_chars rejects a leading plus, so it is skipped. For 20.365 the exponent is 1 and the 15
    // digits scale by 10^-13; normalise() then leaves 20365 and -3.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp10);
    d.m_exponent = exp10 - (significantDigits - 1);
    d.normalise();
    return d;
}

void Decimal::normalise()
{
    size_t lead = 0;
    while (lead < m_digits.size() && m_digits[lead] == '0')
        ++lead;
    m_digits.erase(0, lead);
    while (!m_digits.empty() && m_digits.back() == '0') {
        m_digits.pop_back();
        ++m_exponent;
    }
    // Clearing the sign here keeps -0.004 rounded to two places from becoming a negative zero.
    if (m_digits.empty()) {
        m_exponent = 0;
        m_negative = false;
    }
}

double Decimal::toDouble() const
{
    if (m_isSpecial)
        return m_special;
    if (m_digits.empty())
        return 0.0;
    const std::string text = m_digits + 'e' + std::to_string(m_exponent);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return m_negative ? -v : v;
}

Decimal Decimal::cut(int places, bool roundHalfUp) const
{
    if (m_isSpecial)
        return *this;
    // How many digits fall below the last kept place: 20.365 to two places gives -2 + 3 = 1. The
    // wider type keeps extreme places from overflowing.
    const long long drop = -static_cast<long long>(places) - m_exponent;
    if (drop <= 0)
        return *this;
    Decimal out = *this;
    const long long len = static_cast<long long>(m_digits.size());
    // Even the first digit lies below the rounding digit, as with 4 rounded to hundreds, so the
    // result is zero.
    if (drop > len) {
        out.m_digits.clear();
        out.normalise();
        return out;
    }
    // This may be 0: 60 to hundreds keeps nothing, yet its 6 rounds up to 100 through the inserted
    // 1 below.
    const size_t keep = size_t(len - drop);
    const bool up = roundHalfUp && m_digits[keep] >= '5';
    out.m_digits.resize(keep);
    out.m_exponent = m_exponent + int(drop);
    if (up) {
        // add one unit in the last kept place, carrying through nines
        size_t i = out.m_digits.size();
        for (; i > 0; --i) {
            if (out.m_digits[i - 1] != '9') {
                ++out.m_digits[i - 1];
                break;
            }
            out.m_digits[i - 1] = '0';
        }
        // Every kept digit was a nine: 9.99 to one place turns 99 into 00, then 100 with exponent
        // -1, which is 10.
        if (i == 0)
            out.m_digits.insert(out.m_digits.begin(), '1');
    }
    out.normalise();
    return out;
}

Decimal Decimal::rounded(int places) const
{
    return cut(places, true);
}

Decimal Decimal::truncated(int places) const
{
    return cut(places, false);
}

std::string Decimal::scaledDigits(int places) const
{
    if (m_digits.empty() || m_isSpecial)
        return "0";
    const int zeros = m_exponent + places;
    return zeros > 0 ? m_digits + std::string(size_t(zeros), '0') : m_digits;
}

std::optional<Decimal> Decimal::mod(const Decimal &a, const Decimal &b)
{
    // Must come before the zero tests, because special values also have empty digits and would
    // pass for zero.
    if (a.m_isSpecial || b.m_isSpecial)
        return std::nullopt;
    if (b.isZero())
        return a;   // Oracle: MOD(n, 0) is n
    if (a.isZero())
        return a;
    // Both numbers become whole at the smaller exponent: for MOD(-7.5, 2) that is 75 % 20 = 15 at
    // 10^-1, giving -1.5.
    const int e = std::min(a.m_exponent, b.m_exponent);
    const int shiftA = a.m_exponent - e, shiftB = b.m_exponent - e;
    // 10^38 is the most an unsigned 128-bit integer holds with room to spare
    if (int(a.m_digits.size()) + shiftA > 37 || int(b.m_digits.size()) + shiftB > 37)
        return std::nullopt;
    auto whole = [](const Decimal &d, int shift) {
        unsigned __int128 v = 0;
        for (char c : d.m_digits)
            v = v * 10 + unsigned(c - '0');
        for (int i = 0; i < shift; ++i)
            v *= 10;
        return v;
    };
    const unsigned __int128 r = whole(a, shiftA) % whole(b, shiftB);
    Decimal out;
    out.m_negative = a.m_negative;   // the remainder takes the dividend's sign
    out.m_digits = digitsOf(r);
    out.m_exponent = e;
    out.normalise();
    return out;
}

double decimalValue(double v)
{
    return Decimal::of(v).toDouble();
}

} // namespace plantdb::detail
