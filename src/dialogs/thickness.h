#pragma once

// The outline thicknesses that the thickness dialog and the properties
// dialog offer, and that the main window takes from them.
constexpr int kMinThickness = 1;
constexpr int kMaxThickness = 10;
