// Shaders: the blending and texture-stage-0 settings of a batch, mapped from the engine's enumerations
// to the device's values, with the sort id built from those values.
#include "d3d8/d3d8.h"
#include "device.h"

namespace vq {

namespace {

// Turns the engine's blend, address and texture choices into Direct3D values once, when a shader
// is set, so that applying it only passes stored numbers to the device. The same numbers are
// packed into the id that the render queue sorts by, so the id must be computed after the settings
// are in place. Values the mapping functions don't list fall back to add, one, clamp or modulate.
u32 MapBlendOp(eBlendOp op) {
  switch (op) {
    case BLEND_REVSUBTRACT:
      return D3DBLENDOP_REVSUBTRACT;
    case BLEND_MAX:
      return D3DBLENDOP_MAX;
    case BLEND_MIN:
      return D3DBLENDOP_MIN;
    default:
      return D3DBLENDOP_ADD;
  }
}

u32 MapBlendFactor(eBlendFactor factor) {
  switch (factor) {
    case FACTOR_SRCALPHA:
      return D3DBLEND_SRCALPHA;
    case FACTOR_INVSRCALPHA:
      return D3DBLEND_INVSRCALPHA;
    case FACTOR_ZERO:
      return D3DBLEND_ZERO;
    case FACTOR_SRCCOLOR:
      return D3DBLEND_SRCCOLOR;
    case FACTOR_INVSRCCOLOR:
      return D3DBLEND_INVSRCCOLOR;
    default:
      return D3DBLEND_ONE;
  }
}

u32 MapAddress(eTextureAddress address) {
  switch (address) {
    case ADDRESS_MIRROR:
      return D3DTADDRESS_MIRROR;
    case ADDRESS_WRAP:
      return D3DTADDRESS_WRAP;
    default:
      return D3DTADDRESS_CLAMP;
  }
}

u32 MapTextureOp(eTextureOp op) {
  switch (op) {
    case TEXOP_DIFFUSE:
      // Selecting argument 1 for diffuse and argument 2 for texture relies on the stage's
      // arguments being set that way; Apply does not set them.
      return D3DTOP_SELECTARG1;
    case TEXOP_TEXTURE:
      return D3DTOP_SELECTARG2;
    case TEXOP_ADD:
      return D3DTOP_ADD;
    default:
      return D3DTOP_MODULATE;
  }
}

}  // namespace

// Only for shaders made with new, as CreateShader does, and not for the device's own default
// shader. Ops keep the bare pointer, so release a shader only after the layer using it has been
// rendered.
void cShader::Release() { delete this; }

void cShader::Set(eBlendOp op, eBlendFactor src, eBlendFactor dst, eTextureAddress address_, eTextureOp colour,
                  eTextureOp alpha) {
  alphaBlend = op != BLEND_OFF;
  // With blending off the three blend fields keep their earlier values, and Apply still sends
  // them. The id is not updated here.
  if (alphaBlend) {
    blendOp = MapBlendOp(op);
    srcBlend = MapBlendFactor(src);
    dstBlend = MapBlendFactor(dst);
  }
  address = MapAddress(address_);
  alphaOp = MapTextureOp(alpha);
  colourOp = MapTextureOp(colour);
}

// Only the two low bits of the blend operation reach the high byte, so max shares add's bits.
void cShader::ComputeId() {
  const u32 low = (alphaOp * 32 + colourOp * 4 + address) & 0xFF;
  // Add with source alpha and inverse source alpha gives 64 + 48 + 5 = 0x75; modulate twice with
  // clamp gives a low byte of 128 + 16 + 3 = 0x93, so the id is 0x7593. A blending shader has a
  // source factor of at least 1, so its high byte is never the 0 of an opaque one.
  const u32 high = alphaBlend ? (blendOp * 64 + dstBlend * 8 + srcBlend) & 0xFF : 0;
  id = static_cast<u16>(high << 8 | low);
}

void cShader::Apply(IDirect3DDevice8* device) const {
  if (!device) return;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, alphaBlend ? TRUE : FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, srcBlend);
  device->SetRenderState(D3DRS_DESTBLEND, dstBlend);
  device->SetRenderState(D3DRS_BLENDOP, blendOp);
  device->SetTextureStageState(0, D3DTSS_COLOROP, colourOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
}

iShader* cDevice::CreateShader(eBlendOp op, eBlendFactor src, eBlendFactor dst, eTextureAddress address,
                               eTextureOp colourOp, eTextureOp alphaOp) {
  cShader* shader = new cShader;
  shader->Set(op, src, dst, address, colourOp, alphaOp);
  shader->ComputeId();
  return shader;
}

}  // namespace vq
