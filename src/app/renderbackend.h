#pragma once

// Picks Qt Quick's renderer before the first window exists: the software
// adaptation when the only OpenGL would be a software rasterizer (no GPU render
// node, or software GL forced), where it starts faster and maps far less memory;
// the hardware path otherwise. QT_QUICK_BACKEND or QSG_RHI_BACKEND, when set,
// override the choice.
namespace RenderBackend {

// Applies the choice for this process; returns true when it chose software.
bool choose();

} // namespace RenderBackend
