// A cairo drawing surface for one image, frame scopes that keep a transparent texel border
// inside every sprite frame, a few shape helpers shared by the image makers, and the conversion to a
// straight-alpha image whose transparent texels carry their neighbours' colours.
#pragma once

#include <cairo.h>

#include <vector>

#include "makedata.h"

namespace md {

struct Rgb {
  double r, g, b;
};

// Colour from 0xRRGGBB.
constexpr Rgb Hex(unsigned v) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

class Canvas {
 public:
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // The finished image. Fully transparent texels take the colour of the nearest drawn texels, spread
  // inside each frame first (so touching frames never bleed into each other), then over the rest.
  Image Finish(const std::vector<Rect>& frames) const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Draws inside one frame: the origin moves to the frame's corner and drawing is clipped one texel
// inside its edges.
class FrameScope {
 public:
  FrameScope(cairo_t* cr, const Rect& frame);
  ~FrameScope();
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  cairo_t* cr_;
};

void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path with the fill colour and strokes it with the outline, keeping the path.
void FillStroke(cairo_t* cr, const Rgb& fill, const Rgb& outline, double lineWidth);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A crescent: the disc (cx, cy, r) without the disc (bx, by, br), filled with the colour.
void Crescent(cairo_t* cr, double cx, double cy, double r, double bx, double by, double br, const Rgb& colour);

}  // namespace md
