// Free helpers of the Direct3D device: the 2D projection and the back-buffer format ranking.
#pragma once

#include "d3d8/d3d8.h"

namespace vq {

// Left-handed orthographic off-centre projection over (0.5, 0.5)-(w + 0.5, h + 0.5), near 0, far 1:
// whole virtual coordinates land on pixel edges.
void MatrixOrtho2D(D3DMATRIX* out, float width, float height);

// 0 any other, 1 R5G6B5, 2 X1R5G5B5, 3 A1R5G5B5, 4 X8R8G8B8, 5 A8R8G8B8.
int FormatRank(D3DFORMAT format);
const char* FormatName(D3DFORMAT format);  // "UNKNOWN" for rank 0

}  // namespace vq
