#include "param/numbertext.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace hmi::param {

int doubleText(double value, char* out)
{
    if (!std::isfinite(value))
        return -1;
    // Qt writes no sign on a zero.
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // The shortest digits that read back as value, the same digits Qt's conversion picks;
    // only the layout around them is Qt's own.
    char scientific[numberTextCapacity];
    const std::to_chars_result converted =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    const char* from = scientific;
    char* to = out;
    if (*from == '-')
        *to++ = *from++;
    char digits[20];
    int count = 0;
    for (; *from != 'e'; ++from)
        if (*from != '.')
            digits[count++] = *from;
    ++from;
    const bool negativeExponent = *from++ == '-';
    int exponent = 0;
    while (from < converted.ptr)
        exponent = exponent * 10 + (*from++ - '0');
    if (negativeExponent)
        exponent = -exponent;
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
