// The mosaic in the project: its file member, photographs looked for beside
// the JSON, the work carried when the canvas grows or shrinks on the left,
// and new corners of the first photograph carrying the added ones along.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include "core/io/paths.h"
#include "mosaic_scenario.h"
#include "support/text_files.h"

using namespace facade_scene;
using trevanox::testing::read_text;

namespace {

const Facade& facade()
{
    static const Facade f = make_facade(60.0, 7);
    return f;
}

struct Folder {
    QTemporaryDir dir;
    std::string root = absolute_path(dir.path().toStdString());
    std::string path(const std::string& name) const
    {
        return QDir(QString::fromStdString(root)).filePath(QString::fromStdString(name)).toStdString();
    }
};

bool same_image(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0.0;
}

// Adds photographs with their true homographies and the given figures.
void add_true(Scenario& s, std::size_t i, int matches, double residual)
{
    MosaicPhoto photo = true_photo(s, i);
    photo.matches = matches;
    photo.residual_px = residual;
    const auto snapshot = mosaic_snapshot(s.project);
    std::vector<MosaicPhoto> photos = snapshot->photos;
    photos.push_back(photo);
    auto mosaic = extend_mosaic(snapshot->current, snapshot->base, photos);
    ASSERT_TRUE(mosaic);
    take_mosaic_change(s.project, MosaicChange{photos, std::move(*mosaic)});
}

// A project of three photographs in `folder`, the third added from point pairs.
Scenario saved_scenario(const Folder& folder)
{
    Scenario s = rectified_first(facade(), three_cameras(-0.12));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(cv::imwrite(folder.path("foto" + std::to_string(i + 1) + ".png"), s.photos[i].image));
    s.project.source_image_path = folder.path("foto1.png");
    add_true(s, 1, 412, 0.123456);
    MosaicPhoto third = true_photo(s, 2);
    for (const cv::Point2d m : {cv::Point2d(18, 1), cv::Point2d(22, 1.5), cv::Point2d(21, 7), cv::Point2d(18.5, 6.5),
                                cv::Point2d(20, 4)}) {
        const cv::Point2d p = apply(s.photos[2].to_working, m), q = apply(s.metres_to_plane, m);
        third.photo_points.push_back({Num(p.x), Num(p.y)});
        third.plane_points.push_back({Num(q.x), Num(q.y)});
    }
    MosaicChangeResult added = add_photo_from_pairs(*mosaic_snapshot(s.project), third);
    EXPECT_TRUE(added.change) << added.refusal;
    take_mosaic_change(s.project, std::move(*added.change));
    for (std::size_t i = 0; i < 2; ++i)
        s.project.added_photos[i].path = folder.path("foto" + std::to_string(i + 2) + ".png");
    s.project.pixels_per_meter = 55.0;
    s.project.reference_length_m = 11.0;
    s.project.reference_points = {{Num(10), Num(20)}, {Num(615), Num(20)}};
    return s;
}

TEST(MosaicFile, SavedMosaicLoadsAndSavesByteForByte)
{
    Folder folder;
    Scenario s = saved_scenario(folder);
    ASSERT_TRUE(s.project.save(folder.path("mosaik.png")).ok());
    const std::string first_text = read_text(folder.path("mosaik.json"));
    const Json saved = Json::parse(first_text);
    ASSERT_TRUE(saved.contains("mosaic"));
    EXPECT_EQ(saved["mosaic"]["photos"].size(), 2u);
    EXPECT_EQ(saved["mosaic"]["photos"][0]["residual_px"], 0.123);
    EXPECT_EQ(saved["output_size_px"][0], s.project.rectified_full.cols);

    LoadReport report;
    Project loaded = Project::load(folder.path("mosaik.json"), &report);
    EXPECT_TRUE(report.photos_found.empty() && report.photos_missing.empty());
    EXPECT_TRUE(same_image(loaded.rectified_full, s.project.rectified_full));
    EXPECT_EQ(loaded.mosaic_offset, s.project.mosaic_offset);
    ASSERT_EQ(loaded.added_photos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const MosaicPhoto& a = loaded.added_photos[i];
        const MosaicPhoto& b = s.project.added_photos[i];
        EXPECT_EQ(a.path, b.path);
        EXPECT_EQ(a.size, b.size);
        EXPECT_TRUE(same_image(a.image, b.image));
        EXPECT_EQ(cv::norm(a.homography, b.homography, cv::NORM_INF), 0.0);
        ASSERT_TRUE(a.lens_correction && a.lens_correction->is_prepared());
        EXPECT_EQ(a.lens_correction->k1, b.lens_correction->k1);
        EXPECT_EQ(a.working_size(), b.working_size());
        EXPECT_TRUE(same_points(a.photo_points, b.photo_points) && same_points(a.plane_points, b.plane_points));
    }
    EXPECT_EQ(loaded.added_photos[0].matches, 412);
    EXPECT_EQ(loaded.added_photos[0].residual_px, 0.123);
    EXPECT_EQ(loaded.added_photos[1].matches, 0);
    EXPECT_EQ(loaded.added_photos[1].photo_points.size(), 5u);

    ASSERT_TRUE(loaded.save(folder.path("mosaik.png")).ok());
    EXPECT_EQ(read_text(folder.path("mosaik.json")), first_text);

    // Without added photographs the member is not written.
    Project single;
    single.rectified_full = s.project.rectified_full;
    ASSERT_TRUE(single.save(folder.path("einzeln.png")).ok());
    EXPECT_FALSE(Json::parse(read_text(folder.path("einzeln.json"))).contains("mosaic"));
}

TEST(MosaicFile, PhotographsAreLookedForBesideTheJson)
{
    Folder folder;
    QDir root(QString::fromStdString(folder.root));
    ASSERT_TRUE(root.mkdir("vorher"));
    Folder unused;
    {
        Scenario s = saved_scenario(folder);
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string name = "foto" + std::to_string(i + 1) + ".png";
            ASSERT_TRUE(QFile::rename(QString::fromStdString(folder.path(name)),
                                      QString::fromStdString(folder.path("vorher/" + name))));
        }
        s.project.source_image_path = folder.path("vorher/foto1.png");
        for (std::size_t i = 0; i < 2; ++i)
            s.project.added_photos[i].path = folder.path("vorher/foto" + std::to_string(i + 2) + ".png");
        ASSERT_TRUE(s.project.save(folder.path("vorher/mosaik.png")).ok());
    }
    ASSERT_TRUE(root.rename("vorher", "nachher"));
    LoadReport report;
    const Project moved = Project::load(folder.path("nachher/mosaik.json"), &report);
    EXPECT_EQ(report.photos_found,
              (std::vector<std::string>{folder.path("nachher/foto2.png"), folder.path("nachher/foto3.png")}));
    EXPECT_TRUE(report.photos_missing.empty());
    ASSERT_EQ(moved.added_photos.size(), 2u);
    EXPECT_FALSE(moved.added_photos[0].image.empty());
    EXPECT_EQ(moved.added_photos[1].path, folder.path("nachher/foto3.png"));

    // One gone, one replaced by a picture of another size: both missing,
    // the project and its mosaic load all the same.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(folder.path("nachher/foto2.png"))));
    ASSERT_TRUE(cv::imwrite(folder.path("nachher/foto3.png"), cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(9))));
    LoadReport gone;
    const Project partial = Project::load(folder.path("nachher/mosaik.json"), &gone);
    EXPECT_EQ(gone.photos_missing.size(), 2u);
    EXPECT_TRUE(partial.added_photos[0].image.empty() && partial.added_photos[1].image.empty());
    EXPECT_FALSE(partial.rectified_full.empty());
}

TEST(MosaicFile, BrokenMemberIsRefusedWithItsName)
{
    Folder folder;
    const cv::Mat image(20, 30, CV_8UC3, cv::Scalar::all(90));
    ASSERT_TRUE(cv::imwrite(folder.path("p.png"), image));
    const char* const broken[] = {
        R"({"mosaic": []})",
        R"({"mosaic": {"offset_px": [-1, 0], "photos": []}})",
        R"({"mosaic": {"offset_px": [0, 0], "photos": [{"path": "a.png", "size_px": [10, 10]}]}})",
        R"({"mosaic": {"offset_px": [0, 0], "photos": [{"path": "a.png", "size_px": [10, 10],
            "homography": [[1, 0, 0], [2, 0, 0], [0, 0, 1]]}]}})",
        R"({"mosaic": {"offset_px": [0, 0], "photos": [{"path": "a.png", "size_px": [10, 10],
            "homography": [[1, 0, 0], [0, 1, 0], [0, 0, 1]], "photo_points_px": [[1, 1]]}]}})",
    };
    for (const char* text : broken) {
        trevanox::testing::write_text(folder.path("p.json"), text);
        try {
            Project::load(folder.path("p.json"));
            ADD_FAILURE() << text;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("mosaic"), std::string::npos) << e.what();
        }
    }
}

// The canvas grows to the left when a photograph of the wall's left end
// joins a mosaic of the middle: the calibration, a measurement and the
// crop stay on the same facade points; taking the photograph out again
// gives back the work and the image exactly.
TEST(MosaicWork, CarriedWhenTheCanvasGrowsAndShrinksOnTheLeft)
{
    const std::vector<Camera> cams = three_cameras(0.0);
    Scenario s = rectified_first(facade(), {cams[1], cams[0]});
    Project& p = s.project;
    const cv::Mat single = p.rectified_full.clone();
    const auto plane_of = [&](cv::Point2d m) { return apply(s.metres_to_plane, m); };
    p.reference_length_m = 3.0;
    p.reference_points = {{Num(plane_of({14, 2}).x), Num(plane_of({14, 2}).y)},
                          {Num(plane_of({17, 2}).x), Num(plane_of({17, 2}).y)}};
    p.pixels_per_meter = distance(p.reference_points[0], p.reference_points[1]) / 3.0;
    p.add_measurement("Fenster", {{Num(320), Num(100)}, {Num(480), Num(260)}}, p.pixels_per_meter);
    p.crop_rect = CropRect{Num(100), Num(50), Num(500), Num(300)};
    p.rectified_cropped = p.rectified_full(cv::Rect(100, 50, 400, 250)).clone();
    const Measurement before = p.measurements[0];
    const PointList references = p.reference_points;
    const double ppm = p.pixels_per_meter;

    add_true(s, 1, 100, 0.1);
    const cv::Point moved = p.mosaic_offset;
    EXPECT_GT(moved.x, 100);
    EXPECT_EQ(cv::Point(int(double((*p.crop_rect)[0])), int(double((*p.crop_rect)[1]))), cv::Point(100, 50) + moved);
    EXPECT_TRUE(same_image(p.rectified_cropped, p.rectified_full(cv::Rect(cv::Point(100, 50) + moved, cv::Size(400, 250)))));
    // Cropped work stays where it was in the crop; the full image's plane moved.
    EXPECT_TRUE(same_points(p.measurements[0].points, before.points));
    EXPECT_DOUBLE_EQ(p.measurements[0].dist_m, before.dist_m);
    EXPECT_DOUBLE_EQ(p.pixels_per_meter, ppm);
    const PointList plane = active_to_plane(p, p.reference_points);
    EXPECT_NEAR(plane[0].x, references[0].x + 100, 1e-9);
    EXPECT_NEAR(plane[1].y, references[1].y + 50, 1e-9);
    EXPECT_TRUE(same_points(plane_to_active(p, plane), p.reference_points));

    MosaicChangeResult removed = remove_photo(*mosaic_snapshot(p), 0);
    ASSERT_TRUE(removed.change) << removed.refusal;
    take_mosaic_change(p, std::move(*removed.change));
    EXPECT_EQ(p.mosaic_offset, cv::Point(0, 0));
    EXPECT_TRUE(p.added_photos.empty());
    EXPECT_TRUE(same_image(p.rectified_full, single));
    EXPECT_TRUE(same_points(p.measurements[0].points, before.points));
    EXPECT_TRUE(same_points(p.reference_points, references));
    EXPECT_EQ(double((*p.crop_rect)[0]), 100.0);
    EXPECT_EQ(remove_photo(*mosaic_snapshot(p), 0).refusal, "Dieses Foto gibt es im Projekt nicht.");
}

TEST(MosaicWork, NewCornersOfTheFirstPhotographCarryTheOthers)
{
    Scenario s = rectified_first(facade(), three_cameras(-0.12));
    add_true(s, 1, 100, 0.1);
    add_true(s, 2, 100, 0.1);
    const MosaicSnapshot old = *mosaic_snapshot(s.project);

    // Another rectangle of the wall, 9 m x 6 m.
    PointList corners;
    for (const cv::Point2d m : {cv::Point2d(2, 1), cv::Point2d(11, 1), cv::Point2d(11, 7), cv::Point2d(2, 7)}) {
        const cv::Point2d w = apply(s.photos[0].to_working, m);
        corners.push_back({Num(w.x), Num(w.y)});
    }
    AspectOptions options;
    options.known_size_m = cv::Size2d(9.0, 6.0);
    std::string refusal;
    const auto result = rectify_mosaic(old, corners, options, {}, &refusal);
    ASSERT_TRUE(result) << refusal;
    const Homography metres_to_new = result->rectification.homography * s.photos[0].to_working;
    for (std::size_t i = 1; i < 3; ++i)
        for (double x = 0.5; x < 30; x += 0.5)
            for (double y = 0.5; y < 8; y += 0.5) {
                const cv::Point2d m(x, y);
                if (!sees(s, i, m))
                    continue;
                const cv::Point2d w = apply(s.photos[i].to_working, m);
                ASSERT_LT(cv::norm(apply(result->change.photos[i - 1].homography, w) - apply(metres_to_new, m)), 1e-6);
                // The old mosaic's pixel of this facade point goes to its new pixel.
                const cv::Point2d old_pixel = apply(s.metres_to_plane, m) + cv::Point2d(old.current.offset);
                const cv::Point2d new_pixel = apply(metres_to_new, m) + cv::Point2d(result->change.mosaic.offset);
                ASSERT_LT(cv::norm(apply(result->canvas_change, old_pixel) - new_pixel), 1e-6);
            }
    const MosaicBase base{old.base.image, old.base.lens_correction, result->rectification.homography,
                          result->rectification.geometry.output_size};
    const auto rebuilt = build_mosaic(base, result->change.photos);
    ASSERT_TRUE(rebuilt);
    EXPECT_TRUE(same_image(rebuilt->image, result->rectification.image));
}

// Every new rectification of a project with added photographs (a moved
// corner, a known size, another lens) goes through rectify_project: it must
// keep the photographs, and the same corners must give back the same mosaic.
TEST(MosaicWork, ProjectRectificationKeepsTheAddedPhotographs)
{
    Scenario s = rectified_first(facade(), three_cameras(-0.12));
    add_true(s, 1, 100, 0.1);
    const Project& p = s.project;
    std::string refusal;

    const auto same = rectify_with_photos(project_rectification_input(p), 0, &refusal);
    ASSERT_TRUE(same) << refusal;
    EXPECT_TRUE(same_image(same->rectification.image, p.rectified_full));
    EXPECT_EQ(same->mosaic_offset, p.mosaic_offset);
    ASSERT_EQ(same->photos.size(), 1u);
    EXPECT_LT(cv::norm(same->photos[0].homography - p.added_photos[0].homography, cv::NORM_INF), 1e-9);
    EXPECT_LT(cv::norm(same->full_homography() - full_homography(p), cv::NORM_INF), 1e-9);

    ProjectRectificationInput moved = project_rectification_input(p);
    moved.corners[1].x = Num(moved.corners[1].x + 6.0);
    const auto expected = rectify_mosaic(*moved.mosaic, moved.corners, moved.aspect);
    const auto result = rectify_with_photos(moved, 0, &refusal);
    ASSERT_TRUE(result && expected) << refusal;
    EXPECT_TRUE(same_image(result->rectification.image, expected->rectification.image));
    EXPECT_EQ(result->mosaic_offset, expected->change.mosaic.offset);
    Project taken;
    take_project_rectification(taken, ProjectRectification(*result));
    EXPECT_EQ(taken.added_photos.size(), 1u);
    EXPECT_EQ(taken.mosaic_offset, expected->change.mosaic.offset);

    // A canvas beyond the limit is refused with its reason, never made.
    refusal.clear();
    EXPECT_FALSE(rectify_with_photos(moved, 1000, &refusal));
    EXPECT_FALSE(refusal.empty());

    // Without added photographs: the single rectification, offset zero.
    Scenario single = rectified_first(facade(), three_cameras(-0.12));
    const auto plain = rectify_with_photos(project_rectification_input(single.project));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->photos.empty());
    EXPECT_TRUE(same_image(plain->rectification.image, single.project.rectified_full));
}

TEST(MosaicTexts, StatusAndSelector)
{
    MosaicPhoto matched;
    matched.matches = 412;
    matched.residual_px = 0.125;
    EXPECT_EQ(added_photo_status(matched, 2),
              "Foto 2 hinzugefügt: 412 übereinstimmende Merkmale, Restfehler 0.12 px in der Ebene.");
    MosaicPhoto clicked;
    clicked.photo_points.resize(5);
    clicked.residual_px = 1.5;
    EXPECT_EQ(added_photo_status(clicked, 3), "Foto 3 hinzugefügt: 5 Passpunkte, Restfehler 1.50 px in der Ebene.");
    EXPECT_EQ(photo_selector_text(1, 3), "Foto 1 von 3");
}

}  // namespace
