#include "param/numbertext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace hmi::param {

namespace {

// The shortest digits of a value with few decimals, as the general conversion gives them,
// and the exponent of the first: nearly every value a user types or a step makes is an
// integer n over 10^k for a small k, and the general conversion cost more than the rest
// of writing such a value's element. Such an n that reads back as magnitude (n / 10^k,
// both exact, rounds as reading the text does) has the shortest digits: any other text of
// no more digits lies at least 10^-k away, and below 2^50 that is more than four times
// the spacing of doubles there. False where the general conversion has to find them.
bool numbertextFewDecimals(double magnitude, char* digits, int& count, int& exponent)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    for (int k = 0; k < int(std::size(powers)); ++k) {
        const double scaled = magnitude * powers[k];
        if (scaled >= 0x1p50)
            return false;
        const double integral = std::nearbyint(scaled);
        // A candidate lies within an eighth of the scaled value: most others are told
        // apart without the division.
        if (integral == 0 || std::fabs(scaled - integral) > 0.25 || integral / powers[k] != magnitude)
            continue;
        auto n = quint64(integral);
        char reversed[20] = {};
        int size = 0;
        while (n != 0) {
            reversed[size++] = char('0' + n % 10);
            n /= 10;
        }
        exponent = size - 1 - k;
        int first = 0;
        while (reversed[first] == '0')
            ++first; // trailing zeros of an integer: its exponent says them
        count = 0;
        for (int i = size - 1; i >= first; --i)
            digits[count++] = reversed[i];
        return true;
    }
    return false;
}

} // namespace

int doubleText(double value, char* out)
{
    if (!std::isfinite(value))
        return -1;
    // Qt writes no sign on a zero.
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    char* to = out;
    if (value < 0)
        *to++ = '-';
    char digits[20] = {};
    int count = 0;
    int exponent = 0;
    if (!numbertextFewDecimals(std::fabs(value), digits, count, exponent)) {
        // The shortest digits that read back as value, the same digits Qt's conversion
        // picks; only the layout around them is Qt's own.
        char scientific[numberTextCapacity];
        const std::to_chars_result converted =
            std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific);
        const char* from = scientific;
        for (; *from != 'e'; ++from)
            if (*from != '.')
                digits[count++] = *from;
        ++from;
        const bool negativeExponent = *from++ == '-';
        while (from < converted.ptr)
            exponent = exponent * 10 + (*from++ - '0');
        if (negativeExponent)
            exponent = -exponent;
    }
    // The place of the decimal point after the first digit's place: value = 0.digits × 10^point.
    const int point = exponent + 1;
    // Qt's choice for 'g' at the shortest precision: the exponent form below 1e-4, and
    // above the digits once five zeros or more would follow them.
    if (point < -3 || point > count + 5) {
        *to++ = digits[0];
        if (count > 1) {
            *to++ = '.';
            std::memcpy(to, digits + 1, size_t(count - 1));
            to += count - 1;
        }
        *to++ = 'e';
        *to++ = exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude >= 100) {
            *to++ = char('0' + magnitude / 100);
            magnitude %= 100;
        }
        *to++ = char('0' + magnitude / 10);
        *to++ = char('0' + magnitude % 10);
    } else if (point <= 0) {
        *to++ = '0';
        *to++ = '.';
        for (int i = point; i < 0; ++i)
            *to++ = '0';
        std::memcpy(to, digits, size_t(count));
        to += count;
    } else if (point >= count) {
        std::memcpy(to, digits, size_t(count));
        to += count;
        for (int i = count; i < point; ++i)
            *to++ = '0';
    } else {
        std::memcpy(to, digits, size_t(point));
        to += point;
        *to++ = '.';
        std::memcpy(to, digits + point, size_t(count - point));
        to += count - point;
    }
    return int(to - out);
}

int integerText(qint64 value, char* out)
{
    return int(std::to_chars(out, out + numberTextCapacity, value).ptr - out);
}

} // namespace hmi::param
