// The play field's scenery images: three soft clouds, a pebble for the soil, the
// grass blades (white, tinted by the game), and the two band profiles "line" (ring cross-section) and
// "line2" (scanlines, beat rings and the wavy earth strip).
#include <cmath>

#include "canvas.h"
#include "synth.h"

namespace md {

namespace {

struct Puff {
  double x, y, rx, ry;
};

void SoftPuff(cairo_t* cr, const Puff& p) {
  cairo_save(cr);
  cairo_translate(cr, p.x, p.y);
  cairo_scale(cr, p.rx, p.ry);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
  cairo_set_source(cr, g);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_restore(cr);
}

void Cloud(cairo_t* cr, const Rect& frame, std::initializer_list<Puff> puffs) {
  FrameScope f(cr, frame);
  for (const Puff& p : puffs) SoftPuff(cr, p);
  // Keep the puffs' alpha and colour them: white tops, a cool grey underside.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 16, 0, 54);
  cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(g, 0.55, 0.97, 0.98, 1.0);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.80, 0.86, 0.94);
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

}  // namespace

Image DrawClouds() {
  Canvas canvas(256, 64);
  cairo_t* cr = canvas.cr();
  const Rect a{0, 0, 88, 64}, b{88, 0, 96, 64}, c{184, 0, 72, 64};
  Cloud(cr, a, {{44, 45, 34, 8}, {27, 38, 13, 12}, {44, 29, 17, 16}, {62, 35, 14, 13}, {36, 43, 12, 9},
                {56, 43, 13, 9}, {72, 42, 9, 8}, {16, 44, 8, 7}});
  Cloud(cr, b, {{48, 46, 38, 7}, {24, 40, 11, 10}, {38, 32, 14, 13}, {56, 27, 16, 16}, {72, 36, 13, 12},
                {84, 43, 7, 6}, {48, 43, 12, 9}, {64, 44, 11, 8}});
  Cloud(cr, c, {{36, 46, 27, 6}, {21, 40, 11, 10}, {36, 31, 14, 14}, {50, 37, 12, 11}, {60, 43, 7, 6},
                {30, 44, 10, 8}});
  return canvas.Finish({a, b, c});
}

Image DrawStone() {
  Canvas canvas(64, 32);
  cairo_t* cr = canvas.cr();
  const Rect frame{0, 0, 64, 32};
  FrameScope f(cr, frame);
  // A slightly irregular pebble, lit from the middle so that any rotation looks right.
  Noise noise(0x570e);
  double wobble[12];
  for (double& w : wobble) w = noise.Range(-0.06f, 0.06f);
  for (int i = 0; i <= 72; ++i) {
    const double a = i * 2 * M_PI / 72;
    const double u = a / (2 * M_PI) * 12;
    const int k = static_cast<int>(u) % 12;
    const double t = u - std::floor(u);
    const double s = 0.5 - 0.5 * std::cos(M_PI * t);
    const double r = 1.0 + wobble[k] * (1 - s) + wobble[(k + 1) % 12] * s;
    const double x = 32 + 26 * r * std::cos(a), y = 16 + 11 * r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  cairo_path_t* outline = cairo_copy_path(cr);
  FillStroke(cr, Hex(0x9A8F80), Hex(0x2A211A), 1.8);
  cairo_save(cr);
  cairo_clip(cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(32, 14, 2, 32, 16, 27);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.97, 0.9, 0.35);
  cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.97, 0.9, 0.0);
  cairo_pattern_add_color_stop_rgba(g, 1, 0.2, 0.12, 0.06, 0.55);
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
  for (int i = 0; i < 40; ++i) {
    const double x = 32 + noise.Range(-22, 22), y = 16 + noise.Range(-9, 9);
    const bool light = noise.Next() > 0;
    // Drawn one at a time: the order of a call's arguments is up to the compiler.
    const double ry = noise.Range(0.4f, 0.9f);
    const double rx = noise.Range(0.5f, 1.3f);
    Ellipse(cr, x, y, rx, ry);
    SetColour(cr, light ? Hex(0xD8CFC0) : Hex(0x5E5246), 0.6);
    cairo_fill(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, outline);
  SetColour(cr, Hex(0x2A211A));
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  cairo_path_destroy(outline);
  return canvas.Finish({frame});
}

Image DrawGrass() {
  Canvas canvas(128, 16);
  cairo_t* cr = canvas.cr();
  // Rows 0..10 show; the base is solid so the strip's foot is opaque, the tips are jagged.
  cairo_rectangle(cr, 0, 9, 128, 7);
  SetColour(cr, Hex(0xD8D8D8));
  cairo_fill(cr);
  Noise noise(0x9a55);
  for (int layer = 0; layer < 2; ++layer) {
    const double grey = layer == 0 ? 0.78 : 1.0;
    for (double x = layer * 1.3; x < 128; x += noise.Range(2.2f, 3.6f)) {
      const double tip = layer == 0 ? noise.Range(0.5f, 5.0f) : noise.Range(1.5f, 7.5f);
      const double lean = noise.Range(-2.2f, 2.2f);
      const double half = noise.Range(1.1f, 1.9f);
      cairo_move_to(cr, x - half, 12);
      cairo_curve_to(cr, x - half * 0.6, 9, x + lean * 0.6, tip + 3, x + lean, tip);
      cairo_curve_to(cr, x + lean * 0.4 + half * 0.3, tip + 3, x + half * 0.7, 9, x + half, 12);
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, grey, grey, grey);
      cairo_fill(cr);
    }
  }
  return canvas.Finish({});
}

namespace {

// A 32 x 32 white image whose alpha varies along v only.
template <typename Profile>
Image BandImage(Profile alphaAt) {
  Image img;
  img.width = 32;
  img.height = 32;
  img.rgba.resize(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    const double v = (y + 0.5) / 32.0;
    const auto a = static_cast<std::uint8_t>(std::lround(255.0 * alphaAt(v)));
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = &img.rgba[(y * 32 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = a;
    }
  }
  return img;
}

}  // namespace

Image DrawLine() {
  // A soft bump across the ring: rings sample v 0.25..0.75 of it.
  return BandImage([](double v) { return std::sin(M_PI * v); });
}

Image DrawLine2() {
  // A solid band with soft edges three texels wide.
  return BandImage([](double v) {
    const double edge = std::min(v, 1.0 - v) * 32.0 / 3.0;
    if (edge >= 1.0) return 1.0;
    return edge * edge * (3.0 - 2.0 * edge);
  });
}

}  // namespace md
