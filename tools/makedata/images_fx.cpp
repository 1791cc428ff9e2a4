// The particle sheet "fx" (64 x 32): debris droplet, soft bubble, the spinning warning
// mark and the star. The game tints every particle, so all four shapes are white with alpha.
#include <cmath>

#include "canvas.h"

namespace md {

namespace {

constexpr Rect kDebris{0, 0, 8, 12};
constexpr Rect kBubble{16, 22, 8, 8};
constexpr Rect kMark{28, 0, 36, 32};
constexpr Rect kStar{1, 19, 12, 12};
constexpr Rgb kWhite = Hex(0xFFFFFF);

void Debris(cairo_t* cr) {
  FrameScope f(cr, kDebris);
  // A droplet that leads with its round end: the frame's +y axis points along the flight. Its axis is
  // the pivot's column x = 3, so it turns about itself.
  cairo_move_to(cr, 3, 1.3);
  cairo_curve_to(cr, 3.5, 3.6, 5, 5.6, 5, 7.6);
  cairo_arc(cr, 3, 7.6, 2, 0, M_PI);
  cairo_curve_to(cr, 1, 5.6, 2.5, 3.6, 3, 1.3);
  cairo_close_path(cr);
  SetColour(cr, kWhite);
  cairo_fill(cr);
}

void Bubble(cairo_t* cr) {
  FrameScope f(cr, kBubble);
  cairo_pattern_t* p = cairo_pattern_create_radial(4, 4, 0, 4, 4, 3.0);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

void Mark(cairo_t* cr) {
  FrameScope f(cr, kMark);
  // A hazard trefoil about the pivot, so that it reads while spinning; ring and blades stay inside
  // the 12 texels above the pivot that the frame's top border leaves, so nothing is cut flat.
  const double cx = 15, cy = 13;
  SetColour(cr, kWhite);
  for (int i = 0; i < 3; ++i) {
    const double a = -M_PI / 2 + i * 2 * M_PI / 3;
    const double h = M_PI / 6;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 10.3, a - h, a + h);
    cairo_arc_negative(cr, cx, cy, 3.9, a + h, a - h);
    cairo_close_path(cr);
  }
  cairo_fill(cr);
  Ellipse(cr, cx, cy, 2.4, 2.4);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.4);
  cairo_arc(cr, cx, cy, 11.1, 0, 2 * M_PI);
  SetColour(cr, kWhite, 0.55);
  cairo_stroke(cr);
}

void Star(cairo_t* cr) {
  FrameScope f(cr, kStar);
  for (int i = 0; i < 10; ++i) {
    const double a = -M_PI / 2 + i * M_PI / 5;
    const double r = (i % 2 == 0) ? 5.0 : 2.2;
    const double x = 6 + r * std::cos(a), y = 6 + r * std::sin(a);
    if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  SetColour(cr, kWhite);
  cairo_fill(cr);
}

}  // namespace

Image DrawFx() {
  Canvas canvas(64, 32);
  cairo_t* cr = canvas.cr();
  Debris(cr);
  Bubble(cr);
  Mark(cr);
  Star(cr);
  return canvas.Finish({kDebris, kBubble, kMark, kStar});
}

}  // namespace md
