// The pictures of the opening screens: the publisher's emblem with its small square
// (logo, 128 x 128), the turning sunburst behind the title (spire, 256 x 256) and the game's name
// "MARROWKIN" as a bold rounded logotype (title, 512 x 128).
#include <cmath>
#include <functional>
#include <vector>

#include "canvas.h"

namespace md {

namespace {

constexpr Rgb kNavy = Hex(0x021329);
constexpr Rgb kYellow = Hex(0xFCE702);

// A kelp frond: a wavy stem from (x, y) rising by height, with leaves alternating sides.
void Frond(cairo_t* cr, double x, double y, double height, double sway) {
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + sway, y - height * 0.35, x - sway, y - height * 0.65, x + sway * 0.5, y - height);
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  for (int i = 1; i <= 3; ++i) {
    const double t = i / 4.0;
    const double px = x + sway * std::sin(t * 2 * M_PI) * 0.6, py = y - height * t;
    const double side = (i % 2 == 0) ? 1 : -1;
    cairo_move_to(cr, px, py);
    cairo_curve_to(cr, px + side * 7, py - 2, px + side * 9, py - 7, px + side * 8, py - 10);
    cairo_curve_to(cr, px + side * 4, py - 8, px + side * 1, py - 5, px, py);
    cairo_fill(cr);
  }
}

}  // namespace

Image DrawLogo() {
  Canvas canvas(128, 128);
  cairo_t* cr = canvas.cr();
  const Rect emblem{0, 0, 128, 88}, square{3, 90, 13, 13};
  {
    FrameScope f(cr, emblem);
    RoundedRect(cr, 3, 3, 122, 82, 16);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 3, 0, 85);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.07, 0.19, 0.36);
    cairo_pattern_add_color_stop_rgb(g, 1, kNavy.r, kNavy.g, kNavy.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_clip(cr);
    // Moon, rolling moor and kelp rising from it.
    Crescent(cr, 96, 26, 11, 101, 22, 9.5, Hex(0xFFF6B0));
    cairo_move_to(cr, 0, 70);
    cairo_curve_to(cr, 30, 56, 60, 62, 80, 66);
    cairo_curve_to(cr, 100, 70, 115, 62, 128, 60);
    cairo_line_to(cr, 128, 88);
    cairo_line_to(cr, 0, 88);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x6E7A88));
    cairo_fill(cr);
    SetColour(cr, kYellow);
    Frond(cr, 34, 64, 48, 6);
    Frond(cr, 52, 64, 38, -5);
    Frond(cr, 68, 66, 28, 4);
    cairo_restore(cr);
    RoundedRect(cr, 3, 3, 122, 82, 16);
    SetColour(cr, kYellow);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  {
    // White so that the game's tints show; a grey corner makes each square's quarter turn visible.
    // Centred on the pivot (6, 6), the texel corner the square turns about.
    FrameScope f(cr, square);
    RoundedRect(cr, 1, 1, 10, 10, 2);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 7, 1);
    cairo_line_to(cr, 1, 7);
    cairo_close_path(cr);
    SetColour(cr, Hex(0x8C8C8C));
    cairo_fill(cr);
  }
  return canvas.Finish({emblem, square});
}

Image DrawSpire() {
  Canvas canvas(256, 256);
  cairo_t* cr = canvas.cr();
  const Rect frame{0, 0, 256, 256};
  FrameScope f(cr, frame);
  const double c = 128, radius = 126;
  cairo_push_group(cr);
  Ellipse(cr, c, c, radius, radius);
  SetColour(cr, Hex(0xFFB545));
  cairo_fill(cr);
  // Sixteen arms that curl as they leave the centre.
  constexpr int kArms = 16;
  for (int i = 0; i < kArms; ++i) {
    const double a0 = i * 2 * M_PI / kArms, width = M_PI / kArms, twist = 1.4;
    constexpr int kSteps = 32;
    cairo_move_to(cr, c, c);
    for (int s = 0; s <= kSteps; ++s) {
      const double t = static_cast<double>(s) / kSteps, a = a0 + twist * t;
      cairo_line_to(cr, c + radius * 1.02 * t * std::cos(a), c + radius * 1.02 * t * std::sin(a));
    }
    for (int s = kSteps; s >= 0; --s) {
      const double t = static_cast<double>(s) / kSteps, a = a0 + width + twist * t;
      cairo_line_to(cr, c + radius * 1.02 * t * std::cos(a), c + radius * 1.02 * t * std::sin(a));
    }
    cairo_close_path(cr);
  }
  SetColour(cr, Hex(0xFFE870));
  cairo_fill(cr);
  cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, 0, c, c, 60);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.95, 0.95);
  cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 0.95, 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  cairo_pattern_destroy(glow);
  cairo_pop_group_to_source(cr);
  // Fade out towards the rim so the turning square never shows its corners.
  cairo_pattern_t* mask = cairo_pattern_create_radial(c, c, 0, c, c, radius);
  cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(mask, 0.7, 0, 0, 0, 0.9);
  cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
  cairo_mask(cr, mask);
  cairo_pattern_destroy(mask);
  return canvas.Finish({frame});
}

namespace {

// Centre lines of the logotype's letters in a box 64 units tall, as drawing commands, with the width
// each letter takes.
struct Letter {
  double width;
  std::function<void(cairo_t*)> path;
};

std::vector<Letter> Letters() {
  auto poly = [](std::vector<std::vector<double>> strokes) {
    return [strokes](cairo_t* cr) {
      for (const auto& s : strokes) {
        cairo_move_to(cr, s[0], s[1]);
        for (size_t i = 2; i + 1 < s.size(); i += 2) cairo_line_to(cr, s[i], s[i + 1]);
      }
    };
  };
  auto r = [](cairo_t* cr) {
    cairo_move_to(cr, 0, 64);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, 20, 0);
    cairo_curve_to(cr, 42, 0, 42, 34, 20, 34);
    cairo_line_to(cr, 0, 34);
    cairo_move_to(cr, 16, 34);
    cairo_line_to(cr, 38, 64);
  };
  auto o = [](cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 24, 32);
    cairo_scale(cr, 24, 32);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
  };
  return {
      {50, poly({{0, 64, 0, 0, 25, 38, 50, 0, 50, 64}})},
      {46, poly({{0, 64, 23, 0, 46, 64}, {9, 42, 37, 42}})},
      {38, r},
      {38, r},
      {48, o},
      {62, poly({{0, 0, 13, 64, 31, 20, 49, 64, 62, 0}})},
      {40, poly({{0, 0, 0, 64}, {38, 0, 5, 35}, {15, 27, 40, 64}})},
      {0, poly({{0, 0, 0, 64}})},
      {42, poly({{0, 64, 0, 0, 42, 64, 42, 0}})},
  };
}

}  // namespace

Image DrawTitle() {
  Canvas canvas(512, 128);
  cairo_t* cr = canvas.cr();
  const Rect frame{0, 0, 512, 128};
  FrameScope f(cr, frame);
  const std::vector<Letter> letters = Letters();
  const double sx = 0.82, sy = 1.12, stroke = 14, gap = 5;
  double total = -gap;
  for (const Letter& l : letters) total += l.width * sx + stroke + gap;
  const Rgb ink = Hex(0x3A1046);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Each letter bounces a little off the line and leans, for a friendly, hand-made feel.
  auto place = [&](int i, double x, double dx, double dy) {
    cairo_translate(cr, x + stroke / 2 + dx, 64 - 32 * sy + 4 * std::sin(i * 2.1) - 3 + dy);
    cairo_rotate(cr, 0.045 * std::sin(i * 1.7 + 0.5));
    cairo_scale(cr, sx, sy);
  };
  // Passes: shadow, outline, fill, highlight.
  for (int pass = 0; pass < 4; ++pass) {
    double x = (512 - total) / 2;
    for (size_t i = 0; i < letters.size(); ++i) {
      const Letter& l = letters[i];
      cairo_save(cr);
      const double offset[4][2] = {{3, 4}, {0, 0}, {0, 0}, {-2.2, -2.6}};
      place(static_cast<int>(i), x, offset[pass][0], offset[pass][1]);
      l.path(cr);
      cairo_restore(cr);
      if (pass == 0) {
        SetColour(cr, ink, 0.45);
        cairo_set_line_width(cr, stroke + 9);
        cairo_stroke(cr);
      } else if (pass == 1) {
        SetColour(cr, ink);
        cairo_set_line_width(cr, stroke + 9);
        cairo_stroke(cr);
      } else if (pass == 2) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 20, 0, 108);
        cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.93, 0.35);
        cairo_pattern_add_color_stop_rgb(g, 0.5, 1.0, 0.70, 0.20);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.33, 0.25);
        cairo_set_source(cr, g);
        cairo_set_line_width(cr, stroke);
        cairo_stroke(cr);
        cairo_pattern_destroy(g);
      } else {
        SetColour(cr, Hex(0xFFFFFF), 0.55);
        cairo_set_line_width(cr, 3.2);
        cairo_stroke(cr);
      }
      x += l.width * sx + stroke + gap;
    }
  }
  return canvas.Finish({frame});
}

}  // namespace md
