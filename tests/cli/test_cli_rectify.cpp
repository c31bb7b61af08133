// trevanox-cli rectify writes byte for byte the files that the window's Save
// writes for the same clicks: corners, lens profile, known size, isotropic
// and anisotropic calibration, scale, DXF and cutting template, default and
// typed output names. The project file's layer ids are new random ones in
// every new project, the window's too: they are compared by their order.

#include <QCheckBox>
#include <QLineEdit>
#include <exiv2/exiv2.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>

#include "cli/cli_process.h"
#include "core/mosaic/mosaic_scenario.h"
#include "dialogs/export_dialog.h"
#include "dialogs/known_size_dialog.h"
#include "support/window_fixture.h"

namespace trevanox::testing {
namespace {

// Feeds the same inputs to the window and to the program and compares the files that come out. A
// Case holds the inputs: click_through turns them into clicks and dialog answers, cli_arguments
// into options, so an input added to one has to be added to the other. The window goes first; its
// files are read into memory and deleted, and the program then works on the same photo in the same
// folder. The mosaic test follows this pattern by hand, because its corners and its calibration
// line are computed from a rendered scene.
struct Line {
    int x1, y1, x2, y2;
    double metres;
    QString cli_text() const
    {
        // QString::number writes a decimal point in any locale, which matters because commas
        // separate the values: 3.1 m becomes "5,5,5,125,3.10". Lengths with more than two decimals
        // would be rounded here but not in the window, so the cases must not use them.
        return QStringLiteral("%1,%2,%3,%4,%5").arg(x1).arg(y1).arg(x2).arg(y2).arg(QString::number(metres, 'f', 2));
    }
};

// The table fills this with designated initialisers, which C++20 accepts only in the order of
// declaration. What a case leaves out keeps its default and is skipped on both sides.
struct Case {
    const char* name;
    // Also decides which photo the case gets: a JPEG with camera tags instead of the plain PNG.
    bool lens_profile = false;
    std::array<std::pair<int, int>, 4> corners{};
    std::optional<std::pair<QString, QString>> known_size{};  // as typed in the dialog
    std::optional<Line> calibrate{};
    // The horizontal line first, the vertical one second.
    std::optional<std::pair<Line, Line>> calibrate_hv{};
    // 0 means that no scale is passed on the command line.
    int scale = 0;
    bool dxf = false;
    bool cut = false;
    QString output{};  // typed in the save dialog; empty: Ctrl+S to the proposed name
};

// A JPEG whose tags name a camera and lens the lens database knows.
void write_tagged_photo(const QString& path, int w, int h)
{
    // The picture has to be on disk first, since Exiv2 opens an existing file and adds the tags to
    // it.
    cv::imwrite(path.toStdString(), make_photo(w, h));
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS 5D Mark II";
    exif["Exif.Photo.LensModel"] = "Canon EF 24-105mm f/4L IS USM";
    exif["Exif.Photo.FocalLength"] = "24/1";
    image->setExifData(exif);
    // setExifData changes the image object in memory; this call puts the tags into the file.
    image->writeMetadata();
}

// The files the command line wrote are those the window saved; project
// files up to their layers' random ids.
void expect_same_files(const std::map<QString, std::string>& written, const std::map<QString, std::string>& saved)
{
    // Walks through the saved files alone, so a surplus file in `written` goes unnoticed here; the
    // callers compare the sizes beforehand.
    for (const auto& [name, bytes] : saved) {
        ASSERT_TRUE(written.count(name)) << name.toStdString() << " missing";
        if (name.endsWith(QLatin1String(".json")))
            EXPECT_EQ(with_numbered_ids(written.at(name)), with_numbered_ids(bytes)) << name.toStdString();
        else
            EXPECT_TRUE(written.at(name) == bytes) << name.toStdString() << " differs";
    }
}

class CliRectify : public WindowTest {
protected:
    // The clicks of `c` in the window, ending with its Save.
    void click_through(const Case& c, const QString& photo)
    {
        window->load_file(photo);
        if (c.lens_profile) {
            // Triggering a disabled action does nothing, so a photo for which no profile was found
            // is caught here and not as a puzzling difference between files.
            ASSERT_TRUE(window->act_lens_profile->isEnabled());
            window->act_lens_profile->trigger();
        }
        for (const auto& [x, y] : c.corners)
            click_image(window->source_viewport, x, y);
        // The steps below work on the rectified image, which exists once the fourth corner is set.
        ASSERT_TRUE(window->project->has_active_image());
        if (c.known_size) {
            // The answer is queued before the action that opens the dialog, and it carries its own
            // copy of the two texts.
            dialogs->dialog_answers.push_back([size = *c.known_size](QDialog& dialog) {
                auto& known = dynamic_cast<KnownSizeDialog&>(dialog);
                known.width_field()->setText(size.first);
                known.height_field()->setText(size.second);
                return int(QDialog::Accepted);
            });
            window->act_known_size->trigger();
        }
        if (const auto& l = c.calibrate)
            calibrate(l->metres, l->x1, l->y1, l->x2, l->y2);
        if (const auto& hv = c.calibrate_hv) {
            // The answer waits in the queue while both lines are clicked. The lengths are passed
            // in the order of the clicks, horizontal before vertical.
            dialogs->dialog_answers.push_back([hv = *hv](QDialog& dialog) {
                fill_reference_dialog(dialog, hv.first.metres, hv.second.metres, QStringLiteral("anisotropic"));
                return int(QDialog::Accepted);
            });
            window->act_calibrate->trigger();
            for (const Line& l : {hv->first, hv->second}) {
                click_image(window->rectified_viewport, l.x1, l.y1);
                click_image(window->rectified_viewport, l.x2, l.y2);
            }
        }
        // Options that only the export dialog offers force the way through Save As. Of the cases
        // below, "corners" and "lens_profile" take the plain save.
        const bool plain_save = c.output.isEmpty() && c.scale == 0 && !c.dxf && !c.cut;
        if (plain_save) {
            ASSERT_TRUE(window->save_project());
            return;
        }
        // A typed name is placed in the photo's folder, as cli_arguments does for -o; an empty one
        // keeps the dialog's proposal.
        const QString typed = c.output.isEmpty() ? QString() : QFileInfo(photo).dir().filePath(c.output);
        dialogs->dialog_answers.push_back([&c, typed](QDialog& dialog) {
            auto& exporter = dynamic_cast<ExportDialog&>(dialog);
            fill_export_dialog(dialog, typed.isEmpty() ? exporter.path_edit()->text() : typed, c.scale, c.dxf);
            exporter.drawing_svg_box()->setChecked(c.cut);
            return int(QDialog::Accepted);
        });
        ASSERT_TRUE(window->save_project_as());
    }

    static QStringList cli_arguments(const Case& c, const QString& photo)
    {
        QStringList corners;
        for (const auto& [x, y] : c.corners)
            corners << QString::number(x) << QString::number(y);
        QStringList args = {QStringLiteral("rectify"), photo, QStringLiteral("--corners"), corners.join(',')};
        if (c.lens_profile)
            args << QStringLiteral("--lens-profile");
        if (c.known_size) {
            // Copies, because replace() changes a string in place. The decimal comma has to go,
            // since a comma separates the two sizes: "4,5" and "3" become "4.5,3".
            QString w = c.known_size->first, h = c.known_size->second;
            args << QStringLiteral("--known-size") << w.replace(',', '.') + ',' + h.replace(',', '.');
        }
        if (c.calibrate)
            args << QStringLiteral("--calibrate") << c.calibrate->cli_text();
        if (c.calibrate_hv)
            args << QStringLiteral("--calibrate-h") << c.calibrate_hv->first.cli_text()
                 << QStringLiteral("--calibrate-v") << c.calibrate_hv->second.cli_text();
        if (c.scale > 0)
            args << QStringLiteral("--scale") << QString::number(c.scale);
        if (c.dxf)
            args << QStringLiteral("--dxf");
        if (c.cut)
            args << QStringLiteral("--cut");
        if (!c.output.isEmpty())
            args << QStringLiteral("-o") << QFileInfo(photo).dir().filePath(c.output);
        return args;
    }
};

TEST_F(CliRectify, WritesTheFilesOfTheWindowsSaveByteForByte)
{
    const std::array<std::pair<int, int>, 4> perspective = {{{62, 48}, {338, 71}, {326, 251}, {70, 236}}};
    // Between them the cases vary more than the options. "calibrated" starts at the upper right
    // corner and runs anticlockwise, while the others start at the upper left and run clockwise.
    // Its output name has no extension, and "haus.ost.tif" has a dot inside the name.
    const Case cases[] = {
        {.name = "corners", .corners = perspective},
        {.name = "calibrated",
         .corners = {{{330, 70}, {60, 50}, {70, 240}, {320, 250}}},
         .calibrate = Line{10, 20, 210, 24, 4.5},
         .scale = 87,
         .dxf = true,
         .output = QStringLiteral("Fassade")},
        {.name = "anisotropic",
         .corners = perspective,
         .calibrate_hv = std::pair{Line{5, 5, 205, 5, 6.25}, Line{5, 5, 5, 125, 3.1}},
         .cut = true},
        {.name = "known_size",
         .corners = perspective,
         .known_size = std::pair{QStringLiteral("4,5"), QStringLiteral("3")},
         .scale = 160,
         .dxf = true,
         .output = QStringLiteral("haus.ost.tif")},
        {.name = "lens_profile", .lens_profile = true, .corners = perspective, .calibrate = Line{0, 0, 150, 0, 2.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the files of one case out of the comparison of the next.
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString photo_name = c.lens_profile ? QStringLiteral("tagged.jpg") : QStringLiteral("house.png");
        const QString photo = QDir(folder).filePath(photo_name);
        if (c.lens_profile)
            write_tagged_photo(photo, 400, 300);
        else
            write_photo(photo, 400, 300);

        click_through(c, photo);
        const auto saved = files_in(folder, {photo_name});
        ASSERT_GE(saved.size(), 2u);
        // The arguments contain no --force, so the window's files would stand in the program's
        // way; deleting them also ensures that the comparison sees the program's own output.
        remove_files(folder, saved);

        const CliRun run = run_cli(cli_arguments(c, photo));
        ASSERT_EQ(run.status, 0) << run;
        // A successful run has to be silent on standard error, warnings included.
        EXPECT_TRUE(run.err.isEmpty()) << run;
        const auto written = files_in(folder, {photo_name});
        // Together with the lookup of each saved name that follows, equal sizes mean that both
        // sides wrote the same set of files.
        ASSERT_EQ(written.size(), saved.size()) << run;
        expect_same_files(written, saved);
    }
}


// --add builds the mosaic that "Foto hinzufügen…" builds in the window, and
// the calibration lies in its pixels: the same files, byte for byte.
TEST_F(CliRectify, AddedPhotosGiveTheWindowsMosaic)
{
    using namespace facade_scene;
    const Facade wall = make_facade(60.0, 7);
    const QString folder = dir.filePath(QStringLiteral("mosaik"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList photos;
    std::vector<Photo> rendered;
    for (const Camera& camera : three_cameras(0.0)) {
        rendered.push_back(render(wall, camera));
        // The number comes from the list before the new name is appended, so the files are
        // foto1.png to foto3.png.
        photos << QDir(folder).filePath(QStringLiteral("foto%1.png").arg(photos.size() + 1));
        ASSERT_TRUE(cv::imwrite(photos.back().toStdString(), rendered.back().image));
    }
    QStringList corners;
    window->load_file(photos[0]);
    for (const cv::Point2d& m : reference_rectangle()) {
        const cv::Point2d p = apply(rendered[0].to_working, m);
        // Rounded once and used twice: the click and --corners get the same whole pixels, without
        // which the files could not match byte for byte.
        const int x = int(std::lround(p.x)), y = int(std::lround(p.y));
        click_image(window->source_viewport, x, y);
        corners << QString::number(x) << QString::number(y);
    }
    // The order of adding has to be that of the --add options below.
    ASSERT_TRUE(window->add_photo_file(photos[1]));
    ASSERT_TRUE(window->add_photo_file(photos[2]));
    // 20 m along the foot of the wall, through all three photographs.
    const Project& p = *window->project;
    const auto pixel = [&](cv::Point2d m) {
        // Read from right to left, a point on the wall goes to its pixel in the first photo and
        // from there into the rectified image; the offset then moves it to its place in the
        // mosaic. This is computed after both photos were added, when the offset has its final
        // value.
        const cv::Point2d q = apply(*p.transform_matrix * rendered[0].to_working, m) + cv::Point2d(p.mosaic_offset);
        return cv::Point(int(std::lround(q.x)), int(std::lround(q.y)));
    };
    // From 4.0 to 24.0 along the wall at the same height makes the 20 m passed to calibrate and,
    // as 20.00, to --calibrate.
    const cv::Point a = pixel({4.0, 7.0}), b = pixel({24.0, 7.0});
    calibrate(20.0, a.x, a.y, b.x, b.y);
    ASSERT_TRUE(window->save_project());
    const auto saved = files_in(folder, {QStringLiteral("foto1.png"), QStringLiteral("foto2.png"),
                                             QStringLiteral("foto3.png")});
    ASSERT_EQ(saved.size(), 3u);  // image, project, template
    remove_files(folder, saved);

    const CliRun run = run_cli({QStringLiteral("rectify"), photos[0], QStringLiteral("--corners"), corners.join(','),
                                QStringLiteral("--add"), photos[1], QStringLiteral("--add"), photos[2],
                                QStringLiteral("--calibrate"),
                                QStringLiteral("%1,%2,%3,%4,20.00").arg(a.x).arg(a.y).arg(b.x).arg(b.y)});
    ASSERT_EQ(run.status, 0) << run;
    // The first photo counts as number one, so the second --add reports number three.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Foto 3 hinzugefügt: "))) << run;
    const auto written = files_in(folder, {QStringLiteral("foto1.png"), QStringLiteral("foto2.png"),
                                               QStringLiteral("foto3.png")});
    ASSERT_EQ(written.size(), saved.size()) << run;
    expect_same_files(written, saved);

    // A photograph of nothing alike: status 1, the reason, nothing written.
    remove_files(folder, written);
    const QString blank = QDir(folder).filePath(QStringLiteral("leer.png"));
    // An even grey offers no points that could be matched with the first photo.
    ASSERT_TRUE(cv::imwrite(blank.toStdString(), cv::Mat(300, 400, CV_8UC3, cv::Scalar(90, 90, 90))));
    const CliRun refused = run_cli({QStringLiteral("rectify"), photos[0], QStringLiteral("--corners"),
                                    corners.join(','), QStringLiteral("--add"), blank});
    EXPECT_EQ(refused.status, 1) << refused;
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Passpunkte"))) << refused;
    // The blank photo is in the list of files to leave out as well, so 0 means that not even the
    // rectified first photo was written.
    EXPECT_EQ(files_in(folder, {QStringLiteral("foto1.png"), QStringLiteral("foto2.png"),
                                    QStringLiteral("foto3.png"), QStringLiteral("leer.png")})
                  .size(),
              0u);
}

}  // namespace
}  // namespace trevanox::testing
