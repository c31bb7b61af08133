#pragma once
// Fitting the division lens model to lines that are straight in reality, and
// deciding whether the fit is real. Points on such lines, photographed
// through a lens that bends, lie on curves; the model's k1 (and, when the
// lines determine it, its centre) is chosen so that the undistorted points lie
// on straight lines again.
//
// A fit is accepted only when it is significant against the noise of the
// points: the noise is estimated from what is left after the fit, and the
// gain of the model's parameters over plain straight lines must pass an
// F-test at 1 %, k1 ± 2σ must exclude 0 (so must the displacement the
// correction implies at the photograph's corners), the residual must drop
// clearly (for clicked points), and the correction must not fold the
// photograph. Clicked points
// are a few tenths of a pixel off a line at best; three nearly straight lines
// of four clicks each let k1 take up that noise, and the correction then
// moves the photograph's corners by tens of pixels for nothing.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/number.h"

namespace trevanox {

enum class LensFitVerdict {
    Accepted,
    TooFewLines,     // fewer than two lines of three points, or no degree of freedom left
    NotSignificant,  // the lines are as straight as their noise lets anyone tell
    NoImprovement,   // the residual does not drop clearly
    Folds,           // the fitted correction folds over the photograph
};

// Result of straightening from lines (pixels of the original photograph).
struct StraightnessFit {
    double k1 = 0.0;
    cv::Point2d center;          // distortion centre
    bool center_fitted = false;  // the lines determined the centre; else the photograph's centre
    double rms_before = 0.0;     // pixels: the points' distance from their best straight lines
    double rms_after = 0.0;      // the same after the correction
    double k1_sigma = 0.0;       // standard deviation of k1, from the residual noise
    // How well the lines place the centre (pixels, larger axis), also when it
    // stays at the photograph's centre for want of a clear move; 0 when it was
    // not tried.
    double center_sigma = 0.0;
    // Where the lines put the centre when it is fitted freely, also when it
    // stays in the middle; meaningful where center_sigma is set.
    cv::Point2d free_center;
    int points = 0;
    int lines = 0;
    int dof = 0;                 // degrees of freedom of the residual after the fit
    double f_statistic = 0.0;    // gain of the model over straight lines, per parameter, over the noise
    double p_value = 1.0;        // chance of at least that gain from noise alone
    double corner_shift_px = 0.0;        // how far the correction moves the photograph's farthest corner
    double corner_shift_sigma_px = 0.0;  // its standard deviation
    LensFitVerdict verdict = LensFitVerdict::TooFewLines;

    // Whether the correction makes the lines significantly and clearly
    // straighter, without folding: the only fits that may be applied.
    bool improves() const { return verdict == LensFitVerdict::Accepted; }
};

// Level of the F-test: a fit from noise alone passes it once in a hundred.
inline constexpr double kLensFitSignificance = 0.01;

struct LensFitOptions {
    // Fit the distortion centre as well; kept only when the lines determine
    // it (significant gain, σ below kMaxCenterSigma of the half-diagonal).
    bool fit_center = false;
    double significance = kLensFitSignificance;
    // Ask the residual to drop clearly as well (below 0.8 times and by 0.05
    // pixels): for a few clicked points, whose noise is coarse. Hundreds of
    // edges measured to a tenth of a pixel show a mild real distortion (k1
    // of -0.02 moves the corners by ten pixels) through a smaller drop,
    // which the significance test, with each edge's points taken as one
    // measurement, decides on its own.
    bool require_clear_drop = true;
};

// Largest standard deviation of a fitted centre, as a share of the
// photograph's half-diagonal, for it to be kept.
inline constexpr double kMaxCenterSigma = 0.03;

// Fits the division model to lines of points (original pixels). Lines with
// fewer than 3 points are ignored; absent with fewer than 2 usable lines or
// an empty size. The verdict says whether the fit may be applied.
std::optional<StraightnessFit> fit_division_lines(cv::Size original_size,
                                                  const std::vector<std::vector<cv::Point2d>>& lines,
                                                  const LensFitOptions& options = {});

// Fits the division model about the photograph's centre to lines that are
// straight in reality (points in original pixels); the manual straightening.
std::optional<StraightnessFit> fit_division_model(cv::Size original_size, const std::vector<PointList>& lines);

// A German sentence for the window: why a fit is applied or not.
std::string lens_fit_reason(const StraightnessFit& fit);

// Upper tail of the F distribution with d1 and d2 degrees of freedom: the
// probability of a value of at least f.
double f_distribution_tail(double f, double d1, double d2);

}  // namespace trevanox
