#pragma once
// How a zoomed picture is laid out on the screen: which picture pixel each screen pixel
// shows, how long a zoomed picture is, and the zoom steps. Screen pixels are device
// pixels; positions count from 0 at the picture's top-left.
#include <cstdint>
#include <string>

// The zoom steps are the powers of two from 1/64 to 32.
inline constexpr double kSmallestZoomStep = 1.0 / 64.0;
inline constexpr double kLargestZoom = 32.0;

// The picture pixel screen pixel screen shows: floor((screen + 0.5) / zoom), held within
// 0 .. length - 1. Zoomed in, each picture pixel fills zoom screen pixels (replicated, no
// smoothing); zoomed out, a screen pixel shows the one picture pixel nearest its centre.
std::int64_t SampledPixel(std::int64_t screen, double zoom, std::int64_t length);

// The screen pixels length picture pixels take at zoom: length × zoom rounded to the
// nearest whole number, at least 1; 0 for no pixels.
std::int64_t ZoomedLength(std::int64_t length, double zoom);

// The next zoom step up from zoom: the smallest power of two above it, at most
// kLargestZoom. The next step down: the largest power of two below it, at least
// kSmallestZoomStep. A zoom already beyond the last step stays as it is.
double ZoomStepIn(double zoom);
double ZoomStepOut(double zoom);

// The largest zoom, at most kLargestZoom, at which a picture of width × height pixels
// takes no more than availableWidth × availableHeight screen pixels (an available length
// below 1 counts as 1); 1 for a picture without pixels.
double FitZoom(std::int64_t width, std::int64_t height, std::int64_t availableWidth,
               std::int64_t availableHeight);

// The zoom as the status line shows it: "Zoom N:1" for a whole number of screen pixels per
// picture pixel, "Zoom 1:N" for a whole number of picture pixels per screen pixel, else the
// zoom in percent ("Zoom 37 %", below 10 % with one decimal: "Zoom 3,0 %").
std::string ZoomText(double zoom);
