#include "editing/view.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "editing/extent.h"

namespace canvasview
{
namespace
{

constexpr double kLowest = INT_MIN;
constexpr double kHighest = INT_MAX;

// The nearest whole number, halves upwards, within the range of an int.
int Nearest(double value)
{
    return static_cast<int>(std::clamp(std::floor(value + 0.5), kLowest, kHighest));
}

// The zoom that shows the extent whole with its margin.
double FitZoom(const geometry::Box& extent, const Whole& size)
{
    return editing::FrameScale(extent, size.x, size.y);
}

// Zoom steps are the powers of the square root of 2; a zoom between two
// (after fitting, or the wheel) steps to the next one.
double StepFrom(double zoom, int direction)
{
    const double steps = 2.0 * std::log2(zoom);
    const double nearest = std::round(steps);
    const double from = std::fabs(steps - nearest) < 1e-9 ? nearest : (direction > 0 ? std::floor(steps) : std::ceil(steps));
    // exp2 of an even number of half steps is exact: 2 steps from 1 is 2.
    return std::exp2((from + direction) / 2.0);
}

} // namespace

void View::Reset()
{
    zoom = 1.0;
    centre = {};
}

bool View::IsOpening() const
{
    return zoom == 1.0 && centre.x == 0.0 && centre.y == 0.0;
}

Whole View::ToScene(const Whole& pixel, const Whole& size) const
{
    const double across = pixel.x - size.x / 2;
    const double up = size.y / 2 - pixel.y;
    return {Nearest(centre.x + across / zoom), Nearest(centre.y + up / zoom)};
}

Whole View::ToPixel(const Whole& scene, const Whole& size) const
{
    const geometry::Point painter = ToPainter({double(scene.x), double(scene.y)});
    return {Nearest(size.x / 2 + std::floor(painter.x + 0.5)), Nearest(size.y / 2 - std::floor(painter.y + 0.5))};
}

geometry::Point View::ToPainter(const geometry::Point& scene) const
{
    return {(scene.x - centre.x) * zoom, (scene.y - centre.y) * zoom};
}

void View::SetZoom(double wanted, double least)
{
    zoom = std::clamp(wanted, std::min(least, kLeastZoom), kMostZoom);
}

void View::KeepCentreInRange()
{
    centre.x = std::clamp(centre.x, kLowest, kHighest);
    centre.y = std::clamp(centre.y, kLowest, kHighest);
}

void View::ZoomAround(double factor, const Whole& pixel, const Whole& size, double least)
{
    const double across = pixel.x - size.x / 2;
    const double up = size.y / 2 - pixel.y;
    const geometry::Point fixed{centre.x + across / zoom, centre.y + up / zoom};
    SetZoom(zoom * factor, least);
    centre = {fixed.x - across / zoom, fixed.y - up / zoom};
    KeepCentreInRange();
}

void View::StepIn()
{
    // From below kLeastZoom (a fitted wide drawing), in without a jump.
    SetZoom(StepFrom(zoom, +1), zoom);
}

void View::StepOut(double least)
{
    // The least zoom may lie between two steps: the last step goes there.
    SetZoom(std::max(StepFrom(zoom, -1), std::min(least, kLeastZoom)), least);
}

bool View::CanStepIn() const
{
    return zoom < kMostZoom;
}

bool View::CanStepOut(double least) const
{
    return zoom > std::min(least, kLeastZoom);
}

void View::Scroll(double right, double up)
{
    centre.x += right / zoom;
    centre.y += up / zoom;
    KeepCentreInRange();
}

void View::Fit(const geometry::Box& extent, const Whole& size)
{
    if (editing::IsEmpty(extent))
    {
        Reset();
        return;
    }
    SetZoom(FitZoom(extent, size), LeastZoom(extent, size));
    centre = {(extent.minX + extent.maxX) * 0.5, (extent.minY + extent.maxY) * 0.5};
    KeepCentreInRange();
}

double LeastZoom(const geometry::Box& extent, const Whole& size)
{
    if (editing::IsEmpty(extent))
        return kLeastZoom;
    return std::min(kLeastZoom, FitZoom(extent, size));
}

} // namespace canvasview
