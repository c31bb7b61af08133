#pragma once
// The lens model from the photograph's own long edges: most long edges of a
// building are straight in reality, so the division model that straightens
// them is the lens's. Edges that stay bent after the fit (arches, cables,
// two edges joined by mistake) are dropped and the model is fitted again.
// The same significance rule as for marked lines decides (lens_fit.h), the
// edges' many points in place of a clear drop of the residual.

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

#include "core/lens/lens_fit.h"
#include "core/lens/lens_model.h"
#include "core/number.h"

namespace trevanox {

struct EdgeLensFit {
    std::optional<StraightnessFit> fit;  // absent with fewer than two usable lines
    std::vector<int> edges_used;         // indices of the edges the final fit used
};

// Edges shorter than this share of the photograph's half-diagonal show no bend
// worth fitting.
inline constexpr double kMinLensEdgeShare = 0.1;

// The longest edges of one photograph that the lens fit takes.
inline constexpr int kMaxLensEdges = 300;

// Fits the division model (its centre too, where determined) to the long
// edges (points in original pixels, in order along each edge) and the lines
// marked by hand. At most `max_edges` of the longest edges are used.
EdgeLensFit fit_lens_from_edges(cv::Size original_size, const std::vector<std::vector<cv::Point2d>>& edges,
                                const std::vector<PointList>& manual_lines, int max_edges = kMaxLensEdges);

// The lens from the edges of several photographs taken with one camera, lens
// and zoom at one size (`photos`: each photograph's edges, as for
// fit_lens_from_edges; the first is the one being refined), the marked lines
// counted once. The edges of a dozen photographs place the centre some five
// times better than one photograph's. Its σ is the fit's own, widened by the
// factor by which the photographs' own centres scatter beyond their σ: the
// edges of one photograph share errors (a bent board, a wrong edge) that the
// fit counts as independent. `edges_used` indexes the photographs' edges in
// turn (those of the first photograph first).
EdgeLensFit fit_lens_from_photos(cv::Size original_size,
                                 const std::vector<const std::vector<std::vector<cv::Point2d>>*>& photos,
                                 const std::vector<PointList>& manual_lines);

// The division lens of an applicable fit from the edges of `photos`
// photographs and the marked `lines`, prepared for the photograph: its centre
// is the optical centre too where the edges moved it clearly, and a lens from
// several photographs records how many and how sure they placed it. Absent
// where the fit is not to be applied or the lens would fold.
std::optional<LensCorrection> lens_of_fit(cv::Size original_size, const StraightnessFit& fit, int photos,
                                          std::vector<PointList> lines);

}  // namespace trevanox
