// Several photographs of one facade plane through the window: "Foto
// hinzufügen…" with its undo, the photo selector, "Foto entfernen", a moved
// corner keeping the added photographs, and "Passpunkte" for a photograph
// the features do not place.

#include <QAction>
#include <QFileInfo>
#include <QUndoStack>
#include <opencv2/imgcodecs.hpp>

#include "core/mosaic/mosaic_scenario.h"
#include "panels/photo_selector.h"
#include "support/window_fixture.h"
#include "tools/control_points_tool.h"

using namespace trevanox;
using namespace trevanox::testing;
using namespace facade_scene;

namespace {

const Facade& facade()
{
    static const Facade f = make_facade(60.0, 7);
    return f;
}

class WindowMosaic : public WindowTest {
protected:
    // The three photographs written beside each other, the first opened and
    // rectified on the reference rectangle clicked at whole pixels.
    void SetUp() override
    {
        WindowTest::SetUp();
        for (const Camera& c : three_cameras(0.0))
            photos.push_back(render(facade(), c));
        for (std::size_t i = 0; i < photos.size(); ++i) {
            paths.push_back(dir.filePath(QStringLiteral("foto%1.png").arg(i + 1)));
            ASSERT_TRUE(cv::imwrite(paths.back().toStdString(), photos[i].image));
        }
        window->load_file(paths[0]);
        for (const cv::Point2d& m : reference_rectangle()) {
            const cv::Point2d p = apply(photos[0].to_working, m);
            click_image(window->source_viewport, int(std::lround(p.x)), int(std::lround(p.y)));
        }
        ASSERT_TRUE(window->project->has_active_image());
    }

    // Facade metres -> pixels of the full rectified image, as the window holds it now.
    cv::Point2d full_pixel(cv::Point2d m) const
    {
        const Project& p = *window->project;
        return apply(*p.transform_matrix * photos[0].to_working, m) + cv::Point2d(p.mosaic_offset);
    }

    std::vector<Photo> photos;
    std::vector<QString> paths;
};

TEST_F(WindowMosaic, AddedPhotosAreUndoableSelectableAndRemovable)
{
    Project& p = *window->project;
    const cv::Mat single = p.rectified_full;
    EXPECT_FALSE(window->photo_selector->isVisibleTo(window.get()));
    ASSERT_TRUE(window->act_add_photo->isEnabled());

    ASSERT_TRUE(window->add_photo_file(paths[1])) << status().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Foto 2 hinzugefügt: "))) << status().toStdString();
    ASSERT_EQ(p.added_photos.size(), 1u);
    EXPECT_GT(p.rectified_full.cols, single.cols);
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Foto hinzufügen"));
    // The new photograph is shown, with the selector above it.
    EXPECT_TRUE(window->photo_selector->isVisibleTo(window.get()));
    EXPECT_EQ(window->photo_selector->text(), QStringLiteral("Foto 2 von 2"));
    EXPECT_EQ(window->source_viewport->cv_image().data, p.added_photos[0].image.data);
    // Clicks on an added photograph place no corners.
    const PointList corners = p.corners;
    click_image(window->source_viewport, 50, 50);
    EXPECT_TRUE(same_points(p.corners, corners));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(p.added_photos.empty());
    EXPECT_EQ(p.rectified_full.data, single.data);
    EXPECT_FALSE(window->photo_selector->isVisibleTo(window.get()));
    EXPECT_EQ(window->source_viewport->cv_image().data, p.source_image.data);
    key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(p.added_photos.size(), 1u);

    ASSERT_TRUE(window->add_photo_file(paths[2])) << status().toStdString();
    EXPECT_EQ(window->photo_selector->text(), QStringLiteral("Foto 3 von 3"));
    // Facade points seen twice lie where the truth puts them in the mosaic.
    for (const cv::Point2d m : {cv::Point2d(15.0, 2.0), cv::Point2d(24.0, 6.0)}) {
        const std::size_t i = m.x < 20 ? 1 : 2;
        const cv::Point2d mapped =
            apply(p.added_photos[i - 1].homography * photos[i].to_working, m) + cv::Point2d(p.mosaic_offset);
        EXPECT_LT(cv::norm(mapped - full_pixel(m)), 1.0) << m;
    }

    // Moving a corner re-rectifies the whole plane: the photographs stay in it.
    window->show_photo(0);
    key(Qt::Key_E);
    const cv::Point2d corner = apply(photos[0].to_working, reference_rectangle()[1]);
    press_image(window->source_viewport, int(std::lround(corner.x)), int(std::lround(corner.y)));
    move_image(window->source_viewport, int(std::lround(corner.x)) + 3, int(std::lround(corner.y)) + 2, Qt::LeftButton);
    release_image(window->source_viewport, int(std::lround(corner.x)) + 3, int(std::lround(corner.y)) + 2);
    EXPECT_FALSE(same_points(p.corners, corners));
    ASSERT_EQ(p.added_photos.size(), 2u);
    const cv::Point2d m(24.0, 6.0);
    EXPECT_LT(cv::norm(apply(p.added_photos[1].homography * photos[2].to_working, m) +
                       cv::Point2d(p.mosaic_offset) - full_pixel(m)),
              1.0);
    key(Qt::Key_Escape);

    window->show_photo(1);
    EXPECT_EQ(window->photo_selector->text(), QStringLiteral("Foto 2 von 3"));
    window->remove_shown_photo();
    ASSERT_EQ(p.added_photos.size(), 1u);
    EXPECT_EQ(p.added_photos[0].path, QFileInfo(paths[2]).absoluteFilePath().toStdString());
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Foto entfernen"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(p.added_photos.size(), 2u);
}

TEST_F(WindowMosaic, APhotoTheFeaturesDoNotPlaceIsPlacedByControlPoints)
{
    Project& p = *window->project;
    // Nothing of the facade in it: refused, and without pairs nothing changes.
    const QString blank = dir.filePath(QStringLiteral("leer.png"));
    ASSERT_TRUE(cv::imwrite(blank.toStdString(), cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90))));
    dialogs->box_answers = {QMessageBox::No};
    EXPECT_FALSE(window->add_photo_file(blank));
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.contains(QStringLiteral("Passpunkte"))) << dialogs->boxes[0].text.toStdString();
    EXPECT_TRUE(p.added_photos.empty());

    // "Passpunkte" on the first photograph chooses the photograph to place.
    dialogs->open_answers = {paths[1]};
    key(Qt::Key_P, Qt::ShiftModifier);
    ASSERT_EQ(window->tool_kind(), ToolKind::ControlPoints);
    ASSERT_TRUE(window->tools().control_points().pending_photo());
    EXPECT_EQ(window->source_viewport->cv_image().size(), photos[1].image.size());
    int placed = 0;
    // Where both photographs see the wall.
    for (const cv::Point2d m : {cv::Point2d(9.5, 1), cv::Point2d(12.5, 1.5), cv::Point2d(12.5, 7), cv::Point2d(9.8, 6.5),
                                cv::Point2d(11, 4)}) {
        const cv::Point2d photo = apply(photos[1].to_working, m), plane = full_pixel(m);
        // Either order: photograph first, or the rectified image first.
        if (placed++ % 2 == 0) {
            click_image(window->source_viewport, int(std::lround(photo.x)), int(std::lround(photo.y)));
            click_image(window->rectified_viewport, int(std::lround(plane.x)), int(std::lround(plane.y)));
        } else {
            click_image(window->rectified_viewport, int(std::lround(plane.x)), int(std::lround(plane.y)));
            click_image(window->source_viewport, int(std::lround(photo.x)), int(std::lround(photo.y)));
        }
    }
    ASSERT_TRUE(window->tools().control_points().fit());
    EXPECT_LT(window->tools().control_points().fit()->rms_px, 1.5);
    // Ctrl+Z takes back a point, not the history.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window->tool_kind(), ToolKind::ControlPoints);
    const cv::Point2d last = full_pixel(cv::Point2d(11, 4));
    click_image(window->rectified_viewport, int(std::lround(last.x)), int(std::lround(last.y)));

    key(Qt::Key_Return);
    ASSERT_EQ(p.added_photos.size(), 1u) << status().toStdString();
    EXPECT_TRUE(status().startsWith(QStringLiteral("Foto 2 hinzugefügt: 5 Passpunkte"))) << status().toStdString();
    EXPECT_EQ(p.added_photos[0].photo_points.size(), 5u);
    const cv::Point2d m(16.0, 3.0);  // beyond the pairs, beyond the first photograph
    EXPECT_LT(cv::norm(apply(p.added_photos[0].homography * photos[1].to_working, m) + cv::Point2d(p.mosaic_offset) -
                       full_pixel(m)),
              2.0);
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Foto hinzufügen"));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(p.added_photos.empty());
}

TEST_F(WindowMosaic, ASavedMosaicReopensWithItsPhotographs)
{
    ASSERT_TRUE(window->add_photo_file(paths[1]));
    ASSERT_TRUE(window->save_project());
    const cv::Mat saved = window->project->rectified_full.clone();
    const QString json = QString::fromStdString(window->project->rectified_image_path).replace(
        QStringLiteral(".png"), QStringLiteral(".json"));

    window->load_file(json);
    const Project& p = *window->project;
    ASSERT_EQ(p.added_photos.size(), 1u);
    EXPECT_FALSE(p.added_photos[0].image.empty());
    EXPECT_EQ(cv::norm(p.rectified_full, saved, cv::NORM_INF), 0.0);
    EXPECT_EQ(window->photo_selector->text(), QStringLiteral("Foto 1 von 2"));
    EXPECT_TRUE(window->photo_selector->isVisibleTo(window.get()));
    // The stored mosaic is recognised as made by this program's estimate:
    // adjusting the corners raises no warning about a foreign image.
    dialogs->boxes.clear();
    key(Qt::Key_E);
    EXPECT_EQ(window->tool_kind(), ToolKind::AdjustCorners);
    EXPECT_TRUE(dialogs->boxes.empty()) << dialogs->boxes[0].text.toStdString();
}

}  // namespace
