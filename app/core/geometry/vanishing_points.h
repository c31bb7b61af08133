#pragma once
// Vanishing points from many edges. Edges that are parallel on the facade
// meet in one image point (possibly at infinity); its least-squares estimate
// from dozens of edges is far steadier than the one from the two clicked
// sides. Points are homogeneous (x, y, w) in a normalised frame (pixels about
// the image centre over the half-diagonal), so that points at or near
// infinity are handled like any other.
//
// An edge's residual against a vanishing point is the sine of the angle
// between the edge and the line from its centroid to the point, times the
// edge's length and sqrt(points / 12): the root-mean-square distance by which
// the edge's points would have to move to run through the point, in pixels.
// Edges measured to the same point noise then weigh in by what they tell.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace trevanox {

// An edge as a straight line in the working frame (pixels).
struct EdgeLine {
    cv::Point2d centroid;
    cv::Point2d direction;  // unit
    double length = 0.0;
    int points = 2;
};

// The normalised frame of an image: pixel p <-> (p - centre) / scale.
struct ImageFrame {
    cv::Point2d center;
    double scale = 1.0;

    explicit ImageFrame(cv::Size size)
        : center(size.width / 2.0, size.height / 2.0), scale(std::max(1.0, std::hypot(size.width, size.height) / 2.0))
    {
    }
    cv::Point2d normalised(cv::Point2d p) const { return (p - center) * (1.0 / scale); }
    // A homogeneous point of the normalised frame in pixels; absent at infinity.
    std::optional<cv::Point2d> pixels(const cv::Vec3d& v) const;
    // The homogeneous normalised point of a pixel, unit length.
    cv::Vec3d homogeneous(cv::Point2d p) const;
};

// Signed residual of an edge against the vanishing point v (see above).
double vanishing_residual(const EdgeLine& edge, const cv::Vec3d& v, const ImageFrame& frame);

// Angle (radians, 0 ... pi/2) between an edge and the line from its centroid to v.
double vanishing_angle(const EdgeLine& edge, const cv::Vec3d& v, const ImageFrame& frame);

struct VanishingFit {
    cv::Vec3d point;                // homogeneous, normalised frame, unit length
    cv::Vec3d tangent[2];           // basis of the point's neighbourhood on the unit sphere
    cv::Matx22d covariance;         // of the point along tangent[0], tangent[1]
    double noise_px = 0.0;          // σ of the residuals
    std::vector<int> inliers;       // indices of the edges that support the point

    // The point moved by a and b along the tangents (unit length again).
    cv::Vec3d moved(double a, double b) const;
};

// Robust least-squares vanishing point of the candidate edges, starting from
// `start`: Tukey's weights with a scale from the median residual, then a
// plain least-squares fit over the edges within 2.5 σ. Absent with fewer than
// two supporting edges or when the fit does not settle.
std::optional<VanishingFit> fit_vanishing_point(const std::vector<EdgeLine>& edges, const std::vector<int>& candidates,
                                                const cv::Vec3d& start, const ImageFrame& frame);

}  // namespace trevanox
