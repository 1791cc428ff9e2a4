// The ten images: exact sizes with alpha, every sprite frame with visible content and a transparent
// border, art centred on the pivot it turns about, tinted art white or grey, and transparent texels
// coloured like their visible neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "data_files.h"

namespace {

using datatest::Png;

struct ImageCase {
  const char* file;
  int width, height;
};

const ImageCase kImages[] = {
    {"gfx/logokmw.png", 128, 128}, {"gfx/gubb.png", 128, 64},       {"gfx/clouds.png", 256, 64},
    {"gfx/line.png", 32, 32},      {"gfx/line2.png", 32, 32},       {"gfx/fx.png", 64, 32},
    {"gfx/grass.png", 128, 16},    {"gfx/stone.png", 64, 32},       {"gfx/logogame_bg.png", 256, 256},
    {"gfx/logogame_name.png", 512, 128},
};

struct FrameCase {
  const char* file;
  const char* frame;
  int x, y, w, h;
  bool tinted;  // the game multiplies it by a colour, so it must be white or grey
};

const FrameCase kFrames[] = {
    {"gfx/logokmw.png", "logo", 0, 0, 128, 88, false},
    {"gfx/logokmw.png", "square", 3, 90, 13, 13, true},
    {"gfx/gubb.png", "body", 0, 0, 54, 40, false},
    {"gfx/gubb.png", "wing", 75, 1, 14, 12, false},
    {"gfx/gubb.png", "eye", 56, 0, 7, 8, false},
    {"gfx/gubb.png", "powerEye", 64, 0, 7, 8, false},
    {"gfx/gubb.png", "feet", 92, 1, 13, 4, false},
    {"gfx/gubb.png", "sleep", 68, 14, 54, 40, false},
    {"gfx/gubb.png", "skull", 0, 42, 22, 22, false},
    {"gfx/gubb.png", "pill", 23, 42, 22, 22, true},
    {"gfx/gubb.png", "sleepPill", 45, 42, 22, 22, false},
    {"gfx/gubb.png", "pillEyes", 107, 1, 10, 4, false},
    {"gfx/gubb.png", "pillMouth", 70, 57, 8, 4, false},
    {"gfx/gubb.png", "pillWideMouth", 79, 57, 16, 4, false},
    {"gfx/gubb.png", "pillOpenMouth", 98, 57, 12, 6, false},
    {"gfx/gubb.png", "pillBrows", 113, 57, 14, 4, false},
    {"gfx/clouds.png", "cloud0", 0, 0, 88, 64, false},
    {"gfx/clouds.png", "cloud1", 88, 0, 96, 64, false},
    {"gfx/clouds.png", "cloud2", 184, 0, 72, 64, false},
    {"gfx/fx.png", "debris", 0, 0, 8, 12, true},
    {"gfx/fx.png", "bubble", 16, 22, 8, 8, true},
    {"gfx/fx.png", "mark", 28, 0, 36, 32, true},
    {"gfx/fx.png", "star", 1, 19, 12, 12, true},
    {"gfx/stone.png", "stone", 0, 0, 64, 32, false},
    {"gfx/logogame_bg.png", "spire", 0, 0, 256, 256, false},
    {"gfx/logogame_name.png", "title", 0, 0, 512, 128, false},
};

Png Load(const char* file) {
  Png png;
  EXPECT_TRUE(datatest::ReadPng(datatest::DataPath(file), &png)) << file;
  return png;
}

TEST(Images, DecodeAtTheirExactSizeWithAlpha) {
  for (const ImageCase& c : kImages) {
    SCOPED_TRACE(c.file);
    const Png png = Load(c.file);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    EXPECT_TRUE(png.hasAlpha);
  }
}

TEST(Images, EveryFrameHasContentInsideATransparentBorder) {
  for (const FrameCase& f : kFrames) {
    SCOPED_TRACE(f.frame);
    const Png png = Load(f.file);
    ASSERT_GE(png.width, f.x + f.w);
    ASSERT_GE(png.height, f.y + f.h);
    int visible = 0, borderAlpha = 0;
    for (int y = f.y; y < f.y + f.h; ++y) {
      for (int x = f.x; x < f.x + f.w; ++x) {
        const int a = png.At(x, y)[3];
        const bool border = x == f.x || y == f.y || x == f.x + f.w - 1 || y == f.y + f.h - 1;
        if (border) borderAlpha = std::max(borderAlpha, a);
        if (!border && a >= 128) ++visible;
      }
    }
    EXPECT_EQ(borderAlpha, 0);
    // At least a tenth of the inner area is clearly visible (the thin face parts included).
    EXPECT_GE(visible * 10, (f.w - 2) * (f.h - 2)) << visible << " visible texels";
  }
}

TEST(Images, TintedArtIsWhiteOrGrey) {
  for (const FrameCase& f : kFrames) {
    if (!f.tinted) continue;
    SCOPED_TRACE(f.frame);
    const Png png = Load(f.file);
    int brightest = 0;
    for (int y = f.y; y < f.y + f.h; ++y) {
      for (int x = f.x; x < f.x + f.w; ++x) {
        const std::uint8_t* p = png.At(x, y);
        EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "colour at " << x << "," << y;
        if (p[3] > 0) brightest = std::max<int>(brightest, p[0]);
      }
    }
    EXPECT_EQ(brightest, 255);  // white where the tint should show at full strength
  }
  // The grass and the band profiles are tinted as whole images.
  for (const char* file : {"gfx/grass.png", "gfx/line.png", "gfx/line2.png"}) {
    SCOPED_TRACE(file);
    const Png png = Load(file);
    for (size_t i = 0; i < png.rgba.size(); i += 4) {
      ASSERT_TRUE(png.rgba[i] == png.rgba[i + 1] && png.rgba[i + 1] == png.rgba[i + 2]);
    }
  }
}

TEST(Images, TransparentTexelsTakeTheColourOfTheirVisibleNeighbours) {
  // Bilinear filtering mixes a transparent texel's colour into the edge: it must not be black.
  for (const FrameCase& f : kFrames) {
    SCOPED_TRACE(f.frame);
    const Png png = Load(f.file);
    for (int y = f.y; y < f.y + f.h; ++y) {
      for (int x = f.x; x < f.x + f.w; ++x) {
        const std::uint8_t* p = png.At(x, y);
        if (p[3] != 0) continue;
        int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0}, n = 0;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < f.x || ny < f.y || nx >= f.x + f.w || ny >= f.y + f.h) continue;
            const std::uint8_t* q = png.At(nx, ny);
            if (q[3] == 0) continue;
            ++n;
            for (int c = 0; c < 3; ++c) {
              lo[c] = std::min<int>(lo[c], q[c]);
              hi[c] = std::max<int>(hi[c], q[c]);
            }
          }
        }
        if (n == 0) continue;
        for (int c = 0; c < 3; ++c) {
          ASSERT_GE(p[c] + 1, lo[c]) << "at " << x << "," << y;
          ASSERT_LE(p[c], hi[c] + 1) << "at " << x << "," << y;
        }
      }
    }
  }
}

// Frames the game turns or scales about their pivot, and the axes on which the art must be centred on
// it: art off its pivot wobbles as it turns, and a face part off the pill's centre sits lopsided.
struct PivotCase {
  const char* frame;
  int px, py;
  bool onX, onY;
};

const PivotCase kPivots[] = {
    {"square", 6, 6, true, true},        {"debris", 3, 7, true, false},
    {"bubble", 4, 4, true, true},        {"mark", 15, 13, true, true},
    {"star", 6, 6, true, false},         {"skull", 11, 11, true, true},
    {"pill", 11, 11, true, true},        {"sleepPill", 11, 11, true, true},
    {"pillEyes", 5, 3, true, false},     {"pillMouth", 4, -1, true, false},
    {"pillWideMouth", 9, -1, true, false}, {"pillOpenMouth", 6, -1, true, false},
    {"pillBrows", 7, 5, true, false},    {"spire", 128, 128, true, true},
};

TEST(Images, ArtTurnedOrScaledAboutItsPivotReachesEquallyFarEitherSide) {
  for (const PivotCase& c : kPivots) {
    SCOPED_TRACE(c.frame);
    const auto f = std::find_if(std::begin(kFrames), std::end(kFrames),
                                [&](const FrameCase& k) { return std::string(k.frame) == c.frame; });
    ASSERT_NE(f, std::end(kFrames));
    const Png png = Load(f->file);
    int x0 = f->w, x1 = -1, y0 = f->h, y1 = -1;
    for (int y = 0; y < f->h; ++y) {
      for (int x = 0; x < f->w; ++x) {
        if (png.At(f->x + x, f->y + y)[3] == 0) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
    ASSERT_GE(x1, 0);
    // The visible texels span [x0, x1 + 1): its middle must be the pivot.
    if (c.onX) {
      EXPECT_EQ(x0 + x1 + 1, 2 * c.px) << "texels " << x0 << ".." << x1;
    }
    if (c.onY) {
      EXPECT_EQ(y0 + y1 + 1, 2 * c.py) << "rows " << y0 << ".." << y1;
    }
  }
}

TEST(Images, SpireStaysInsideItsCircleSoTheTurningSquareHidesItsCorners) {
  const Png png = Load("gfx/logogame_bg.png");
  int outside = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
      if (dx * dx + dy * dy > 128.0 * 128.0 && png.At(x, y)[3] != 0) ++outside;
    }
  }
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(png.At(128, 128)[3], 255);
}

}  // namespace
