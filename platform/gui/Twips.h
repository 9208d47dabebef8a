#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace korvelin {

// Window positions and sizes are designed in twips (1440 per inch). At the
// designed 96 dots per inch that is 15 twips per pixel; Qt scales the pixels
// for high-density screens by itself.
class Twips {
public:
    static constexpr int kPerPixel = 15;

    static int toPixels(double twips) { return static_cast<int>(std::lround(twips / kPerPixel)); }
    static double fromPixels(int pixels) { return static_cast<double>(pixels) * kPerPixel; }

    static QRect rect(double left, double top, double width, double height) {
        return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
    }
    static QSize size(double width, double height) { return {toPixels(width), toPixels(height)}; }
    static QPoint point(double x, double y) { return {toPixels(x), toPixels(y)}; }
};

}  // namespace korvelin
