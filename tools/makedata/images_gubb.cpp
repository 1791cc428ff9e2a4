// The hero and item sheet "gubb" (128 x 64): the round bird hero facing left (body,
// separate wing, normal and "high" eye, feet, sleeping pose), the skull, the white power-pill body that
// the game tints, the sleep pill, and the dark face parts drawn over the pills.
#include <cmath>

#include "canvas.h"

namespace md {

namespace {

constexpr Rgb kOutline = Hex(0x2B1B2E);
constexpr Rgb kFeather = Hex(0xF2603F);
constexpr Rgb kFeatherDark = Hex(0xC8402C);
constexpr Rgb kBelly = Hex(0xFFDDB0);
constexpr Rgb kBeak = Hex(0xFFB125);
constexpr Rgb kInk = Hex(0x1A1418);

constexpr Rect kBody{0, 0, 54, 40};
constexpr Rect kWing{75, 1, 14, 12};
constexpr Rect kEye{56, 0, 7, 8};
constexpr Rect kPowerEye{64, 0, 7, 8};
constexpr Rect kFeet{92, 1, 13, 4};
constexpr Rect kSleep{68, 14, 54, 40};
constexpr Rect kSkull{0, 42, 22, 22};
constexpr Rect kPill{23, 42, 22, 22};
constexpr Rect kSleepPill{45, 42, 22, 22};
constexpr Rect kPillEyes{107, 1, 10, 4};
constexpr Rect kMouth{70, 57, 8, 4};
constexpr Rect kWideMouth{79, 57, 16, 4};
constexpr Rect kOpenMouth{98, 57, 12, 6};
constexpr Rect kBrows{113, 57, 14, 4};

// A soft shadow over whatever the current clip holds, darkest away from the light at (lx, ly).
void Shade(cairo_t* cr, double lx, double ly, double radius, const Rgb& dark, double strength) {
  cairo_pattern_t* p = cairo_pattern_create_radial(lx, ly, radius * 0.35, lx, ly, radius);
  cairo_pattern_add_color_stop_rgba(p, 0, dark.r, dark.g, dark.b, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, dark.r, dark.g, dark.b, strength);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

struct Oval {
  double x, y, rx, ry;
};

// Head and body as one silhouette: outline both, then fill both, so no seam shows between them; then
// the belly and a shade away from the light, inside the silhouette. Leaves the silhouette as the clip,
// inside a cairo_save the caller restores.
void BirdSilhouette(cairo_t* cr, const Oval& body, const Oval& head, const Oval& belly, double lightX,
                    double lightY, double shadeRadius) {
  auto both = [&] {
    Ellipse(cr, body.x, body.y, body.rx, body.ry);
    Ellipse(cr, head.x, head.y, head.rx, head.ry);
  };
  both();
  SetColour(cr, kOutline);
  cairo_set_line_width(cr, 2.8);
  cairo_stroke(cr);
  both();
  SetColour(cr, kFeather);
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  Ellipse(cr, belly.x, belly.y, belly.rx, belly.ry);
  SetColour(cr, kBelly);
  cairo_fill(cr);
  Shade(cr, lightX, lightY, shadeRadius, Hex(0x7A1E22), 0.45);
}

void Tail(cairo_t* cr, double x, double y, double flip) {
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + 4, y - 2 * flip, x + 6, y - 6 * flip, x + 7.5, y - 9 * flip);
  cairo_curve_to(cr, x + 5, y - 7 * flip, x + 3, y - 6.5 * flip, x + 1, y - 5 * flip);
  cairo_close_path(cr);
}

void Body(cairo_t* cr) {
  FrameScope f(cr, kBody);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Tail feathers behind the body, pointing up and back.
  Tail(cr, 44, 23, 1);
  Tail(cr, 45, 27, 0.7);
  FillStroke(cr, kFeatherDark, kOutline, 1.4);
  cairo_new_path(cr);
  BirdSilhouette(cr, {31, 26, 18, 12.5}, {18.5, 12, 9.5, 9.3}, {28, 30.5, 12.5, 7.5}, 22, 12, 30);
  // A highlight on the crown.
  Ellipse(cr, 16, 7, 4, 2.2);
  SetColour(cr, Hex(0xFFFFFF), 0.35);
  cairo_fill(cr);
  cairo_restore(cr);
  // A tuft on top of the head.
  cairo_move_to(cr, 18, 3.4);
  cairo_curve_to(cr, 17.5, 1.2, 20, 0.9, 21.5, 1.6);
  SetColour(cr, kOutline);
  cairo_set_line_width(cr, 1.3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // Cheek.
  Ellipse(cr, 20.5, 16.5, 2.4, 1.5);
  SetColour(cr, Hex(0xFF8FA0), 0.8);
  cairo_fill(cr);
  // Beak, pointing left.
  cairo_move_to(cr, 11, 12.2);
  cairo_curve_to(cr, 7, 12.4, 3, 13.8, 1.6, 15.4);
  cairo_curve_to(cr, 4, 17, 7.5, 17.8, 11, 18);
  cairo_close_path(cr);
  FillStroke(cr, kBeak, kOutline, 1.3);
  cairo_new_path(cr);
  cairo_move_to(cr, 3.2, 15.5);
  cairo_line_to(cr, 9.5, 15.3);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void Wing(cairo_t* cr) {
  FrameScope f(cr, kWing);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 1.6, 4.6);
  cairo_curve_to(cr, 5, 1.4, 10, 1.6, 12.8, 4.2);
  cairo_curve_to(cr, 11.6, 6.4, 12.4, 8.6, 11, 9.6);
  cairo_curve_to(cr, 7.5, 11, 3.5, 10.4, 1.6, 7.6);
  cairo_close_path(cr);
  FillStroke(cr, kFeatherDark, kOutline, 1.3);
  cairo_new_path(cr);
  SetColour(cr, kOutline, 0.7);
  cairo_set_line_width(cr, 0.8);
  cairo_move_to(cr, 5, 6.2);
  cairo_line_to(cr, 10.5, 6.0);
  cairo_move_to(cr, 5, 8.2);
  cairo_line_to(cr, 9.5, 8.4);
  cairo_stroke(cr);
}

void Eye(cairo_t* cr, const Rect& frame, bool high) {
  FrameScope f(cr, frame);
  Ellipse(cr, 3.5, 4, 2.45, 2.95);
  FillStroke(cr, high ? Hex(0xFFE6EE) : Hex(0xFFFFFF), kOutline, 0.9);
  cairo_new_path(cr);
  if (high) {
    // Wide, dilated and heavy-lidded.
    Ellipse(cr, 3.3, 4.6, 2.1, 2.1);
    SetColour(cr, Hex(0xFF3D9A));
    cairo_fill(cr);
    Ellipse(cr, 3.3, 4.6, 1.55, 1.55);
    SetColour(cr, kInk);
    cairo_fill(cr);
    cairo_save(cr);
    Ellipse(cr, 3.5, 4, 2.45, 2.95);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 7, 3.3);
    SetColour(cr, kFeather);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_move_to(cr, 0.9, 3.3);
    cairo_line_to(cr, 6.1, 3.3);
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
  } else {
    Ellipse(cr, 2.8, 4.3, 1.15, 1.45);
    SetColour(cr, kInk);
    cairo_fill(cr);
    Ellipse(cr, 2.3, 3.5, 0.55, 0.55);
    SetColour(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
  }
}

void Feet(cairo_t* cr) {
  FrameScope f(cr, kFeet);
  for (double x : {1.0, 7.0}) {
    RoundedRect(cr, x, 0.9, 5, 2.2, 1.0);
    FillStroke(cr, kBeak, kOutline, 0.8);
    cairo_new_path(cr);
  }
}

void Sleeping(cairo_t* cr) {
  FrameScope f(cr, kSleep);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Tail(cr, 40, 29, 0.6);
  FillStroke(cr, kFeatherDark, kOutline, 1.4);
  cairo_new_path(cr);
  for (double x : {19.0, 29.0}) {
    RoundedRect(cr, x, 35.5, 5, 2.6, 1.1);
    FillStroke(cr, kBeak, kOutline, 0.8);
    cairo_new_path(cr);
  }
  BirdSilhouette(cr, {26, 28.5, 17.5, 9.8}, {13.5, 25, 9.2, 8.6}, {22, 33.5, 12, 5}, 16, 19, 28);
  cairo_restore(cr);
  // Folded wing.
  Ellipse(cr, 31, 26.5, 8.5, 4.6);
  FillStroke(cr, kFeatherDark, kOutline, 1.2);
  cairo_new_path(cr);
  // Closed eye with a lash, and a cheek.
  cairo_arc(cr, 11.5, 22.5, 2.4, 0.15 * M_PI, 0.85 * M_PI);
  SetColour(cr, kOutline);
  cairo_set_line_width(cr, 1.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  Ellipse(cr, 15.5, 27.5, 2.3, 1.4);
  SetColour(cr, Hex(0xFF8FA0), 0.8);
  cairo_fill(cr);
  // Beak resting low, pointing left.
  cairo_move_to(cr, 7, 26.2);
  cairo_curve_to(cr, 4.5, 27.4, 2.4, 29, 1.6, 31);
  cairo_curve_to(cr, 4, 31.6, 7, 31.4, 9, 30.6);
  cairo_close_path(cr);
  FillStroke(cr, kBeak, kOutline, 1.2);
  cairo_new_path(cr);
}

// Circle outline and fill of a 22-texel item.
void ItemDisc(cairo_t* cr, const Rgb& fill, const Rgb& outline) {
  Ellipse(cr, 11, 11, 9.3, 9.3);
  FillStroke(cr, fill, outline, 1.5);
  cairo_new_path(cr);
}

void Skull(cairo_t* cr) {
  FrameScope f(cr, kSkull);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  auto shape = [&] {
    Ellipse(cr, 11, 9.6, 8.6, 8.2);
    RoundedRect(cr, 5.6, 12.5, 10.8, 7.6, 2.2);
  };
  shape();
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  shape();
  SetColour(cr, Hex(0xF4EFDF));
  cairo_fill_preserve(cr);
  cairo_save(cr);
  cairo_clip(cr);
  Shade(cr, 8, 5, 16, Hex(0x8C8468), 0.55);
  cairo_restore(cr);
  // Sockets with a toxic glint.
  for (double x : {7.3, 14.7}) {
    Ellipse(cr, x, 10.2, 2.7, 2.9);
    SetColour(cr, kInk);
    cairo_fill(cr);
    Ellipse(cr, x + 0.3, 10.6, 0.9, 0.9);
    SetColour(cr, Hex(0x8CFF3C));
    cairo_fill(cr);
  }
  cairo_move_to(cr, 11, 13.2);
  cairo_line_to(cr, 12.2, 15.4);
  cairo_line_to(cr, 9.8, 15.4);
  cairo_close_path(cr);
  SetColour(cr, kInk);
  cairo_fill(cr);
  cairo_set_line_width(cr, 0.9);
  for (double x : {8.6, 11.0, 13.4}) {
    cairo_move_to(cr, x, 17.2);
    cairo_line_to(cr, x, 20.2);
  }
  cairo_stroke(cr);
}

void PillBody(cairo_t* cr) {
  FrameScope f(cr, kPill);
  // Grey outline and shading only: the game tints the white.
  ItemDisc(cr, Hex(0xFFFFFF), Hex(0x262626));
  cairo_save(cr);
  Ellipse(cr, 11, 11, 9.3, 9.3);
  cairo_clip(cr);
  Shade(cr, 8, 7, 13, Hex(0x9A9A9A), 0.7);
  Ellipse(cr, 7.5, 6.5, 3, 2);
  SetColour(cr, Hex(0xFFFFFF), 0.9);
  cairo_fill(cr);
  cairo_restore(cr);
}

void SleepPill(cairo_t* cr) {
  FrameScope f(cr, kSleepPill);
  const Rgb purple = Hex(0x7B2D91);
  ItemDisc(cr, purple, Hex(0x2A0E33));
  cairo_save(cr);
  Ellipse(cr, 11, 11, 9.3, 9.3);
  cairo_clip(cr);
  Shade(cr, 8, 7, 13, Hex(0x2A0E33), 0.6);
  cairo_restore(cr);
  // A crescent moon and two small stars.
  Crescent(cr, 10.2, 11.5, 5.6, 12.8, 9.4, 4.8, Hex(0xFFF0A0));
  SetColour(cr, Hex(0xFFF0A0));
  Ellipse(cr, 15.2, 13.6, 0.9, 0.9);
  cairo_fill(cr);
  Ellipse(cr, 13.6, 6.6, 0.7, 0.7);
  cairo_fill(cr);
}

void Stroke(cairo_t* cr, double w) {
  SetColour(cr, kInk);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void FaceParts(cairo_t* cr) {
  {
    FrameScope f(cr, kPillEyes);
    for (double x : {3.0, 7.0}) {
      Ellipse(cr, x, 2, 1.15, 1.25);
      SetColour(cr, kInk);
      cairo_fill(cr);
    }
  }
  {
    FrameScope f(cr, kMouth);
    cairo_move_to(cr, 1.6, 1.4);
    cairo_curve_to(cr, 3, 3.1, 5, 3.1, 6.4, 1.4);
    Stroke(cr, 1.1);
  }
  {
    // A wide smile with raised corners (a filled bar would read as a flat mouth at this size),
    // centred on the pivot's column x = 9, under the re-centred eyes.
    FrameScope f(cr, kWideMouth);
    cairo_move_to(cr, 4, 1.3);
    cairo_curve_to(cr, 6.3, 3.4, 11.7, 3.4, 14, 1.3);
    Stroke(cr, 1.3);
  }
  {
    FrameScope f(cr, kOpenMouth);
    Ellipse(cr, 6, 3, 2.4, 1.9);
    SetColour(cr, kInk);
    cairo_fill(cr);
  }
  {
    FrameScope f(cr, kBrows);
    cairo_move_to(cr, 1.6, 2.8);
    cairo_line_to(cr, 5, 1.3);
    cairo_move_to(cr, 9, 1.3);
    cairo_line_to(cr, 12.4, 2.8);
    Stroke(cr, 1.1);
  }
}

}  // namespace

Image DrawGubb() {
  Canvas canvas(128, 64);
  cairo_t* cr = canvas.cr();
  Body(cr);
  Wing(cr);
  Eye(cr, kEye, false);
  Eye(cr, kPowerEye, true);
  Feet(cr);
  Sleeping(cr);
  Skull(cr);
  PillBody(cr);
  SleepPill(cr);
  FaceParts(cr);
  return canvas.Finish({kBody, kWing, kEye, kPowerEye, kFeet, kSleep, kSkull, kPill, kSleepPill, kPillEyes,
                        kMouth, kWideMouth, kOpenMouth, kBrows});
}

}  // namespace md
