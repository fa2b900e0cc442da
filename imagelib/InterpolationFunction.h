#pragma once
// Interpolation filters: each maps a distance in pixels to a weight. The generic resampler uses them
// with a support of four samples.

namespace Orvik {

class InterpolationFunction {
public:
    virtual ~InterpolationFunction();
    // Weight of a sample at distance x (pixels, signed).
    virtual double value(double x) const = 0;
};

class HermiteFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

class TriangleFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

class BellFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

class CosineFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

class QuadraticFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

class QuadraticBSplineFilter : public InterpolationFunction {
public:
    double value(double x) const override;
};

// The Mitchell-Netravali family of cubic filters with the parameters B and C; B 0, C 0.5 is the
// Catmull-Rom spline.
class BCSpline : public InterpolationFunction {
public:
    BCSpline(double b, double c) : B(b), C(c) {}
    double value(double x) const override;

    double B;
    double C;
};

// The cubic B-spline family member with C = 0.
class BSpline : public BCSpline {
public:
    explicit BSpline(double b = 0.5) : BCSpline(b, 0.0) {}
};

} // namespace Orvik
