#include "core/mosaic/registration.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "core/format.h"
#include "core/lens/lens_correction.h"
#include "core/mosaic/layer_sampling.h"
#include "core/text.h"

namespace trevanox {

namespace {

// AKAZE's detector response threshold: half its default finds enough
// features on the low contrast of plastered or weathered walls.
constexpr float kFeatureThreshold = 0.0005f;
constexpr float kRatio = 0.75f;
// The reduced copy of the rectified image holds at most this many times the
// photograph's reduced pixels.
constexpr double kMosaicCopyFactor = 2.0;
// Full-resolution alignment: template half-size, search reach per round,
// and the correlation an aligned point must reach.
constexpr int kPatchRadius = 16;
constexpr int kSearchReach[] = {6, 3};
constexpr double kMinCorrelation = 0.8;
constexpr int kMaxRefinedPoints = 300;
constexpr int kMinRefinedPoints = 12;
// A homography whose scale between photograph and plane lies outside this
// range is no view of the plane that the rectified image shows.
constexpr double kMaxScaleRatio = 50.0;

struct Features {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    double sx = 1.0;  // reduced pixels per full pixel
    double sy = 1.0;
};

// AKAZE features of a reduced grey copy; `mask_background` leaves out the
// light grey where no photograph lands.
Features features_of(const cv::Mat& bgr, double factor, bool mask_background)
{
    Features f;
    cv::Mat reduced;
    if (factor < 1.0)
        cv::resize(bgr, reduced, cv::Size(), factor, factor, cv::INTER_AREA);
    else
        reduced = bgr;
    f.sx = static_cast<double>(reduced.cols) / bgr.cols;
    f.sy = static_cast<double>(reduced.rows) / bgr.rows;
    cv::Mat grey;
    cv::cvtColor(reduced, grey, cv::COLOR_BGR2GRAY);
    cv::Mat mask;
    if (mask_background) {
        cv::Mat background;
        cv::inRange(reduced, cv::Scalar(200, 200, 200), cv::Scalar(200, 200, 200), background);
        cv::erode(~background, mask, cv::Mat(), cv::Point(-1, -1), 4);
    }
    cv::Ptr<cv::AKAZE> akaze = cv::AKAZE::create(cv::AKAZE::DESCRIPTOR_MLDB, 0, 3, kFeatureThreshold);
    akaze->detectAndCompute(grey, mask, f.keypoints, f.descriptors);
    return f;
}

cv::Point2d apply(const Homography& h, cv::Point2d p)
{
    const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

// Whether a homography is a possible view of the plane: the photograph's
// centre in front of the camera, no mirror, a scale within bounds, and its
// whole outline on the near side of the vanishing line.
bool plausible(const Homography& h, cv::Size working)
{
    const double w = working.width, hh = working.height;
    for (const cv::Point2d p : {cv::Point2d(0, 0), cv::Point2d(w, 0), cv::Point2d(w, hh), cv::Point2d(0, hh),
                                cv::Point2d(w / 2, hh / 2)}) {
        const cv::Vec3d q = h * cv::Vec3d(p.x, p.y, 1.0);
        if (!(q[2] > 0.0))
            return false;
    }
    // The Jacobian's determinant at the centre: area scale and orientation.
    const cv::Point2d c(w / 2, hh / 2);
    const cv::Point2d o = apply(h, c), ax = apply(h, c + cv::Point2d(1, 0)), ay = apply(h, c + cv::Point2d(0, 1));
    const double det = (ax.x - o.x) * (ay.y - o.y) - (ax.y - o.y) * (ay.x - o.x);
    return std::isfinite(det) && det > 1.0 / (kMaxScaleRatio * kMaxScaleRatio) &&
           det < kMaxScaleRatio * kMaxScaleRatio;
}

// A homography with a positive third coordinate at the photograph's centre
// (a homography and its negative are the same map; the mosaic's sampling
// reads the sign).
Homography positive(const Homography& h, cv::Size working)
{
    const cv::Vec3d q = h * cv::Vec3d(working.width / 2.0, working.height / 2.0, 1.0);
    return q[2] < 0.0 ? Homography(h * -1.0) : h;
}

double rms_of(const std::vector<cv::Point2d>& from, const std::vector<cv::Point2d>& to, const Homography& h,
              const std::vector<uchar>* inliers)
{
    double sum = 0.0;
    int n = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (inliers && !(*inliers)[i])
            continue;
        const cv::Point2d d = apply(h, from[i]) - to[i];
        sum += d.dot(d);
        ++n;
    }
    return n > 0 ? std::sqrt(sum / n) : 0.0;
}

// Sub-pixel position of the maximum of three samples (parabola through them).
double peak_offset(double before, double at, double after)
{
    const double curvature = before - 2.0 * at + after;
    return curvature < 0.0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
}

// Full-resolution alignment of the plane points `anchors` (the mapped
// photograph points of inliers): for each, the photograph warped through
// `h` around it is matched against the rectified image. Returns aligned
// pairs: photograph points and the plane points where they truly lie.
void align_points(const cv::Mat& photo, const LensCorrection* lens, const cv::Mat& mosaic, cv::Point offset,
                  const Homography& h, const std::vector<cv::Point2d>& anchors, int reach,
                  std::vector<cv::Point2d>& photo_points, std::vector<cv::Point2d>& plane_points)
{
    const Homography h_inv = h.inv();
    const MosaicLayer layer{&photo, photo.size(), lens, h, cv::Rect(-(1 << 29), -(1 << 29), 1 << 30, 1 << 30)};
    const int side = 2 * kPatchRadius + 1;
    const int search = side + 2 * reach;
    std::vector<std::pair<cv::Point2d, cv::Point2d>> found(anchors.size(), {{-1e300, 0}, {0, 0}});
    cv::parallel_for_(cv::Range(0, static_cast<int>(anchors.size())), [&](const cv::Range& range) {
        for (int i = range.start; i < range.end; ++i) {
            const cv::Point centre(cvRound(anchors[i].x), cvRound(anchors[i].y));
            const cv::Rect template_box(centre + offset - cv::Point(kPatchRadius, kPatchRadius), cv::Size(side, side));
            if ((template_box & cv::Rect(0, 0, mosaic.cols, mosaic.rows)) != template_box)
                continue;
            cv::Mat templ;
            cv::cvtColor(mosaic(template_box), templ, cv::COLOR_BGR2GRAY);
            cv::Scalar mean, deviation;
            cv::meanStdDev(templ, mean, deviation);
            if (deviation[0] < 4.0)
                continue;  // no texture to align on
            const cv::Point corner = centre - cv::Point(kPatchRadius + reach, kPatchRadius + reach);
            cv::Mat map_x, map_y;
            layer_source_maps(layer, piece_grid(cv::Rect(corner, cv::Size(search, search))), cv::Size(search, search),
                              map_x, map_y);
            double lo_x, hi_x, lo_y, hi_y;
            cv::minMaxLoc(map_x, &lo_x, &hi_x);
            cv::minMaxLoc(map_y, &lo_y, &hi_y);
            if (lo_x < 2 || lo_y < 2 || hi_x > photo.cols - 3 || hi_y > photo.rows - 3)
                continue;
            cv::Mat warped, grey, score;
            cv::remap(photo, warped, map_x, map_y, cv::INTER_CUBIC, cv::BORDER_REPLICATE);
            cv::cvtColor(warped, grey, cv::COLOR_BGR2GRAY);
            cv::matchTemplate(grey, templ, score, cv::TM_CCOEFF_NORMED);
            double best;
            cv::Point at;
            cv::minMaxLoc(score, nullptr, &best, nullptr, &at);
            if (best < kMinCorrelation || at.x < 1 || at.y < 1 || at.x > 2 * reach - 1 || at.y > 2 * reach - 1)
                continue;
            const double dx = at.x + peak_offset(score.at<float>(at.y, at.x - 1), score.at<float>(at.y, at.x),
                                                 score.at<float>(at.y, at.x + 1)) - reach;
            const double dy = at.y + peak_offset(score.at<float>(at.y - 1, at.x), score.at<float>(at.y, at.x),
                                                 score.at<float>(at.y + 1, at.x)) - reach;
            // The photograph's content at centre + d (through h) shows at centre.
            found[i] = {apply(h_inv, cv::Point2d(centre.x + dx, centre.y + dy)), cv::Point2d(centre)};
        }
    });
    photo_points.clear();
    plane_points.clear();
    for (const auto& [p, q] : found) {
        if (p.x == -1e300)
            continue;
        photo_points.push_back(p);
        plane_points.push_back(q);
    }
}

// Up to `count` of the points, spread over the photograph: the first point
// of each cell of a grid.
std::vector<std::size_t> spread(const std::vector<cv::Point2d>& points, cv::Size working, int count)
{
    const int cells = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<int> taken(static_cast<std::size_t>(cells * cells), 0);
    std::vector<std::size_t> chosen;
    for (int round = 0; round < 4 && static_cast<int>(chosen.size()) < count; ++round) {
        for (std::size_t i = 0; i < points.size() && static_cast<int>(chosen.size()) < count; ++i) {
            const int cx = std::clamp(static_cast<int>(points[i].x / working.width * cells), 0, cells - 1);
            const int cy = std::clamp(static_cast<int>(points[i].y / working.height * cells), 0, cells - 1);
            int& n = taken[static_cast<std::size_t>(cy * cells + cx)];
            if (n == round) {
                ++n;
                chosen.push_back(i);
            }
        }
    }
    return chosen;
}

std::string refusal_few(int found, int needed)
{
    return CoreText::str(CoreText::tr("Das Foto passt nicht zum entzerrten Bild: nur %1 übereinstimmende Merkmale "
                                      "gefunden, mindestens %2 sind nötig. Zeigt es dieselbe Fassadenebene mit genug "
                                      "Überdeckung? Sonst Punktpaare mit dem Werkzeug \"Passpunkte\" setzen.")
                             .arg(found)
                             .arg(needed));
}

}  // namespace

RegistrationResult register_photo(const cv::Mat& photo, const std::optional<LensCorrection>& correction,
                                  const cv::Mat& mosaic, cv::Point offset, const RegistrationOptions& options)
{
    RegistrationResult result;
    if (photo.empty() || mosaic.empty() || photo.type() != CV_8UC3 || mosaic.type() != CV_8UC3) {
        result.refusal = CoreText::str(CoreText::tr("Es fehlt ein Bild zum Vergleichen."));
        return result;
    }
    const LensCorrection* lens =
        correction && correction->is_prepared() && correction->original_size == photo.size() ? &*correction : nullptr;
    const cv::Size working = working_size(photo.size(), correction);
    try {
        const double photo_factor =
            std::min(1.0, std::sqrt(options.feature_megapixels * 1e6 / (double(photo.cols) * photo.rows)));
        const double mosaic_factor =
            std::min(photo_factor, std::sqrt(kMosaicCopyFactor * options.feature_megapixels * 1e6 /
                                             (double(mosaic.cols) * mosaic.rows)));
        const Features in_photo = features_of(photo, photo_factor, false);
        const Features in_mosaic = features_of(mosaic, mosaic_factor, true);
        if (in_photo.keypoints.size() < 4 || in_mosaic.keypoints.size() < 4) {
            result.refusal = refusal_few(0, options.min_matches);
            return result;
        }

        std::vector<std::vector<cv::DMatch>> knn;
        cv::BFMatcher matcher(cv::NORM_HAMMING);
        matcher.knnMatch(in_photo.descriptors, in_mosaic.descriptors, knn, 2);
        std::vector<cv::Point2d> from, to;
        for (const auto& m : knn) {
            if (m.size() < 2 || !(m[0].distance < kRatio * m[1].distance))
                continue;
            const cv::Point2f a = in_photo.keypoints[m[0].queryIdx].pt;
            const cv::Point2f b = in_mosaic.keypoints[m[0].trainIdx].pt;
            const cv::Point2d original((a.x + 0.5) / in_photo.sx - 0.5, (a.y + 0.5) / in_photo.sy - 0.5);
            from.push_back(lens ? lens->undistort(original) : original);
            to.emplace_back((b.x + 0.5) / in_mosaic.sx - 0.5 - offset.x, (b.y + 0.5) / in_mosaic.sy - 0.5 - offset.y);
        }
        if (static_cast<int>(from.size()) < options.min_matches) {
            result.refusal = refusal_few(static_cast<int>(from.size()), options.min_matches);
            return result;
        }

        // Matches lie within about a reduced pixel of the rectified image's copy.
        const double threshold = std::max(3.0, 2.5 / in_mosaic.sx);
        std::vector<uchar> inliers;
        cv::Mat found = cv::findHomography(from, to, cv::RANSAC, threshold, inliers, 5000, 0.999);
        const int inlier_count = found.empty() ? 0 : cv::countNonZero(inliers);
        if (inlier_count < options.min_matches) {
            result.refusal = refusal_few(inlier_count, options.min_matches);
            return result;
        }
        Homography h = positive(Homography(found), working);
        if (!plausible(h, working)) {
            result.refusal = CoreText::str(CoreText::tr("Das Foto zeigt offenbar eine andere Ebene: die Merkmale ergeben keine mögliche "
                             "Ansicht der entzerrten Fassade."));
            return result;
        }
        double residual = rms_of(from, to, h, &inliers);

        // Full resolution: align around the inliers, fit again.
        std::vector<cv::Point2d> inlier_points;
        for (std::size_t i = 0; i < from.size(); ++i)
            if (inliers[i])
                inlier_points.push_back(from[i]);
        // Anchors at the inliers and on a grid over the whole photograph:
        // wherever the rectified image shows the same, the grid spreads the
        // aligned points over the full overlap, which steadies the
        // homography far from it.
        std::vector<cv::Point2d> anchors;
        for (std::size_t i : spread(inlier_points, working, kMaxRefinedPoints / 2))
            anchors.push_back(apply(h, inlier_points[i]));
        constexpr int kGrid = 24;
        for (int gy = 0; gy < kGrid; ++gy)
            for (int gx = 0; gx < kGrid; ++gx)
                anchors.push_back(apply(h, cv::Point2d((gx + 0.5) * working.width / kGrid,
                                                       (gy + 0.5) * working.height / kGrid)));
        for (const int reach : kSearchReach) {
            std::vector<cv::Point2d> photo_points, plane_points;
            align_points(photo, lens, mosaic, offset, h, anchors, reach, photo_points, plane_points);
            if (static_cast<int>(photo_points.size()) < kMinRefinedPoints)
                break;
            std::vector<uchar> kept;
            cv::Mat refined = cv::findHomography(photo_points, plane_points, cv::RANSAC, 1.5, kept, 2000, 0.999);
            if (refined.empty() || cv::countNonZero(kept) < kMinRefinedPoints)
                break;
            const Homography candidate = positive(Homography(refined), working);
            if (!plausible(candidate, working))
                break;
            h = candidate;
            residual = rms_of(photo_points, plane_points, h, &kept);
        }

        // The matches that the final homography carries.
        int carried = 0;
        for (std::size_t i = 0; i < from.size(); ++i)
            carried += cv::norm(apply(h, from[i]) - to[i]) <= threshold ? 1 : 0;
        result.registration = PhotoRegistration{h, carried, residual};
        return result;
    } catch (const cv::Exception&) {
        result.refusal = CoreText::str(CoreText::tr("Die Merkmalssuche ist fehlgeschlagen."));
    } catch (const std::bad_alloc&) {
        result.refusal = CoreText::str(CoreText::tr("Die Merkmalssuche braucht mehr Arbeitsspeicher, als frei ist."));
    }
    return result;
}

PairFitResult fit_point_pairs(const PointList& photo_points, const PointList& plane_points, cv::Size working_size)
{
    PairFitResult result;
    if (photo_points.size() != plane_points.size()) {
        result.refusal = CoreText::str(CoreText::tr("Zu jedem Punkt im Foto gehört ein Punkt im entzerrten Bild."));
        return result;
    }
    if (photo_points.size() < 4) {
        result.refusal =
            CoreText::str(CoreText::tr("Mindestens 4 Punktpaare sind nötig, bisher %1.").arg(photo_points.size()));
        return result;
    }
    std::vector<cv::Point2d> from, to;
    for (std::size_t i = 0; i < photo_points.size(); ++i) {
        from.emplace_back(photo_points[i].x, photo_points[i].y);
        to.emplace_back(plane_points[i].x, plane_points[i].y);
    }
    const std::string degenerate = CoreText::str(CoreText::tr("Die Punktpaare bestimmen keine Abbildung: Punkte liegen auf einer Linie oder "
                                   "fallen zusammen."));
    // Points on one line (three of four, or all of more) fix no homography.
    const auto spans_plane = [](const std::vector<cv::Point2d>& pts) {
        cv::Mat data(static_cast<int>(pts.size()), 2, CV_64F);
        for (std::size_t i = 0; i < pts.size(); ++i)
            data.at<double>(static_cast<int>(i), 0) = pts[i].x, data.at<double>(static_cast<int>(i), 1) = pts[i].y;
        cv::PCA pca(data, cv::noArray(), cv::PCA::DATA_AS_ROW);
        const double major = pca.eigenvalues.at<double>(0), minor = pca.eigenvalues.at<double>(1);
        return major > 0.0 && std::sqrt(minor / major) > 1e-3;
    };
    // Of exactly four points, no three on one line.
    const auto three_on_a_line = [](const std::vector<cv::Point2d>& pts) {
        if (pts.size() != 4)
            return false;
        for (std::size_t skip = 0; skip < 4; ++skip) {
            std::vector<cv::Point2d> t;
            for (std::size_t i = 0; i < 4; ++i)
                if (i != skip)
                    t.push_back(pts[i]);
            const cv::Point2d u = t[1] - t[0], v = t[2] - t[0];
            const double longest = std::max({u.dot(u), v.dot(v), (t[2] - t[1]).dot(t[2] - t[1])});
            if (!(std::abs(u.cross(v)) > 1e-3 * longest))
                return true;
        }
        return false;
    };
    if (!spans_plane(from) || !spans_plane(to) || three_on_a_line(from) || three_on_a_line(to)) {
        result.refusal = degenerate;
        return result;
    }
    cv::Mat found;
    try {
        found = cv::findHomography(from, to, 0);
    } catch (const cv::Exception&) {
    }
    if (found.empty()) {
        result.refusal = degenerate;
        return result;
    }
    const Homography h = positive(Homography(found), working_size);
    bool finite = true;
    for (double v : h.val)
        finite = finite && std::isfinite(v);
    // Every pair point on the near side of the vanishing line, as the photograph.
    bool in_front = finite;
    for (const cv::Point2d& p : from)
        in_front = in_front && (h * cv::Vec3d(p.x, p.y, 1.0))[2] > 0.0;
    if (!in_front || !plausible(h, working_size)) {
        result.refusal = CoreText::str(CoreText::tr("Die Punktpaare ergeben keine mögliche Ansicht der Fassade: sind Paare vertauscht?"));
        return result;
    }
    PairFit fit{h, {}, 0.0};
    double sum = 0.0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const double r = cv::norm(apply(h, from[i]) - to[i]);
        fit.residuals_px.push_back(r);
        sum += r * r;
    }
    fit.rms_px = std::sqrt(sum / static_cast<double>(from.size()));
    result.fit = fit;
    return result;
}

}  // namespace trevanox
