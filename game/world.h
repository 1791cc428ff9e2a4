// The play field's coordinates: x to the right as on the screen, y upward with the ground line at 0,
// which is screen y 400. Play objects keep field positions and turn them into screen points here when
// they draw or spawn effects; x passes unchanged, never wrapped or clamped.
#pragma once

#include "vq/vq.h"

inline vq::vec2 WorldToScreen(float x, float y) { return vq::vec2(x, 400.0f - y); }
inline vq::vec2 WorldToScreen(const vq::vec2& p) { return WorldToScreen(p.x, p.y); }
