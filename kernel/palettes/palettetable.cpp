// Named palettes and colour blends, HSL and HSLuv hue circles.
// Not the palette built-ins.
#include "palettes/palettetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

struct Rgb {
    double r, g, b; // 0..1
};

// The graph preference store's curve colours and its colour map.
const std::vector<NamedPalette> PALETTES = {
    {"default", {"#fc8d62", "#8da0cb", "#66c2a5", "#e78ac3", "#a6d854"}},
    {"viridis", {"#440154", "#404387", "#29788e", "#22a784", "#79d151", "#fde724"}},
};

constexpr double HUE_CIRCLE = 360.0;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parseColor(const std::string& s, Rgb* out) {
    const bool shortForm = s.size() == 4;
    if (s.empty() || s[0] != '#' || (s.size() != 7 && !shortForm)) return false;
    double v[3];
    for (int k = 0; k < 3; ++k) {
        const int hi = hexDigit(s[shortForm ? 1 + k : 1 + 2 * k]);
        const int lo = shortForm ? hi : hexDigit(s[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        v[k] = (hi * 16 + lo) / 255.0;
    }
    *out = {v[0], v[1], v[2]};
    return true;
}

std::string colorText(Rgb c) {
    auto byte = [](double x) { return int(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

double hueStep(int64_t n, int64_t k, double hue) { return std::fmod(hue + HUE_CIRCLE * double(k) / double(n), HUE_CIRCLE); }

Rgb hslToRgb(double h, double s, double l) {
    const double c = (1.0 - std::fabs(2.0 * l - 1.0)) * s;
    const double hp = h / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(hp, 2.0) - 1.0));
    Rgb r{0, 0, 0};
    if (hp < 1) r = {c, x, 0};
    else if (hp < 2) r = {x, c, 0};
    else if (hp < 3) r = {0, c, x};
    else if (hp < 4) r = {0, x, c};
    else if (hp < 5) r = {x, 0, c};
    else r = {c, 0, x};
    const double m = l - c / 2.0;
    return {r.r + m, r.g + m, r.b + m};
}

// CIE LCh(uv) to sRGB (D65), components unclamped so that the gamut can be tested.
constexpr double REF_U = 0.19783000664283;
constexpr double REF_V = 0.46831999493879;
constexpr double KAPPA = 903.2962962;
constexpr double EPSILON = 0.0088564516;

double toSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

Rgb lchToRgb(double l, double c, double hDeg) {
    if (l <= 0) return {0, 0, 0};
    const double h = hDeg * M_PI / 180.0;
    const double u = c * std::cos(h), v = c * std::sin(h);
    const double y = l > 8 ? std::pow((l + 16) / 116, 3) : l / KAPPA;
    const double up = u / (13 * l) + REF_U, vp = v / (13 * l) + REF_V;
    const double x = y * 9 * up / (4 * vp);
    const double z = y * (12 - 3 * up - 20 * vp) / (4 * vp);
    return {toSrgb(3.2404542 * x - 1.5371385 * y - 0.4985314 * z), toSrgb(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
            toSrgb(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

bool inGamut(Rgb c) {
    constexpr double slack = 1e-9;
    return c.r >= -slack && c.r <= 1 + slack && c.g >= -slack && c.g <= 1 + slack && c.b >= -slack && c.b <= 1 + slack;
}

// The largest chroma that stays inside sRGB at lightness l (0..100) and hue h, by bisection.
double maxChroma(double l, double h) {
    constexpr int STEPS = 40;      // halves the interval below 1e-10 of its width
    constexpr double CEILING = 200; // above any sRGB chroma in LCh(uv)
    double lo = 0, hi = CEILING;
    for (int k = 0; k < STEPS; ++k) {
        const double mid = (lo + hi) / 2;
        (inGamut(lchToRgb(l, mid, h)) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace

const std::vector<NamedPalette>& paletteTable() { return PALETTES; }

const NamedPalette* paletteFind(const char* name) {
    for (const NamedPalette& p : PALETTES)
        if (name && strcasecmp(p.name, name) == 0) return &p;
    return nullptr;
}

bool paletteBlend(const std::vector<std::string>& colors, int64_t n, std::vector<std::string>* out) {
    std::vector<Rgb> stops;
    for (const std::string& s : colors) {
        Rgb c;
        if (!parseColor(s, &c)) return false;
        stops.push_back(c);
    }
    if (stops.empty()) return false;
    out->clear();
    for (int64_t k = 0; k < n; ++k) {
        const double t = n > 1 ? double(k) * double(stops.size() - 1) / double(n - 1) : 0.0;
        const size_t i = std::min(size_t(t), stops.size() - 1);
        const size_t j = std::min(i + 1, stops.size() - 1);
        const double f = t - double(i);
        const Rgb& a = stops[i];
        const Rgb& b = stops[j];
        out->push_back(colorText({a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f}));
    }
    return true;
}

std::vector<std::string> paletteHsl(int64_t n, double hue, double saturation, double lightness) {
    std::vector<std::string> out;
    for (int64_t k = 0; k < n; ++k) out.push_back(colorText(hslToRgb(hueStep(n, k, hue), saturation, lightness)));
    return out;
}

std::vector<std::string> paletteHsluv(int64_t n, double hue, double saturation, double lightness) {
    std::vector<std::string> out;
    const double l = lightness * 100.0;
    for (int64_t k = 0; k < n; ++k) {
        const double h = hueStep(n, k, hue);
        out.push_back(colorText(lchToRgb(l, saturation * maxChroma(l, h), h)));
    }
    return out;
}
