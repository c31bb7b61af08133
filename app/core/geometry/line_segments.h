#pragma once
// Straight edges of a photograph: OpenCV's line segment detector on a reduced
// grey copy finds the segments; pieces that continue each other are joined
// into longer edges, whichever side of them is the darker; each edge is then
// measured at full resolution, point by point, to a fraction of a pixel (the
// brightness step across the edge, located by its steepest slope). A lens that bends lines shows in these
// points as a curve even where the detector cut the edge into straight pieces.

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

namespace trevanox {

struct PhotoEdge {
    // Sub-pixel points along the edge (original pixels), in order from one end
    // to the other. Pieces whose contrast has opposite signs join into one
    // edge when they lie on one line (the rows of a chessboard).
    std::vector<cv::Point2d> points;
    int pieces = 1;  // detected segments joined into this edge

    double length() const { return points.size() < 2 ? 0.0 : cv::norm(points.back() - points.front()); }
};

struct EdgeDetectionOptions {
    // The detector runs on a copy whose longer side is at most this.
    int detection_side = 1600;
    // Shortest segment taken from the detector, in pixels of the reduced copy.
    double min_segment_px = 10.0;
    // Points measured along an edge: about one every `point_spacing` pixels
    // of the reduced copy, at most max_points.
    double point_spacing = 6.0;
    int max_points = 40;
};

// The photograph's straight edges with at least three measured points,
// longest first. `cancelled`, when given, is asked now and then; a true
// answer ends the detection with what is found so far discarded (empty).
std::vector<PhotoEdge> detect_edges(const cv::Mat& photo, const EdgeDetectionOptions& options = {},
                                    const std::function<bool()>& cancelled = {});

// The straight edges of one photograph as plain points (original pixels, in
// order along each edge) with the photograph's size: what the lens fit of
// another photograph of the same camera takes from it.
struct PhotoEdges {
    cv::Size size;
    std::vector<std::vector<cv::Point2d>> edges;
};
// Empty edges when `cancelled` says stop.
PhotoEdges find_photo_edges(const cv::Mat& photo, const std::function<bool()>& cancelled = {});

// Line fit of a point set: centroid, unit direction (from the first point
// towards the last) and the root-mean-square distance of the points.
struct FittedLine {
    cv::Point2d centroid;
    cv::Point2d direction;
    double rms = 0.0;
    double length = 0.0;  // extent of the points along the direction
};
FittedLine fit_line(const std::vector<cv::Point2d>& points);

}  // namespace trevanox
