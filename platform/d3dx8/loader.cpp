// D3DXCreateTextureFromFileExA over libpng: any PNG colour type and bit depth becomes straight
// A8R8G8B8 at the file's own size (no padding to powers of two, no gamma or profile correction),
// with a box-filtered mip chain. libpng's errors come back through setjmp, so a corrupt or
// truncated file fails the call cleanly. Sizes over 4096 on a side, and sizes the file is too small to
// hold, are refused before the image is allocated.
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "d3dx8/d3dx8.h"
#include "d3dx8/testing.h"

namespace {

constexpr png_uint_32 kMaxSide = 4096;
// Deflate gives back at most 1,032 bytes for each byte it reads (258-byte matches of two bits each).
constexpr uint64_t kMaxInflate = 1032;

struct Faults {
  int failNext = 0;
  std::string failPath;
};

Faults& TheFaults() {
  static Faults faults;
  return faults;
}

struct Image {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB
  std::vector<png_bytep> rows;
};

void Warning(png_structp, png_const_charp) {}

// Errors come back as a failed load, without a word on stderr.
void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Decodes into `image`, which the caller owns so that nothing with a destructor lives in the frame
// that libpng's longjmp returns to. `fileSize` bounds what the image data can inflate to.
bool Decode(FILE* file, uint64_t fileSize, Image* image) {
  png_byte signature[8];
  if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_init_io(png, file);
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) png_error(png, "image too large");
  int colourType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  // The samples alone, without the rows' filter bytes, must fit what the file's bytes can inflate to.
  const uint64_t sampleBytes = ((uint64_t)width * height * png_get_channels(png, info) * (uint64_t)bitDepth + 7) / 8;
  if (sampleBytes > fileSize * kMaxInflate) png_error(png, "file too small for its image");
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_scale_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where there is no alpha channel
  png_set_bgr(png);                              // B, G, R, A in memory: the 0xAARRGGBB word
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != (size_t)width * 4) png_error(png, "unexpected row size");
  image->width = width;
  image->height = height;
  image->pixels.assign((size_t)width * height, 0);
  image->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    image->rows[y] = reinterpret_cast<png_bytep>(image->pixels.data() + (size_t)y * width);
  png_read_image(png, image->rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Each texel of the smaller level is the rounded mean of its 2 x 2 (or 2 x 1) block.
void BoxFilter(const uint32_t* src, int sw, int sh, uint32_t* dst, int dw, int dh) {
  int fx = sw > 1 ? 2 : 1, fy = sh > 1 ? 2 : 1, n = fx * fy;
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int j = 0; j < fy; ++j)
          for (int i = 0; i < fx; ++i) sum += (src[(size_t)(y * fy + j) * sw + x * fx + i] >> shift) & 0xFF;
        out |= ((sum + n / 2) / n) << shift;
      }
      dst[(size_t)y * dw + x] = out;
    }
}

HRESULT Load(IDirect3DDevice8* device, LPCSTR path, UINT mipLevels, D3DPOOL pool, D3DXIMAGE_INFO* info,
             IDirect3DTexture8** texture) {
  std::string name(path);
  std::replace(name.begin(), name.end(), '\\', '/');
  Faults& faults = TheFaults();
  if (faults.failNext > 0) {
    --faults.failNext;
    return D3DXERR_INVALIDDATA;
  }
  if (!faults.failPath.empty() && faults.failPath == path) return D3DXERR_INVALIDDATA;
  FILE* file = std::fopen(name.c_str(), "rb");
  if (!file) return D3DXERR_INVALIDDATA;
  struct stat st;
  const uint64_t fileSize = fstat(fileno(file), &st) == 0 ? (uint64_t)st.st_size : 0;
  Image image;
  bool decoded = Decode(file, fileSize, &image);
  std::fclose(file);
  if (!decoded) return D3DXERR_INVALIDDATA;

  IDirect3DTexture8* made = nullptr;
  UINT levels = (mipLevels == D3DX_DEFAULT) ? 0 : mipLevels;
  HRESULT hr = device->CreateTexture(image.width, image.height, levels, 0, D3DFMT_A8R8G8B8, pool, &made);
  if (FAILED(hr)) return hr;
  int w = (int)image.width, h = (int)image.height;
  const uint32_t* previous = image.pixels.data();
  UINT made_levels = 0;
  for (;; ++made_levels) {
    D3DLOCKED_RECT locked;
    if (FAILED(made->LockRect(made_levels, &locked, nullptr, 0))) break;
    uint32_t* bits = static_cast<uint32_t*>(locked.pBits);
    if (made_levels == 0) std::copy(image.pixels.begin(), image.pixels.end(), bits);
    else {
      int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
      BoxFilter(previous, w, h, bits, nw, nh);
      w = nw;
      h = nh;
    }
    previous = bits;
    made->UnlockRect(made_levels);
  }
  if (made_levels == 0) {
    made->Release();
    return D3DERR_INVALIDCALL;
  }
  if (info) {
    info->Width = image.width;
    info->Height = image.height;
    info->Depth = 1;
    info->MipLevels = made_levels;
    info->Format = D3DFMT_A8R8G8B8;
    info->ResourceType = D3DRTYPE_TEXTURE;
    info->ImageFileFormat = D3DXIFF_PNG;
  }
  *texture = made;
  return D3D_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                     UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                     DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                     PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture) {
  (void)Filter;
  (void)MipFilter;
  (void)pPalette;
  if (ppTexture) *ppTexture = nullptr;
  // Only what the engine asks for: the file's own size, unscaled, as A8R8G8B8, without a colour key.
  bool ownSize = (Width == D3DX_DEFAULT || Width == 0) && (Height == D3DX_DEFAULT || Height == 0);
  if (!pDevice || !pSrcFile || !ppTexture || !ownSize || Usage != 0 || ColorKey != 0 ||
      (Format != D3DFMT_A8R8G8B8 && Format != D3DFMT_UNKNOWN))
    return D3DERR_INVALIDCALL;
  return Load(pDevice, pSrcFile, MipLevels, Pool, pSrcInfo, ppTexture);
}

namespace plat::d3dx8test {

void FailNextLoads(int count) { TheFaults().failNext = count; }
void FailLoadsOf(const std::string& path) { TheFaults().failPath = path; }
void ResetAll() { TheFaults() = Faults(); }

}  // namespace plat::d3dx8test
