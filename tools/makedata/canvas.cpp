// The cairo surface of one image, frame clipping, shape helpers, and the conversion from
// cairo's premultiplied pixels to straight alpha with colour spread into transparent texels.
#include "canvas.h"

#include <cmath>
#include <stdexcept>

namespace md {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a cairo surface");
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

namespace {

// Spreads colour into the transparent texels of one rectangle, ring by ring: each pass gives every
// still uncoloured texel the mean colour of its already coloured 8-neighbours inside the rectangle.
void Spread(Image& img, std::vector<std::uint8_t>& coloured, const Rect& r) {
  const int w = img.width;
  std::vector<int> next;
  for (;;) {
    next.clear();
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        const int i = y * w + x;
        if (coloured[i]) continue;
        int sum[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < r.x || ny < r.y || nx >= r.x + r.w || ny >= r.y + r.h) continue;
            const int j = ny * w + nx;
            if (!coloured[j]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += img.rgba[j * 4 + c];
            ++n;
          }
        }
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) img.rgba[i * 4 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        next.push_back(i);
      }
    }
    if (next.empty()) return;
    // Marked after the pass, so that each ring reads only the rings before it.
    for (int i : next) coloured[i] = 1;
  }
}

}  // namespace

Image Canvas::Finish(const std::vector<Rect>& frames) const {
  cairo_surface_flush(surface_);
  Image img;
  img.width = width_;
  img.height = height_;
  img.rgba.assign(static_cast<size_t>(width_) * height_ * 4, 255);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  std::vector<std::uint8_t> coloured(static_cast<size_t>(width_) * height_, 0);
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      std::uint8_t* out = &img.rgba[(static_cast<size_t>(y) * width_ + x) * 4];
      out[3] = static_cast<std::uint8_t>(a);
      if (a == 0) continue;
      const unsigned rgb[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::min(255u, (rgb[c] * 255 + a / 2) / a));
      coloured[static_cast<size_t>(y) * width_ + x] = 1;
    }
  }
  for (const Rect& f : frames) Spread(img, coloured, f);
  // Texels that no colour reaches (an empty frame) stay white, the neutral colour under tinting.
  Spread(img, coloured, Rect{0, 0, width_, height_});
  return img;
}

FrameScope::FrameScope(cairo_t* cr, const Rect& frame) : cr_(cr) {
  cairo_save(cr);
  cairo_translate(cr, frame.x, frame.y);
  cairo_rectangle(cr, 1, 1, frame.w - 2, frame.h - 2);
  cairo_clip(cr);
}

FrameScope::~FrameScope() { cairo_restore(cr_); }

void SetColour(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  cairo_restore(cr);
}

void FillStroke(cairo_t* cr, const Rgb& fill, const Rgb& outline, double lineWidth) {
  SetColour(cr, fill);
  cairo_fill_preserve(cr);
  SetColour(cr, outline);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke_preserve(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void Crescent(cairo_t* cr, double cx, double cy, double r, double bx, double by, double br, const Rgb& colour) {
  cairo_push_group(cr);
  Ellipse(cr, cx, cy, r, r);
  SetColour(cr, colour);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  Ellipse(cr, bx, by, br, br);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

}  // namespace md
