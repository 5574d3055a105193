#pragma once

#include "geometry/clip.h"

// Where the canvas looks at the scene: a zoom factor and the scene point at
// the canvas's centre. It is not part of the drawing: never saved, never a
// step of the history. No toolkit involved.
namespace canvasview
{

// A pixel of the canvas (from its top-left corner, y downwards) or a scene
// point (y upwards), in whole units.
struct Whole
{
    int x = 0;
    int y = 0;
};

// The closest zoom: a scene unit spans this many pixels. Corners are whole
// units, so a closer view shows nothing more.
constexpr double kMostZoom = 64.0;
// The farthest zoom that the zoom commands go to, unless fitting the
// drawing takes farther.
constexpr double kLeastZoom = 1.0 / 64.0;

class View
{
public:
    // The opening view: one pixel a unit, the origin at the centre.
    void Reset();
    bool IsOpening() const;

    double Zoom() const { return zoom; }
    // The scene point at the canvas's centre.
    geometry::Point Centre() const { return centre; }

    // The scene point under a pixel of a canvas of `size` pixels: at the
    // opening view, the pixel's offset from the canvas's centre (the integer
    // halves of its sides), y upwards. Kept within the range of an int.
    Whole ToScene(const Whole& pixel, const Whole& size) const;
    // The pixel whose scene point that is, kept within the range of an int.
    Whole ToPixel(const Whole& scene, const Whole& size) const;
    // A scene point in window pixels from the canvas's centre, y upwards:
    // what the painter draws in.
    geometry::Point ToPainter(const geometry::Point& scene) const;

    // Zooms by `factor` around a pixel, whose scene point stays where it is;
    // the zoom stays between `least` (see LeastZoom) and kMostZoom.
    void ZoomAround(double factor, const Whole& pixel, const Whole& size, double least);
    // One step in or out (a factor of the square root of 2, to the next
    // power of it), around the canvas's centre.
    void StepIn();
    void StepOut(double least);
    // Whether a step in, or out towards `least`, would change the zoom.
    bool CanStepIn() const;
    bool CanStepOut(double least) const;
    // Moves the view by a number of pixels, right and up.
    void Scroll(double right, double up);
    // The extent in sight, centred, with a margin; the opening view when it
    // is empty (maxX < minX).
    void Fit(const geometry::Box& extent, const Whole& size);

private:
    void SetZoom(double wanted, double least);
    void KeepCentreInRange();

    double zoom = 1.0;
    geometry::Point centre;
};

// The least zoom for a drawing of that extent: kLeastZoom, or less when the
// drawing takes less to be seen whole on the canvas.
double LeastZoom(const geometry::Box& extent, const Whole& size);

} // namespace canvasview
