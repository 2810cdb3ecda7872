#pragma once
// Packed single precision for the ray tracer's batches: a RaytracerPack holds G registers
// of eight floats, one ray per float, and its operations work on all of them at once. Each
// operation rounds every float exactly as the scalar operation of the same name does, so
// arithmetic written here in the walls' order (surfaces_p.h) gives their numbers to the
// last bit. Comparisons answer masks (all bits set where true) that select and the logic
// operations combine.
//
// The registers are AVX registers, whatever the build targets: everything here is
// compiled for AVX (RAYTRACER_AVX_BEGIN), and a caller asks raytracerHasAvx() before it
// runs any of it. AVX alone brings no fused multiply-add, so nothing is contracted.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define RAYTRACER_PACKED_ARITHMETIC 1
#endif

#ifdef RAYTRACER_PACKED_ARITHMETIC

#include "base/numeric.h"

#include <immintrin.h>

#define RAYTRACER_AVX_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx\")")
#define RAYTRACER_AVX_END _Pragma("GCC pop_options")

// Every operation is inlined: out of line, each would pass its registers through memory.
#define RAYTRACER_PACKED inline __attribute__((always_inline))

namespace hmi::geometry::tracing::packed {

// Whether the processor (and the system) runs AVX instructions.
inline bool raytracerHasAvx()
{
    // The processor is asked here, not in a constructor, so that a trace during static
    // initialisation finds the answer too.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

RAYTRACER_AVX_BEGIN

template<int G>
struct RaytracerPack
{
    // What bits() answers when the mask is set for every float.
    static constexpr int allBits = (1 << (8 * G)) - 1;

    __m256 v[G];

    RAYTRACER_PACKED static RaytracerPack all(float x)
    {
        RaytracerPack p;
        for (int g = 0; g < G; ++g)
            p.v[g] = _mm256_set1_ps(x);
        return p;
    }
    // Every register of the pack x.
    RAYTRACER_PACKED static RaytracerPack all(__m256 x)
    {
        RaytracerPack p;
        for (int g = 0; g < G; ++g)
            p.v[g] = x;
        return p;
    }
    RAYTRACER_PACKED static RaytracerPack load(const float* from)
    {
        RaytracerPack p;
        for (int g = 0; g < G; ++g)
            p.v[g] = _mm256_load_ps(from + 8 * g);
        return p;
    }
    RAYTRACER_PACKED void store(float* to) const
    {
        for (int g = 0; g < G; ++g)
            _mm256_store_ps(to + 8 * g, v[g]);
    }
    // One bit a float, the lowest for the first.
    RAYTRACER_PACKED int bits() const
    {
        int mask = 0;
        for (int g = 0; g < G; ++g)
            mask |= _mm256_movemask_ps(v[g]) << (8 * g);
        return mask;
    }
};

// The coordinates of v, each in all eight floats of a register.
inline void splat(const Vector3f& v, __m256 (&to)[3])
{
    to[0] = _mm256_set1_ps(v.x());
    to[1] = _mm256_set1_ps(v.y());
    to[2] = _mm256_set1_ps(v.z());
}

// One operation on every register of the packs, x and y standing for a's and b's.
#define RAYTRACER_PACK_BINARY(name, expression)                                                                       \
    template<int G>                                                                                                    \
    RAYTRACER_PACKED RaytracerPack<G> name(const RaytracerPack<G>& a, const RaytracerPack<G>& b)                       \
    {                                                                                                                  \
        RaytracerPack<G> p;                                                                                            \
        for (int g = 0; g < G; ++g) {                                                                                  \
            const __m256 x = a.v[g];                                                                                   \
            const __m256 y = b.v[g];                                                                                   \
            p.v[g] = expression;                                                                                       \
        }                                                                                                              \
        return p;                                                                                                      \
    }
#define RAYTRACER_PACK_UNARY(name, expression)                                                                        \
    template<int G>                                                                                                    \
    RAYTRACER_PACKED RaytracerPack<G> name(const RaytracerPack<G>& a)                                                  \
    {                                                                                                                  \
        RaytracerPack<G> p;                                                                                            \
        for (int g = 0; g < G; ++g) {                                                                                  \
            const __m256 x = a.v[g];                                                                                   \
            p.v[g] = expression;                                                                                       \
        }                                                                                                              \
        return p;                                                                                                      \
    }

RAYTRACER_PACK_BINARY(operator+, _mm256_add_ps(x, y))
RAYTRACER_PACK_BINARY(operator-, _mm256_sub_ps(x, y))
RAYTRACER_PACK_BINARY(operator*, _mm256_mul_ps(x, y))
RAYTRACER_PACK_BINARY(operator/, _mm256_div_ps(x, y))
// The sign flipped, as the scalar negation does (also of zeros and NaNs), and cleared.
RAYTRACER_PACK_UNARY(operator-, _mm256_xor_ps(x, _mm256_set1_ps(-0.0f)))
RAYTRACER_PACK_UNARY(packAbs, _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x))
RAYTRACER_PACK_UNARY(packSqrt, _mm256_sqrt_ps(x))
// a < b ? a : b and a > b ? a : b: for numbers that are not NaN, std::min and std::max.
RAYTRACER_PACK_BINARY(packMin, _mm256_min_ps(x, y))
RAYTRACER_PACK_BINARY(packMax, _mm256_max_ps(x, y))
// Comparisons, false where either side is NaN, as in C++ (notEqual: true there).
RAYTRACER_PACK_BINARY(lessThan, _mm256_cmp_ps(x, y, _CMP_LT_OQ))
RAYTRACER_PACK_BINARY(lessEqual, _mm256_cmp_ps(x, y, _CMP_LE_OQ))
RAYTRACER_PACK_BINARY(greaterThan, _mm256_cmp_ps(x, y, _CMP_GT_OQ))
RAYTRACER_PACK_BINARY(greaterEqual, _mm256_cmp_ps(x, y, _CMP_GE_OQ))
RAYTRACER_PACK_BINARY(notEqual, _mm256_cmp_ps(x, y, _CMP_NEQ_UQ))
RAYTRACER_PACK_BINARY(operator==, _mm256_cmp_ps(x, y, _CMP_EQ_OQ))
// Masks; andNot: b where the mask is clear, zero where it is set.
RAYTRACER_PACK_BINARY(operator&, _mm256_and_ps(x, y))
RAYTRACER_PACK_BINARY(operator|, _mm256_or_ps(x, y))
RAYTRACER_PACK_BINARY(andNot, _mm256_andnot_ps(x, y))
RAYTRACER_PACK_UNARY(packNot, _mm256_xor_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(-1))))

#undef RAYTRACER_PACK_BINARY
#undef RAYTRACER_PACK_UNARY

// a where the mask is set, b elsewhere.
template<int G>
RAYTRACER_PACKED RaytracerPack<G> select(const RaytracerPack<G>& mask, const RaytracerPack<G>& a,
                                         const RaytracerPack<G>& b)
{
    return (mask & a) | andNot(mask, b);
}

// Three packs: the x, y and z of a point or vector for every ray.
template<int G>
struct RaytracerPack3
{
    RaytracerPack<G> x;
    RaytracerPack<G> y;
    RaytracerPack<G> z;

    RAYTRACER_PACKED static RaytracerPack3 all(const Vector3f& v)
    {
        return {RaytracerPack<G>::all(v.x()), RaytracerPack<G>::all(v.y()), RaytracerPack<G>::all(v.z())};
    }
    RAYTRACER_PACKED static RaytracerPack3 all(const __m256 (&v)[3])
    {
        return {RaytracerPack<G>::all(v[0]), RaytracerPack<G>::all(v[1]), RaytracerPack<G>::all(v[2])};
    }
};

template<int G>
RAYTRACER_PACKED RaytracerPack3<G> operator+(const RaytracerPack3<G>& a, const RaytracerPack3<G>& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template<int G>
RAYTRACER_PACKED RaytracerPack3<G> operator-(const RaytracerPack3<G>& a, const RaytracerPack3<G>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template<int G>
RAYTRACER_PACKED RaytracerPack3<G> operator*(const RaytracerPack<G>& s, const RaytracerPack3<G>& a)
{
    return {s * a.x, s * a.y, s * a.z};
}
template<int G>
RAYTRACER_PACKED RaytracerPack3<G> operator/(const RaytracerPack3<G>& a, const RaytracerPack<G>& s)
{
    return {a.x / s, a.y / s, a.z / s};
}
// In Eigen's order for three coefficients: x + (y + z).
template<int G>
RAYTRACER_PACKED RaytracerPack<G> dot(const RaytracerPack3<G>& a, const RaytracerPack3<G>& b)
{
    return a.x * b.x + (a.y * b.y + a.z * b.z);
}
template<int G>
RAYTRACER_PACKED RaytracerPack3<G> select(const RaytracerPack<G>& mask, const RaytracerPack3<G>& a,
                                          const RaytracerPack3<G>& b)
{
    return {select(mask, a.x, b.x), select(mask, a.y, b.y), select(mask, a.z, b.z)};
}

RAYTRACER_AVX_END

} // namespace hmi::geometry::tracing::packed

#endif
