#include "shootinginfo/FractionText.h"

#include "platform/CheckedArithmetic.h"
#include "text/OneDecimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// The automatic bound: the smaller the number, the larger the denominator it needs
// (1/250 s needs 250, 1/8000 s needs 8000). Compared strictly, so 0.00001 itself and
// every negative number get no bound.
std::int64_t AutomaticBound(double x)
{
    struct Step
    {
        double above;
        std::int64_t bound;
    };
    static constexpr Step kSteps[] = {
        {0.02, 50}, {0.01, 100}, {0.001, 1000}, {0.0001, 10000}, {0.00001, 100000},
    };
    for (const Step& step : kSteps) {
        if (x > step.above)
            return step.bound;
    }
    return 0;
}

} // namespace

QString FormatFraction(double x, std::int32_t maxDenominator)
{
    if (x >= 1.0)
        return FormatOneDecimal(x);
    if (x == 0.0)
        return QStringLiteral("0");
    // NaN and -inf have no fraction; they would also make the integer conversion below
    // undefined.
    if (!std::isfinite(x))
        return QString();

    const std::int64_t bound = maxDenominator == 0 ? AutomaticBound(x) : maxDenominator;
    if (bound <= 1)
        return QString();

    const bool negative = x < 0.0;
    if (negative)
        x = -x;

    // Every double is a binary fraction: doubling x and d together until x is whole gives
    // n/d without rounding. d stops at 2^62 so that 2d still fits; what lies below 2^-62
    // is dropped, far under any bound.
    std::int64_t d = 1;
    while (x != std::floor(x) && d <= std::numeric_limits<std::int64_t>::max() / 2) {
        x *= 2.0;
        d *= 2;
    }
    // Only a whole number of 2^63 or more (a huge negative x with a caller's bound) is
    // left out of range here.
    if (x >= 9223372036854775808.0)
        return QString();
    std::int64_t n = static_cast<std::int64_t>(x);

    // Continued fraction of n/d with the convergent p/q and the one before it. Below 1
    // the first partial quotient is 0, so the first convergent is 0/1 and q never
    // passes the bound. Products are checked: they cannot overflow for a number below 1,
    // but a negative number beyond -1 with a caller's bound gives large numerators.
    std::int64_t p = 1;
    std::int64_t pPrev = 0;
    std::int64_t q = 0;
    std::int64_t qPrev = 1;
    for (int iteration = 0; iteration < 64; ++iteration) {
        std::int64_t a = d == 0 ? 0 : n / d;
        if (iteration > 0 && a == 0)
            break; // the expansion has ended: n/d is exactly p/q
        const std::int64_t remainder = d == 0 ? 0 : n % d;
        n = d;
        d = remainder;

        bool last = false;
        const std::optional<std::int64_t> aq = CheckedMultiply(a, q);
        const std::optional<std::int64_t> fullQ = aq ? CheckedSum(*aq, qPrev) : std::nullopt;
        const bool tooLarge = !fullQ || *fullQ >= bound;
        if (tooLarge) {
            // The full convergent would need too large a denominator. The best
            // semiconvergent (p' + t·p)/(q' + t·q) with the largest t that fits beats
            // p/q only from t = a/2 on; a tie takes the semiconvergent.
            if (q == 0)
                break;
            const std::int64_t t = (bound - qPrev) / q;
            if (2 * t < a)
                break;
            a = t;
            last = true;
        }

        const std::optional<std::int64_t> ap = CheckedMultiply(a, p);
        const std::optional<std::int64_t> nextP = ap ? CheckedSum(*ap, pPrev) : std::nullopt;
        if (!nextP)
            break;                                // keep the last convergent that could be written
        const std::int64_t nextQ = a * q + qPrev; // at most the bound here
        pPrev = p;
        p = *nextP;
        qPrev = q;
        q = nextQ;
        if (last)
            break;
    }

    // A fraction of 0 (x under about half of 1/bound) says nothing more than 0 does;
    // "1/" with some number would claim a precision that is not there.
    if (p == 0)
        return QStringLiteral("0");
    if (negative)
        p = -p;
    // Written into a local buffer so that the result is the only allocation.
    char text[48];
    char* end = std::to_chars(text, text + 24, p).ptr; // 20 characters at most, sign included
    *end++ = '/';
    end = std::to_chars(end, text + sizeof text, q).ptr;
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}
