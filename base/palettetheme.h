#pragma once
// The fixed widget palettes of the application: dark and light, each with an
// "active" variant whose active window text carries the accent colour, and two
// tinted palettes whose colours the reports use. buildPalettes() fills them once at
// start-up, before any window exists; afterwards they are only read.
//
// fitGradient() fits a colour palette's gradient to the window of the unit range
// that a view displays.

#include <QBrush> // QGradientStops
#include <QPalette>

namespace hmi {

extern const QPalette& darkPalette;
extern const QPalette& darkActivePalette;
extern const QPalette& lightPalette;
extern const QPalette& lightActivePalette;
extern const QPalette& cyanTintPalette;
extern const QPalette& greenTintPalette;

// On the GUI thread, after the application object exists and before the main window.
void buildPalettes();

// The gradient given by stops, stretched so that its first stop lands at low and its
// last at high, clipped to [0, 1]; colours at the clipped ends are interpolated. A
// symmetric gradient is mirrored about 0.5 first (unless its ends have one colour)
// and fitted around 0.5. A gradient that leaves [0, 1] entirely becomes one colour.
QGradientStops fitGradient(const QGradientStops& stops, double low, double high, bool symmetric);

} // namespace hmi
