#pragma once
// Automatic refinement of a clicked rectangle from the photograph's own
// straight edges:
//
// 1. the edges: line segments of a reduced copy, joined and measured at full
//    resolution (line_segments.h);
// 2. the lens: the division model from the long edges and the lines marked by
//    hand, applied only when significant (lens_fit_edges.h);
// 3. the vanishing points: the edges in the rectangle's region that run to
//    one of its two vanishing points, robustly (edges of other planes do not
//    pull), by least squares over all of them (vanishing_points.h);
// 4. the corners: each side of the rectangle runs through its vanishing
//    point and, where the photograph has an edge along it near the clicks,
//    along that edge; the corners are where the sides meet (sub-pixel);
// 5. the shape's uncertainty: from the fitted edges, carried through the
//    vanishing points and the sides into the aspect ratio.
//
// Everything here works on plain values and may run on any thread; the
// progress callback may cancel.

#include <QCoreApplication>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/geometry/line_segments.h"
#include "core/geometry/shape_estimate.h"
#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox {

// What an edge was used for, for the overlay that shows them.
enum class EdgeRole {
    Horizontal,  // runs to the vanishing point of the sides top and bottom
    Vertical,    // runs to the vanishing point of the sides left and right
    Lens,        // only straightened by the lens fit
};

struct RefinementEdge {
    cv::Point2d a, b;  // ends, pixels of the working frame after the refinement
    EdgeRole role = EdgeRole::Lens;
};

enum class AutoRefineStatus {
    Refined,
    Refused,    // `message` says why; nothing is to change
    Cancelled,  // the progress callback said stop
};

struct AutoRefineOptions {
    // The project's options for the shape (focal length, method, known size);
    // click_px is replaced by the refinement's own.
    AspectOptions aspect;
    // Called with the share done (0 ... 1); returning false cancels.
    std::function<bool(double)> progress;
    // The edges of other photographs taken with the same camera, lens and
    // zoom (find_photo_edges); those of another size are left out. They join
    // this photograph's edges in the lens fit: one photograph places the lens
    // centre, and with it the optical centre, to some ten pixels, the edges
    // of a dozen to one or two.
    std::vector<PhotoEdges> same_camera;
    // This photograph's own edges where they were found already
    // (find_photo_edges of this very photograph, as a series finds them to
    // lend them to the others' lenses); found here otherwise.
    std::optional<PhotoEdges> edges;
};

struct AutoRefineResult {
    AutoRefineStatus status = AutoRefineStatus::Refused;
    // German: the status line of a refinement ("Verfeinert: 143 Kanten, k1 =
    // −0.21, Seitenverhältnis 1.602 ± 0.004"), or the reason for a refusal.
    std::string message;
    // Said beside the message when the edges and the clicks disagree: about
    // the shape beyond their uncertainties, or by moving corners that no edge
    // holds (empty otherwise).
    std::string warning;

    // The corners in click order, in pixels of the working frame of `lens`.
    PointList corners;
    // The correction in force after the refinement (absent: none); when
    // `lens_changed` is false it is the one that was in force before.
    std::optional<LensCorrection> lens;
    bool lens_changed = false;
    std::optional<StraightnessFit> lens_fit;  // the edges' fit and its verdict, when one was tried

    std::vector<RefinementEdge> edges;  // every edge used, for the overlay
    int edges_found = 0;                // straight edges the detector found
    int edges_used = 0;                 // distinct edges used for the lens or the vanishing points
    int edges_horizontal = 0;
    int edges_vertical = 0;
    int sides_supported = 0;            // sides of the rectangle that lie along an edge (0 ... 4)
    double max_corner_shift_px = 0.0;   // how far the refinement moved a corner from its click

    // Homogeneous vanishing points in pixels of the working frame.
    cv::Vec3d vanishing_horizontal;
    cv::Vec3d vanishing_vertical;

    // The shape from the refined corners, its standard deviation from the edges.
    AspectEstimate aspect;
    // The same from the four clicks alone (moved into the new working frame,
    // 1 pixel of click uncertainty).
    AspectEstimate clicks_aspect;
    // The corner uncertainty per coordinate (pixels) that gives the shape's
    // standard deviation from the edges: the project keeps it, so that the
    // shape and its ± are rebuilt exactly (AspectOptions::click_px).
    double corner_sigma_px = 1.0;
};

// The text a refusal gives when the photograph has too few straight edges.
inline constexpr const char* kTooFewEdgesMessage =
    QT_TRANSLATE_NOOP("CoreText", "Zu wenige gerade Kanten gefunden – Linien von Hand markieren (D)");

// Refines four corners (click order, pixels of the working frame of
// `current`, or of the photograph when absent) from the photograph's edges.
// `manual_lines` are lines marked by hand (original pixels) besides those the
// current correction holds. The photograph is the original one (BGR or grey).
AutoRefineResult auto_refine(const cv::Mat& photo, const PointList& corners, const std::vector<PointList>& manual_lines,
                             const LensCorrection* current, const AutoRefineOptions& options = {});

}  // namespace trevanox
