// The normal quantisation table and its encoder. The encoder rounds each angle to its step
// without an arc tangent: a cheap estimate of the angle picks a step, and the signs of cross
// products with the borders between steps (directions half way between them, tabulated) move
// it to the right one.
#include <kivctrl/gs_normal_code.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

// The angle of (x, y) from +x towards +y, in (-pi, pi], within about 1e-5.
double estimate_angle(double y, double x)
{
    const double ax = std::fabs(x), ay = std::fabs(y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    const double t = hi > 0.0 ? lo / hi : 0.0, t2 = t * t;
    double a = t * (0.99997726 + t2 * (-0.33262347 + t2 * (0.19354346 + t2 * (-0.11643287 +
                                                                            t2 * (0.05265332 + t2 * -0.01172120)))));
    if (ay > ax) a = pi / 2 - a;
    if (x < 0.0) a = pi - a;
    return y < 0.0 ? -a : a;
}

// Unit directions of the borders below steps of `steps` per half turn: border k lies at angle
// (k - 0.5) pi / steps, for k in [0, size).
template <int Size>
struct Borders {
    std::array<double, Size> c, s;
    explicit Borders(int steps)
    {
        for (int k = 0; k < Size; ++k) {
            c[size_t(k)] = std::cos((k - 0.5) * pi / steps);
            s[size_t(k)] = std::sin((k - 0.5) * pi / steps);
        }
    }
    // Whether the direction at angle a = atan2(y, x) lies at or beyond border k: the sign of
    // sin(a - border), which holds while the two are less than a half turn apart.
    bool reached(int k, double y, double x) const { return y * c[size_t(k)] - x * s[size_t(k)] >= 0.0; }
};

// The step nearest to the angle of (x, y), given a first guess at most a step or so off.
template <class Steps>
long settle(long step, long first, long last, double y, double x, Steps &&reached)
{
    while (step > first && !reached(step, y, x)) --step;
    while (step < last && reached(step + 1, y, x)) ++step;
    return step;
}

const std::vector<float> &table()
{
    static const std::vector<float> t = [] {
        std::vector<float> v(3 * 65536, 0.0f);
        v[3 * 1 + 1] = 1.0f;
        for (int code = 2; code < 256; ++code) v[3 * code + 1] = -1.0f;
        for (int b = 1; b < 256; ++b)
            for (int d = 0; d < 256; ++d) {
                const double theta = b * std::numbers::pi / 256.0;
                const double phi = d * 2.0 * std::numbers::pi / 256.0;
                float *e = &v[3 * (256 * b + d)];
                e[0] = static_cast<float>(std::sin(theta) * std::cos(phi));
                e[1] = static_cast<float>(std::cos(theta));
                e[2] = static_cast<float>(std::sin(theta) * std::sin(phi));
            }
        return v;
    }();
    return t;
}

}  // namespace

const float *GSnormal_decode(uint16_t code)
{
    return &table()[3 * size_t(code)];
}

uint16_t GSnormal_encode(const float n[3])
{
    const double x = n[0], y = n[1], z = n[2];
    const double horizontal = std::sqrt(x * x + z * z);
    if (!std::isfinite(horizontal) || !std::isfinite(y) || (horizontal == 0.0 && y == 0.0)) return 0;
    // The polar angle from +Y, in 256 steps over a half turn.
    static const Borders<258> polar(256);
    // The guesses are rounded by truncating a positive sum: settle() makes up for any step.
    const long b = settle(static_cast<long>(estimate_angle(horizontal, y) * 256.0 / pi + 0.5), 0, 256, horizontal, y,
                          [](long k, double v, double u) { return polar.reached(int(k), v, u); });
    if (b <= 0) return 1;
    if (b >= 256) return 2;
    // The azimuth from +X towards +Z, in 256 steps over a full turn; the borders repeat.
    static const Borders<256> azimuth(128);
    long d = settle(static_cast<long>(estimate_angle(z, x) * 128.0 / pi + 128.5) - 128, -129, 129, z, x,
                    [](long k, double v, double u) { return azimuth.reached(int(k & 255), v, u); });
    d &= 255;
    return static_cast<uint16_t>(256 * b + d);
}
