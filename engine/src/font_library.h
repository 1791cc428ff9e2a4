// The process-wide FreeType library that every font is built with.
#pragma once

namespace vq {

bool InitFreeType();  // logs "Can't init Freetype2 Library." on failure
void DoneFreeType();

}  // namespace vq
