/*
 * Checks the path from four clicked corners to a straightened photograph: sorting the corners,
 * choosing the output size, building the homography and canvas, and warping the pixels. Input is
 * synthetic. Helpers at the top build click lists and project known rectangles through a pinhole
 * model, so the right answer can be worked out by hand or read off the drawn scene. The tests then
 * compare results of the separate entry points, which must agree with each other as well as with
 * the expected numbers. The tests share only constant corner lists, so they can run in any order.
 * Further tests cover mapping single points, cropping, cancelling a warp and refusing bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/geometry/rectification.h"

using namespace trevanox;

namespace {

// Builds each Num from an int, unlike the projected corners, which come from doubles.
// TransformPoints relies on this to show that whole-number input still comes out as non-integer
// values.
PointList clicks(std::initializer_list<std::pair<int, int>> xy)
{
    PointList out;
    for (auto [x, y] : xy)
        out.push_back({Num(x), Num(y)});
    return out;
}

cv::Point2d apply(const Homography& h, double x, double y)
{
    // The division by q[2] turns homogeneous coordinates into pixels. A point on the vanishing
    // line has q[2] = 0 and gives no finite result, so callers pass points off that line.
    const cv::Vec3d q = h * cv::Vec3d(x, y, 1.0);
    return {q[0] / q[2], q[1] / q[2]};
}

bool same_matrix(const Homography& a, const Homography& b)
{
    // Exact comparison, with no tolerance and no scaling: two matrices describing the same mapping
    // but differing by a factor, or in the last bit, count as different.
    return std::equal(std::begin(a.val), std::end(a.val), std::begin(b.val));
}

// Every order in which four corners can be clicked.
std::vector<PointList> all_click_orders(const PointList& corners)
{
    // The indices must start in ascending order. next_permutation returns false after the last
    // ordering, so a sorted start visits all 24, and the do-while keeps the first one too.
    std::vector<int> idx{0, 1, 2, 3};
    std::vector<PointList> orders;
    do {
        PointList p;
        for (int i : idx)
            p.push_back(corners[i]);
        orders.push_back(p);
    } while (std::next_permutation(idx.begin(), idx.end()));
    return orders;
}

// A pinhole camera looking at a plane rectangle: rotated about the vertical
// and the horizontal axis, principal point at the photo's centre. Returns the
// homography from plane coordinates (X right, Y down, centred) to pixels.
Homography camera(cv::Size photo, double focal, double yaw_deg, double pitch_deg, double distance)
{
    const double yaw = yaw_deg * CV_PI / 180.0;
    const double pitch = pitch_deg * CV_PI / 180.0;
    const cv::Matx33d ry(std::cos(yaw), 0, std::sin(yaw), 0, 1, 0, -std::sin(yaw), 0, std::cos(yaw));
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(pitch), -std::sin(pitch), 0, std::sin(pitch), std::cos(pitch));
    // The product applies ry first, then rx: the plane is turned about its vertical axis and the
    // result tilted about the camera's horizontal one. Swapping them gives a different view for
    // the same angles.
    const cv::Matx33d r = rx * ry;
    // One focal length in pixels serves both axes, and the principal point is half the photo size.
    // The plane origin (0, 0) becomes distance * (width / 2, height / 2, 1), so it lands at the
    // photo's centre.
    const cv::Matx33d k(focal, 0, photo.width / 2.0, 0, focal, photo.height / 2.0, 0, 0, 1);
    // Plane point (X, Y, 0) -> camera R (X, Y, 0) + (0, 0, distance).
    const cv::Matx33d plane(r(0, 0), r(0, 1), 0, r(1, 0), r(1, 1), 0, r(2, 0), r(2, 1), distance);
    // Plane points have Z = 0, so the third column of the rotation drops out and the shift by
    // distance takes its place. That makes the projection a 3 x 3 matrix.
    return k * plane;
}

// Image corners of a width x height rectangle centred on the plane origin.
PointList project_rectangle(const Homography& cam, double width, double height)
{
    PointList out;
    // Corners run top-left, top-right, bottom-right, bottom-left, the order that order_points
    // returns. The first element spells out std::pair because the element type cannot be deduced
    // from bare braces.
    for (auto [x, y] : {std::pair{-width / 2, -height / 2}, {width / 2, -height / 2}, {width / 2, height / 2},
                        {-width / 2, height / 2}}) {
        const cv::Point2d p = apply(cam, x, y);
        out.push_back({Num(p.x), Num(p.y)});
    }
    return out;
}

// A strong perspective: a rectangle 30 pixels wide at the bottom row whose
// sides meet one pixel above the photograph. The vanishing line runs just
// above the top row, which is stretched about as many times as the photo has rows.
PointList steep_trapezoid(cv::Size photo)
{
    const double h = photo.height;
    // For a height of 100, half_top is 0.15, so the top side is 0.3 pixels wide and the bottom
    // one, at row 99, is 30. The width at row y is 0.3 * (y + 1), which reaches zero at y = -1.
    const double half_top = 15.0 / h;
    return {{Num(25 - half_top), Num(0)}, {Num(25 + half_top), Num(0)}, {Num(40), Num(h - 1)}, {Num(10), Num(h - 1)}};
}

// Both lists are given in role order, top-left first and then clockwise. Tests that index them
// directly, such as MapsInOrderToDoubles, depend on that.
const PointList kExampleAxisAligned = clicks({{100, 100}, {500, 100}, {500, 300}, {100, 300}});
const PointList kExampleTilted = clicks({{250, 200}, {750, 150}, {760, 650}, {240, 600}});

}  // namespace

TEST(OrderPoints, ClickOrderDoesNotMatter)
{
    // The coordinates are whole numbers that a float holds exactly, so plain equality is enough
    // here.
    const OrderedCorners expected{{{250.f, 200.f}, {750.f, 150.f}, {760.f, 650.f}, {240.f, 600.f}}};
    for (const PointList& order : all_click_orders(kExampleTilted))
        EXPECT_EQ(order_points(order), expected);
}

TEST(OrderPoints, TiesGoToTheFirstPointAndOnePointMayTakeTwoRoles)
{
    // A square turned by 45 degrees: every role is tied between two points.
    const PointList diamond = clicks({{50, 0}, {100, 50}, {50, 100}, {0, 50}});
    // The smallest x + y is 50, shared by (50, 0) and (0, 50); the largest x - y is 50, shared by
    // (50, 0) and (100, 50). Taking the first of each tie gives (50, 0) both top roles. The
    // largest sum, 150, goes to (100, 50), and the smallest difference, -50, to (50, 100).
    EXPECT_EQ(order_points(diamond),
              (OrderedCorners{{{50.f, 0.f}, {50.f, 0.f}, {100.f, 50.f}, {50.f, 100.f}}}));
    // The same points in reverse settle each tie the other way: (0, 50) now comes first and takes
    // both left roles. Click order therefore matters when there are ties, unlike in the test
    // above.
    const PointList reversed(diamond.rbegin(), diamond.rend());
    EXPECT_EQ(order_points(reversed),
              (OrderedCorners{{{0.f, 50.f}, {100.f, 50.f}, {50.f, 100.f}, {0.f, 50.f}}}));
}

TEST(OrderPoints, HoldsCornersInSinglePrecision)
{
    // Tenths have no exact binary form, so 0.1 as a double differs from 0.1f. Equality with the
    // float literals shows that the coordinates were rounded to single precision.
    const PointList p = {{Num(0.1), Num(0.2)}, {Num(10.1), Num(0.2)}, {Num(10.1), Num(5.3)}, {Num(0.1), Num(5.3)}};
    const OrderedCorners o = order_points(p);
    EXPECT_EQ(o[0], cv::Point2f(0.1f, 0.2f));
    EXPECT_EQ(o[2], cv::Point2f(10.1f, 5.3f));
}

TEST(LineIntersection, MeetingAndParallelLines)
{
    const auto meet = _line_intersection({0, 0}, {10, 10}, {0, 10}, {10, 0});
    ASSERT_TRUE(meet);
    EXPECT_DOUBLE_EQ(meet->x, 5.0);
    EXPECT_DOUBLE_EQ(meet->y, 5.0);

    // The second line falls by 1 per 100 pixels from y = 10, so it reaches y = 0 at x = 1000, far
    // past both pairs of points. The points define endless lines, not segments.
    const auto far = _line_intersection({0, 0}, {100, 0}, {0, 10}, {100, 9});
    ASSERT_TRUE(far);
    EXPECT_NEAR(far->x, 1000.0, 1e-9);
    EXPECT_NEAR(far->y, 0.0, 1e-9);

    EXPECT_FALSE(_line_intersection({0, 0}, {100, 0}, {0, 10}, {100, 10}));
    // Two vertical lines have no finite slope, and their point pairs are 50 and 87 pixels apart,
    // so neither case may upset the parallel check.
    EXPECT_FALSE(_line_intersection({0, 0}, {0, 50}, {7, 3}, {7, 90}));
}

TEST(Rectification, AxisAlignedRectangleKeepsItsPlainSizeAndLandsAtTheOffset)
{
    const cv::Mat photo(600, 800, CV_8UC3, cv::Scalar(10, 80, 160));
    const OrderedCorners o = order_points(kExampleAxisAligned);
    EXPECT_FALSE(_estimate_aspect_ratio(o, photo.size()));  // both pairs of sides parallel
    EXPECT_EQ(compute_output_size(o), cv::Size(400, 200));
    EXPECT_EQ(compute_output_size(o, photo.size()), cv::Size(400, 200));

    const auto r = rectify_full_image(photo, kExampleAxisAligned);
    ASSERT_TRUE(r);
    // Corners 400 pixels apart land 399 apart, a scale of 0.9975. With x = 100 kept in place, the
    // photo's edges 0 and 800 go to 0.25 and 798.25, which needs 799 columns. Vertically the scale
    // is 199 / 200, the edges go to 0.5 and 597.5, and 598 rows hold them.
    EXPECT_EQ(r->image.size(), cv::Size(799, 598));
    EXPECT_EQ(r->image.type(), CV_8UC3);
    const cv::Point2d expected[4] = {{100, 100}, {499, 100}, {499, 299}, {100, 299}};
    for (int i = 0; i < 4; ++i) {
        const cv::Point2d q = apply(r->homography, o[i].x, o[i].y);
        EXPECT_NEAR(q.x, expected[i].x, 1e-9);
        EXPECT_NEAR(q.y, expected[i].y, 1e-9);
    }
    // Inside the photograph the warp keeps its colour.
    EXPECT_EQ(r->image.at<cv::Vec3b>(300, 400), cv::Vec3b(10, 80, 160));
}

TEST(Rectification, TiltedRectangleTakesItsRatioFromTheVanishingPoints)
{
    const cv::Size photo(1000, 800);
    const OrderedCorners o = order_points(kExampleTilted);
    // Without a photo size the longer of each two opposite sides counts. The bottom side is
    // sqrt(520² + 50²) = 522.4 against 502.5 at the top, and the right side 500.1 against 400.1 at
    // the left.
    EXPECT_EQ(compute_output_size(o), cv::Size(522, 500));

    // Focal length from the two vanishing points.
    const auto vh = _line_intersection({250, 200}, {750, 150}, {240, 600}, {760, 650});
    const auto vv = _line_intersection({250, 200}, {240, 600}, {750, 150}, {760, 650});
    ASSERT_TRUE(vh && vv);
    // The two side directions are perpendicular in space, so the vanishing points, measured from
    // the centre (500, 400), have a dot product of -f². Here they are about (-2294, 4.4) and
    // (28.3, -11333), which gives f² near 115000.
    const double f2 = -((vh->x - 500) * (vv->x - 500) + (vh->y - 400) * (vv->y - 400));
    EXPECT_NEAR(std::sqrt(f2), 339.0, 1.0);

    // The corners lifted onto the facade plane: 1.159 (the ratio of the angles
    // the sides subtend would say 1.154).
    const auto ratio = _estimate_aspect_ratio(o, photo);
    ASSERT_TRUE(ratio);
    EXPECT_NEAR(*ratio, 1.159, 0.001);
    // The plain 522 x 500 has 261000 pixels. With a ratio of 1.159 the width is sqrt(261000 *
    // 1.159) = 550 and the height 550 / 1.159 = 474.5, rounded to 475.
    EXPECT_EQ(compute_output_size(o, photo), cv::Size(550, 475));  // area kept

    const cv::Mat image(photo, CV_8UC3, cv::Scalar(0, 0, 255));
    const auto r = rectify_full_image(image, kExampleTilted);
    ASSERT_TRUE(r);
    const cv::Point2d origin = apply(r->homography, o[0].x, o[0].y);
    EXPECT_GE(origin.x, 0.0);
    EXPECT_GE(origin.y, 0.0);
    const cv::Point2d far = apply(r->homography, o[2].x, o[2].y);
    // The corners land on the centres of the first and last pixel, so they lie one less than the
    // output size apart: 549 for 550 columns, 474 for 475 rows.
    EXPECT_NEAR(far.x - origin.x, 549.0, 1e-6);
    EXPECT_NEAR(far.y - origin.y, 474.0, 1e-6);
    // No source pixel reaches the canvas corner beside the turned photograph.
    const cv::Point2d photo_bottom_left = apply(r->homography, 0, photo.height);
    ASSERT_GT(photo_bottom_left.x, 10.0);
    // The check before this line is what makes the pixel meaningful: the photo's bottom-left
    // corner lies more than 10 columns in, so column 0 of the last row shows the fill colour, 200
    // in each channel.
    EXPECT_EQ(r->image.at<cv::Vec3b>(r->image.rows - 1, 0), cv::Vec3b(200, 200, 200));
}

TEST(Rectification, AnyClickOrderGivesTheSameHomography)
{
    for (const PointList* corners : {&kExampleAxisAligned, &kExampleTilted}) {
        // Bit-exact equality is possible because neither list has ties: the corners are sorted
        // into the same roles before any arithmetic, so rounding is the same for each order.
        const auto reference = rectification_homography({1000, 800}, *corners);
        ASSERT_TRUE(reference);
        for (const PointList& order : all_click_orders(*corners)) {
            const auto h = rectification_homography({1000, 800}, order);
            ASSERT_TRUE(h);
            EXPECT_TRUE(same_matrix(*h, *reference));
        }
    }
}

TEST(Rectification, EstimatesOutsideOneThirdToThreeAreIgnored)
{
    const cv::Size photo(1200, 900);
    const Homography cam = camera(photo, 900, 30, 20, 6);
    const struct {
        double width, height;
        // Tells whether the estimate may shape the output. 4.0, 0.25 and 3.3 lie outside 1/3 to 3,
        // while 1.6 and 0.4 lie inside.
        bool used;
    } cases[] = {{4.0, 1.0, false}, {1.0, 4.0, false}, {3.3, 1.0, false}, {1.6, 1.0, true}, {1.0, 2.5, true}};
    for (const auto& c : cases) {
        const OrderedCorners o = order_points(project_rectangle(cam, c.width, c.height));
        const auto ratio = _estimate_aspect_ratio(o, photo);
        ASSERT_TRUE(ratio) << c.width << "x" << c.height;
        // The estimator itself does not apply the limit: it still returns 4.0 accurately. The
        // limit acts in compute_output_size, which then gives the same size as without a photo.
        EXPECT_NEAR(*ratio, c.width / c.height, 1e-3 * c.width / c.height);
        if (c.used)
            EXPECT_NE(compute_output_size(o, photo), compute_output_size(o));
        else
            EXPECT_EQ(compute_output_size(o, photo), compute_output_size(o)) << c.width << "x" << c.height;
    }
}

TEST(Rectification, PinholeViewComesOutWithTheTrueRatio)
{
    // Rectangles of known ratio seen by a pinhole camera, drawn into a
    // photograph: the warp must bring back the true width to height.
    const cv::Size photo(800, 600);
    const double true_ratio = 1.6;
    const struct {
        double yaw, pitch;
    } views[] = {{35, 20}, {-25, -15}, {10, 40}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "yaw " << v.yaw << " pitch " << v.pitch);
        const Homography cam = camera(photo, 700, v.yaw, v.pitch, 3.2);
        const PointList corners = project_rectangle(cam, true_ratio, 1.0);

        cv::Mat image(photo, CV_8UC3, cv::Scalar(0, 0, 0));
        // fillConvexPoly reads the coordinates as fixed point with 8 fractional bits, so corners
        // are placed to 1/256 pixel; 100.5 is passed as 25728. Whole-pixel corners would add an
        // error that the 0.5 percent tolerance has little room for.
        constexpr int shift = 8;
        std::vector<cv::Point> poly;
        for (const Point& p : corners)
            poly.emplace_back(cvRound(p.x * (1 << shift)), cvRound(p.y * (1 << shift)));
        cv::fillConvexPoly(image, poly, cv::Scalar(255, 255, 255), cv::LINE_AA, shift);

        const cv::Size ref = compute_output_size(order_points(corners), photo);
        EXPECT_NEAR(double(ref.width) / ref.height, true_ratio, 0.005 * true_ratio);

        const auto r = rectify_full_image(image, corners);
        ASSERT_TRUE(r);
        // The bright rectangle, looked for around the reference rectangle.
        const cv::Point2d origin = apply(r->homography, order_points(corners)[0].x, order_points(corners)[0].y);
        // The intersection keeps the cut-out inside the canvas, since a region reaching outside a
        // cv::Mat throws. The 20 pixel margin must show the photo's black: the canvas fill of 200
        // would count as lit.
        const cv::Rect around = cv::Rect(cvRound(origin.x) - 20, cvRound(origin.y) - 20, ref.width + 40,
                                         ref.height + 40) &
                                cv::Rect(0, 0, r->image.cols, r->image.rows);
        cv::Mat gray;
        cv::cvtColor(r->image(around), gray, cv::COLOR_BGR2GRAY);
        // Extents to a fraction of a pixel: the lit share of the middle row
        // and column (the edges are anti-aliased).
        const double lit_width = cv::sum(gray.row(gray.rows / 2))[0] / 255.0;
        const double lit_height = cv::sum(gray.col(gray.cols / 2))[0] / 255.0;
        EXPECT_NEAR(lit_width / lit_height, true_ratio, 0.005 * true_ratio);
        cv::Mat bright;
        cv::threshold(gray, bright, 127, 255, cv::THRESH_BINARY);
        std::vector<cv::Point> lit;
        cv::findNonZero(bright, lit);
        // The box is relative to the cut-out, whose corner may have been moved by the
        // intersection, so around.x and around.y are added before comparing with origin.
        const cv::Rect box = cv::boundingRect(lit);
        // And it starts where the reference rectangle does.
        EXPECT_NEAR(box.x + around.x, origin.x, 1.5);
        EXPECT_NEAR(box.y + around.y, origin.y, 1.5);
    }
}

TEST(Rectification, UnusableCornerSetsFail)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The sides of 9 pixels sit just under the limit of 10. In "one point in two roles", (200, 0)
    // has both the smallest x + y and the largest x - y. In "three on one line", (250, 250) ties
    // with two others at a sum of 500 and comes first, so it becomes top-left on the line between
    // its neighbours.
    const struct {
        const char* what;
        PointList corners;
    } cases[] = {
        {"9 pixels wide", clicks({{100, 100}, {109, 100}, {109, 300}, {100, 300}})},
        {"9 pixels high", clicks({{100, 100}, {500, 100}, {500, 109}, {100, 109}})},
        // Square: any estimate would keep it square and blow it up to 10 x 10.
        {"3 x 3 pixels", clicks({{100, 100}, {103, 100}, {103, 103}, {100, 103}})},
        {"three corners", clicks({{100, 100}, {500, 100}, {500, 300}})},
        {"five corners", clicks({{100, 100}, {500, 100}, {500, 300}, {100, 300}, {300, 200}})},
        {"no corners", {}},
        {"not a number", {{Num(nan), Num(1)}, {Num(500), Num(100)}, {Num(500), Num(300)}, {Num(100), Num(300)}}},
        {"infinite", {{Num(100), Num(100)}, {Num(inf), Num(100)}, {Num(500), Num(300)}, {Num(100), Num(300)}}},
        {"one point in two roles", clicks({{200, 0}, {400, 200}, {200, 400}, {0, 200}})},
        {"three on one line", clicks({{250, 250}, {500, 0}, {0, 500}, {700, 700}})},
        {"all on one point", clicks({{300, 300}, {300, 300}, {300, 300}, {300, 300}})},
    };
    const cv::Mat photo(800, 1000, CV_8UC3, cv::Scalar::all(90));
    for (const auto& c : cases) {
        EXPECT_FALSE(rectify_full_image(photo, c.corners)) << c.what;
        // Both entry points must refuse the same input, or a caller could hold a homography for an
        // image that cannot be made.
        EXPECT_FALSE(rectification_homography(photo.size(), c.corners)) << c.what;
    }
    EXPECT_FALSE(rectify_full_image(cv::Mat(), kExampleAxisAligned));
    EXPECT_FALSE(rectification_homography({0, 0}, kExampleAxisAligned));
}

TEST(Rectification, WarpsOpenCvRefusesFailWithoutCrashing)
{
    // More channels than the warp handles.
    const cv::Mat five_channels = cv::Mat::zeros(600, 800, CV_8UC(5));
    EXPECT_FALSE(rectify_full_image(five_channels, kExampleAxisAligned));
    // A source side of 32767 pixels or more.
    const cv::Mat panorama(12, 32767, CV_8UC3, cv::Scalar::all(0));
    // The strip is 200 x 10 pixels, just large enough to be accepted, so the photo's width alone
    // decides: 32767 is refused and 32766 passes.
    const PointList strip = clicks({{100, 1}, {300, 1}, {300, 11}, {100, 11}});
    EXPECT_FALSE(rectify_full_image(panorama, strip));
    EXPECT_FALSE(rectification_homography(panorama.size(), strip));
    EXPECT_TRUE(rectification_homography({32766, 12}, strip));
}

TEST(Rectification, HomographyWithoutWarpIsTheWarpsOwn)
{
    const Homography cam = camera({640, 480}, 600, 25, -10, 4);
    const struct {
        cv::Size photo;
        PointList corners;
    } cases[] = {
        {{800, 600}, kExampleAxisAligned},
        {{1000, 800}, kExampleTilted},
        {{640, 480}, project_rectangle(cam, 1.5, 1.0)},
        {{200, 100}, steep_trapezoid({200, 100})},  // clipped to the size limit
    };
    for (const auto& c : cases) {
        const cv::Mat image(c.photo, CV_8UC3, cv::Scalar(1, 2, 3));
        const auto r = rectify_full_image(image, c.corners);
        const auto h = rectification_homography(c.photo, c.corners);
        const auto g = rectification_geometry(c.photo, c.corners);
        ASSERT_TRUE(r && h && g);
        // The matrices must match to the bit, so that points mapped with the homography alone fall
        // on the same places as in the warped image. Pixel content plays no part, hence the flat
        // colour.
        EXPECT_TRUE(same_matrix(r->homography, *h));
        EXPECT_TRUE(same_matrix(g->homography, *h));
        EXPECT_EQ(r->image.size(), g->output_size);
    }
}

// With a check the warp runs in bands of rows and gives the same image; a
// check that says stop ends it between bands.
TEST(Rectification, AWarpThatMayBeStoppedGivesTheSameImageAndStopsBetweenBands)
{
    cv::Mat photo(1200, 1600, CV_8UC3);
    // The fixed seed gives the same noise on each run. Noise makes a shift or seam between bands
    // visible, which a flat colour would hide.
    cv::RNG(7).fill(photo, cv::RNG::UNIFORM, 0, 256);
    const PointList corners = project_rectangle(camera({1600, 1200}, 1400, 30, -15, 4), 1.5, 1.0);
    const auto plain = rectify_full_image(photo, corners);
    ASSERT_TRUE(plain);
    ASSERT_GT(plain->image.total(), 2000000u);  // more than two bands

    int asked = 0;
    // The counter is 1 or more after the increment, so this check never says stop; it just counts
    // how often it is asked. That count serves below as the last moment to stop.
    const auto banded = rectify_full_image(photo, corners, {}, [&] { return ++asked < 0; });
    ASSERT_TRUE(banded);
    EXPECT_GT(asked, 2);
    EXPECT_EQ(cv::norm(plain->image, banded->image, cv::NORM_INF), 0.0);
    EXPECT_TRUE(same_matrix(plain->homography, banded->homography));

    for (const int stop_at : {1, 2, asked}) {
        int calls = 0;
        // Stopping throws Cancelled instead of returning an empty result, which stands for
        // unusable input. The count shows that the check is not asked again once it has said stop.
        EXPECT_THROW(rectify_full_image(photo, corners, {}, [&] { return ++calls >= stop_at; }), Cancelled);
        EXPECT_EQ(calls, stop_at);
    }
}

TEST(Rectification, CornersBeyondThePhotographCutOffNeitherItNorTheReference)
{
    // Clicks are clamped into the photograph, but a project file may hold any
    // corners: the canvas still holds the whole photograph and the reference.
    const cv::Size photo(200, 100);
    const struct {
        const char* what;
        PointList corners;
    } cases[] = {
        {"above and left of it", clicks({{-100, -100}, {-50, -100}, {-50, -50}, {-100, -50}})},
        {"below and right of it", clicks({{300, 200}, {350, 200}, {350, 250}, {300, 250}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = rectification_geometry(photo, c.corners);
        ASSERT_TRUE(g);
        const OrderedCorners o = order_points(c.corners);
        // The photo is taken by its outer edges, 200 and 100, not by its last pixels, 199 and 99.
        // In the first case the canvas therefore has to reach from -100 to 200 in source columns.
        std::vector<cv::Point2d> must_show = {{0, 0}, {200, 0}, {200, 100}, {0, 100}};
        for (const cv::Point2f& p : o)
            must_show.emplace_back(p.x, p.y);
        for (const cv::Point2d& p : must_show) {
            const cv::Point2d q = apply(g->homography, p.x, p.y);
            EXPECT_GE(q.x, -1e-9);
            EXPECT_GE(q.y, -1e-9);
            EXPECT_LE(q.x, g->output_size.width);
            EXPECT_LE(q.y, g->output_size.height);
        }
    }
}

TEST(Rectification, StrongPerspectiveClipsTheCanvasAroundTheReferenceAtFullResolution)
{
    // The wall's upper and lower sides have slopes 0.2 and -0.2 and start 1400 apart, so they meet
    // at (3900, 1500), inside the 4000 pixel width. Points there map to infinity, and no finite
    // canvas could hold the whole photo.
    const struct {
        const char* what;
        cv::Size photo;
        PointList corners;
    } cases[] = {
        // A long wall shot along its length: its vanishing point lies in the photograph.
        {"long wall", {4000, 3000}, clicks({{400, 800}, {2400, 1200}, {2400, 1800}, {400, 2200}})},
        {"steep trapezoid", {200, 100}, steep_trapezoid({200, 100})},
        {"narrow strip", {5000, 40}, steep_trapezoid({5000, 40})},  // bound below what OpenCV's warp takes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = rectification_geometry(c.photo, c.corners);
        ASSERT_TRUE(g);
        const double w = c.photo.width, h = c.photo.height;
        // Eight times the longer side gives 1600 for the 200 x 100 photo. For the strip it would
        // be 40000, and there kMaxWarpSide takes over.
        const double bound = std::min<double>(8 * std::max(w, h), kMaxWarpSide);
        EXPECT_LE(std::max(g->output_size.width, g->output_size.height), bound);
        // The extra 2 * bound leaves room for sides rounded up to whole pixels. For the 200 x 100
        // photo the limit is 160000 + 3200.
        EXPECT_LE(double(g->output_size.width) * g->output_size.height, 8 * w * h + 2 * bound);

        // The reference rectangle keeps the size it would have without any
        // limit, and lies whole on the canvas.
        const OrderedCorners o = order_points(c.corners);
        const cv::Size ref = compute_output_size(o, c.photo);
        EXPECT_EQ(g->reference_size, ref);
        const cv::Point2d tl = apply(g->homography, o[0].x, o[0].y);
        const cv::Point2d br = apply(g->homography, o[2].x, o[2].y);
        EXPECT_NEAR(br.x - tl.x, ref.width - 1, 1e-6);
        EXPECT_NEAR(br.y - tl.y, ref.height - 1, 1e-6);
        EXPECT_NEAR(tl.x, g->reference_origin.x, 1e-6);
        EXPECT_NEAR(tl.y, g->reference_origin.y, 1e-6);
        EXPECT_GE(tl.x, -1e-6);
        EXPECT_GE(tl.y, -1e-6);
        // Strictly less, because br is the position of the last reference pixel and valid columns
        // end at width - 1.
        EXPECT_LT(br.x, g->output_size.width);
        EXPECT_LT(br.y, g->output_size.height);
    }

    // The long wall's facade comes out at about 2040 x 1400 pixels, not shrunk.
    const auto wall = rectification_geometry({4000, 3000}, cases[0].corners);
    // The upper side is sqrt(2000² + 400²) = 2039.6 pixels long and the left side 1400. The
    // tolerances leave room for the aspect estimate to shift the two.
    EXPECT_NEAR(wall->reference_size.width, 2039, 80);
    EXPECT_NEAR(wall->reference_size.height, 1400, 60);

    // The warp fills the reference rectangle with the photograph.
    const cv::Mat image(100, 200, CV_8UC3, cv::Scalar(30, 60, 90));
    const auto r = rectify_full_image(image, cases[1].corners);
    ASSERT_TRUE(r);
    const auto g = rectification_geometry(image.size(), cases[1].corners);
    EXPECT_EQ(r->image.size(), g->output_size);
    // Two pixels are left out on each side, because interpolation at the border may mix in the
    // fill colour.
    const cv::Rect inner(g->reference_origin + cv::Point(2, 2), g->reference_size - cv::Size(4, 4));
    cv::Mat photo_colour;
    // The upper bounds lie one below the midpoint between the photo's colour and the fill of 200:
    // (30 + 200) / 2 = 115, and likewise 130 and 145. A pixel passes if it is nearer to the photo
    // than to the fill.
    cv::inRange(r->image(inner), cv::Scalar(0, 0, 0), cv::Scalar(114, 129, 144), photo_colour);
    EXPECT_EQ(cv::countNonZero(photo_colour), inner.area());
}

TEST(TransformPoints, MapsInOrderToDoubles)
{
    EXPECT_TRUE(transform_points({}, Homography::eye()).empty());
    // With no points there is nothing to divide, so even an all-zero matrix is accepted.
    EXPECT_TRUE(transform_points({}, Homography::zeros()).empty());

    // Maps x to 2x + 10 and y to 3y - 5, so (-4, 10) becomes (2, 25).
    const Homography h(2, 0, 10, 0, 3, -5, 0, 0, 1);
    const PointList out = transform_points(clicks({{1, 1}, {0, 0}, {-4, 10}}), h);
    ASSERT_EQ(out.size(), 3u);
    const double expected[3][2] = {{12, -2}, {10, -5}, {2, 25}};
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].x.value(), expected[i][0]);
        EXPECT_EQ(out[i].y.value(), expected[i][1]);
        // The results are whole numbers here, yet they must stay marked as non-integer: the type
        // of the value does not depend on what it happens to be.
        EXPECT_FALSE(out[i].x.is_integer());
        EXPECT_FALSE(out[i].y.is_integer());
    }

    // Projective: the rectification's own corners land on the reference rectangle.
    const auto r = rectification_homography({1000, 800}, kExampleTilted);
    ASSERT_TRUE(r);
    const PointList mapped = transform_points(kExampleTilted, *r);
    // Opposite corners give both extents: 2 and 0 are bottom-right and top-left, 3 and 1 are
    // bottom-left and top-right.
    EXPECT_NEAR(mapped[2].x - mapped[0].x, 549.0, 1e-6);
    EXPECT_NEAR(mapped[3].y - mapped[1].y, 474.0, 1e-6);
}

TEST(CropImage, LimitsToTheImageAndKeepsAtLeastTenPixels)
{
    cv::Mat image(30, 40, CV_8UC3);
    cv::randu(image, 0, 256);
    // x2 and y2 are exclusive, so 0 to 10 is exactly ten pixels. The size is checked after
    // limiting to the 40 x 30 image, and swapped corners, as in 20 to 10, are refused and not put
    // in order.
    const struct {
        int x1, y1, x2, y2;
        bool present;
        cv::Rect rect;
    } cases[] = {
        {0, 0, 10, 10, true, {0, 0, 10, 10}},
        {0, 0, 9, 10, false, {}},
        {0, 0, 10, 9, false, {}},
        {-50, -50, 500, 500, true, {0, 0, 40, 30}},
        {5, 7, 25, 29, true, {5, 7, 20, 22}},
        {35, 0, 100, 30, false, {}},   // only 5 columns left after limiting
        {100, 100, 200, 200, false, {}},
        {20, 20, 10, 10, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
        const auto cut = crop_image(image, c.x1, c.y1, c.x2, c.y2);
        ASSERT_EQ(cut.has_value(), c.present);
        if (!cut)
            continue;
        ASSERT_EQ(cut->size(), c.rect.size());
        EXPECT_EQ(cv::norm(*cut, image(c.rect), cv::NORM_INF), 0.0);
    }
    EXPECT_FALSE(crop_image(cv::Mat(), 0, 0, 10, 10));
}

TEST(CropImage, ReturnsACopy)
{
    cv::Mat image(20, 20, CV_8UC3, cv::Scalar::all(7));
    auto cut = crop_image(image, 0, 0, 15, 15);
    ASSERT_TRUE(cut);
    // A cv::Mat region shares its pixels with the source. If the cut were such a view, this would
    // also turn pixel (5, 5) of the image to 99.
    cut->setTo(cv::Scalar::all(99));
    EXPECT_EQ(image.at<cv::Vec3b>(5, 5), cv::Vec3b(7, 7, 7));
}
