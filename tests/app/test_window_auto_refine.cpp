// "Automatisch verfeinern" through the window: one undoable step that takes
// the corners and the lens from the photograph's edges, the edges shown until
// the next action, the refusal on a photo without straight edges, and the
// refinement after the fourth corner when it is switched on.

#include <QAction>
#include <QSignalBlocker>
#include <QUndoStack>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "support/synthetic_facade.h"
#include "support/window_fixture.h"

using namespace trevanox;
using namespace trevanox::testing;
using namespace trevanox::synthetic;

namespace {

// Gives the tests a photo whose lens and aspect are known exactly, so that a refinement can be
// measured against the truth instead of against stored results.
class WindowAutoRefine : public WindowTest {
protected:
    // A synthetic facade photographed with a bending lens, opened, its
    // corners clicked a pixel or so off.
    FacadePhoto open_facade()
    {
        FacadeView view;
        view.yaw_deg = 25, view.pitch_deg = -8, view.k1 = -0.15, view.seed = 1;
        FacadePhoto truth = render_facade(view);
        const QString path = dir.filePath(QStringLiteral("fassade.png"));
        // PNG is lossless, so the edges reach the window exactly as rendered.
        cv::imwrite(path.toStdString(), truth.photo);
        window->load_file(path);
        // The fixed seed gives the same click errors on each run, which keeps the tolerances below
        // meaningful.
        std::mt19937 rng(1);
        // Viewport clicks take whole pixels, so rounding adds up to half a pixel to the offset.
        // The fourth click completes the corners and sets off the rectification.
        for (const Point& p : click_corners(truth, 1.0, rng))
            click_image(window->source_viewport, int(std::lround(double(p.x))), int(std::lround(double(p.y))));
        return truth;
    }
};

TEST_F(WindowAutoRefine, RefinesAsOneStepShowsItsEdgesAndUndoes)
{
    const FacadePhoto truth = open_facade();
    Project& p = *window->project;
    ASSERT_TRUE(p.has_active_image());
    ASSERT_TRUE(window->act_auto_refine->isEnabled());
    // A copy, not a reference: the refinement moves p.corners, and the undo is compared with these
    // points.
    const PointList clicked = p.corners;
    const int steps = window->document->stack()->count();

    key(Qt::Key_U);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Verfeinert: "))) << status().toStdString();
    ASSERT_TRUE(p.auto_refinement);
    ASSERT_TRUE(p.lens_correction);
    // Five percent of 0.15 is 0.0075, so k1 may lie between -0.1575 and -0.1425.
    EXPECT_NEAR(p.lens_correction->k1, -0.15, 0.05 * 0.15);
    ASSERT_TRUE(p.aspect_estimate);
    EXPECT_NEAR(p.aspect_estimate->ratio, truth.aspect, 0.003 * truth.aspect);
    // Corners, lens and aspect change together but add one step, so a single undo takes all of
    // them back.
    EXPECT_EQ(window->document->stack()->count(), steps + 1);
    EXPECT_EQ(window->act_undo->text(), QStringLiteral("&Rückgängig: Automatisch verfeinern"));
    // The edges used are drawn over the photo until the next click.
    const std::size_t with_edges = window->source_viewport->lines().size();
    // The outline accounts for 4 lines, so more than 8 can only be reached with refinement edges
    // among them.
    EXPECT_GT(with_edges, 8u);
    click_image(window->rectified_viewport, 10, 10);
    EXPECT_EQ(window->source_viewport->lines().size(), 4u);  // the corners' outline

    // The click in the rectified view added no step, so this undo meets the refinement itself.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(p.auto_refinement);
    EXPECT_FALSE(p.lens_correction);
    EXPECT_TRUE(same_points(p.corners, clicked));
}

TEST_F(WindowAutoRefine, APhotoWithoutStraightEdgesIsRefusedAndNothingChanges)
{
    // Round blobs: edges, but none of them straight.
    cv::Mat photo(480, 640, CV_8UC3, cv::Scalar(120, 130, 140));
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(0, 639), y(0, 479), radius(10, 60), shade(40, 220);
    // Anti-aliasing smooths the rims; hard pixel steps could otherwise form short straight runs.
    for (int i = 0; i < 60; ++i)
        cv::circle(photo, {x(rng), y(rng)}, radius(rng), cv::Scalar::all(shade(rng)), cv::FILLED, cv::LINE_AA);
    const QString path = dir.filePath(QStringLiteral("kreise.png"));
    cv::imwrite(path.toStdString(), photo);
    window->load_file(path);
    // Four valid corners are set so that the refusal comes from the missing edges and not from a
    // missing rectification.
    for (auto [cx, cy] : {std::pair{100, 100}, {500, 110}, {510, 380}, {90, 370}})
        click_image(window->source_viewport, cx, cy);
    ASSERT_TRUE(window->project->has_active_image());
    const PointList corners = window->project->corners;
    const int steps = window->document->stack()->count();
    key(Qt::Key_U);
    EXPECT_EQ(status(), QString::fromUtf8(kTooFewEdgesMessage));
    // A refused refinement must not leave an empty step behind, or the next undo would seem to do
    // nothing.
    EXPECT_EQ(window->document->stack()->count(), steps);
    EXPECT_TRUE(same_points(window->project->corners, corners));
    EXPECT_FALSE(window->project->auto_refinement);
}

TEST_F(WindowAutoRefine, TheLensOfSeveralPhotosOfTheCameraStaysThroughTheRefinement)
{
    const FacadePhoto truth = open_facade();
    Project& p = *window->project;
    const int steps = window->document->stack()->count();
    QStringList others;
    for (const double yaw : {-30.0, 15.0}) {
        FacadeView view;
        view.yaw_deg = yaw, view.k1 = -0.15, view.seed = 2;
        // The number is taken before the name is appended, giving weitere1.png and weitere2.png.
        others << dir.filePath(QStringLiteral("weitere%1.png").arg(others.size() + 1));
        cv::imwrite(others.back().toStdString(), render_facade(view).photo);
    }
    cv::Mat smaller;
    // The same picture at half the width and height: its edges would be usable, so its size alone
    // is the ground for leaving it out.
    cv::resize(truth.photo, smaller, {}, 0.5, 0.5, cv::INTER_AREA);
    const QString small = dir.filePath(QStringLiteral("klein.png"));
    cv::imwrite(small.toStdString(), smaller);

    // Only a photograph of another size: refused, nothing changes.
    dialogs->open_many_answers.push_back({small});
    ASSERT_TRUE(window->act_lens_from_photos->isEnabled());
    window->act_lens_from_photos->trigger();
    ASSERT_EQ(dialogs->boxes.size(), 1u);
    EXPECT_TRUE(dialogs->boxes[0].text.startsWith(QStringLiteral("Kein weiteres Foto derselben Kamera")))
        << dialogs->boxes[0].text.toStdString();
    EXPECT_FALSE(p.lens_correction);
    EXPECT_EQ(window->document->stack()->count(), steps);

    dialogs->open_many_answers.push_back(others + QStringList{small});
    window->act_lens_from_photos->trigger();
    EXPECT_EQ(dialogs->open_folders.back(), dir.path());  // beside the photograph
    // The prefix stops after "0.1" because the tolerance checked below, 0.1425 to 0.1575, starts
    // with these digits throughout. The minus here is the typographic sign, not a hyphen.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Objektiv aus 3 Fotos: k1 = −0.1"))) << status().toStdString();
    EXPECT_TRUE(status().contains(QStringLiteral("nicht verwendet: klein.png"))) << status().toStdString();
    ASSERT_TRUE(p.lens_correction);
    // The open photo counts too: 1 + 2 others = 3, with klein.png left out.
    EXPECT_EQ(p.lens_correction->photos, 3);
    EXPECT_NEAR(p.lens_correction->k1, -0.15, 0.05 * 0.15);
    EXPECT_EQ(window->document->stack()->count(), steps + 1);

    key(Qt::Key_U);
    EXPECT_TRUE(status().contains(QStringLiteral("aus 3 Fotos"))) << status().toStdString();
    // The refinement works with the lens from three photos and must not replace it with one
    // estimated from this photo alone.
    EXPECT_EQ(p.lens_correction->photos, 3);
    ASSERT_TRUE(p.aspect_estimate);
    EXPECT_NEAR(p.aspect_estimate->ratio, truth.aspect, 0.003 * truth.aspect);
    // Two steps to take back: first the refinement, then the lens, which was a step of its own.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(p.lens_correction);
}

TEST_F(WindowAutoRefine, APhotoAddedToTheMosaicLendsItsEdgesToTheLens)
{
    open_facade();
    FacadeView view;
    // Same seed and k1 as the open photo with only the angles changed, so both photos bear out one
    // lens.
    view.yaw_deg = 18, view.pitch_deg = -5, view.k1 = -0.15, view.seed = 1;
    const QString second = dir.filePath(QStringLiteral("zweites.png"));
    cv::imwrite(second.toStdString(), render_facade(view).photo);
    ASSERT_TRUE(window->add_photo_file(second)) << status().toStdString();
    key(Qt::Key_U);
    EXPECT_TRUE(status().contains(QStringLiteral("aus 2 Fotos"))) << status().toStdString();
    ASSERT_TRUE(window->project->lens_correction);
    // No lens was estimated beforehand; the count of 2 comes from the open photo and the one just
    // added.
    EXPECT_EQ(window->project->lens_correction->photos, 2);
    EXPECT_NEAR(window->project->lens_correction->k1, -0.15, 0.05 * 0.15);
}

TEST_F(WindowAutoRefine, AfterTheFourthCornerWhenSwitchedOn)
{
    // Switched on without remembering it: the tests running beside this one
    // share the settings.
    const QSignalBlocker quiet(window->act_auto_refine_after_corners);
    // Must come before open_facade, since the fourth click in there is what starts the refinement.
    // The blocker holds back only the signal; the checked state itself still changes.
    window->act_auto_refine_after_corners->setChecked(true);
    open_facade();
    // No key was pressed here, so the refinement can only stem from the last corner.
    EXPECT_TRUE(window->project->auto_refinement.has_value()) << status().toStdString();
}

}  // namespace
