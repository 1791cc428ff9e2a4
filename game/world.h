// The play field's coordinates: x as on the screen, y upward from the ground line, which lies at screen
// y 400. Play objects keep play-field positions and convert them when they draw or spawn screen effects.
#pragma once

#include "vq/vq.h"

inline vq::vec2 WorldToScreen(float x, float y) { return vq::vec2(x, 400.0f - y); }
inline vq::vec2 WorldToScreen(const vq::vec2& p) { return WorldToScreen(p.x, p.y); }
