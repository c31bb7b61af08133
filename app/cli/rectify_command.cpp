// trevanox-cli rectify: the clicks of the window given as numbers. The steps
// are those of the window, in its order: open the photograph, apply its lens
// profile, click the four corners, give the known size or calibrate, choose
// scale and formats, save.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <set>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "core/io/paths.h"
#include "core/geometry/auto_refine.h"
#include "core/io/image_io.h"
#include "core/lens/lens_fit_edges.h"
#include "core/lens/lens_profiles.h"
#include "core/mosaic/mosaic_project.h"
#include "core/project/rectify_flow.h"
#include "core/text.h"
#include "shape_text.h"
#include "ui_text.h"

namespace trevanox::cli {

namespace {

// The image path for `photo`: -o itself, the photograph's default name in the
// folder -o names, or the default beside the photograph.
QString output_for(const QString& photo, const QString& output, bool into_folder)
{
    const QString beside = QString::fromStdString(default_output_path(photo.toStdString()));
    if (output.isEmpty())
        return beside;
    if (into_folder)
        return QDir(output).filePath(QFileInfo(beside).fileName());
    const QString path = QString::fromStdString(with_image_extension(output.trimmed().toStdString()));
    if (path.isEmpty())
        throw UsageError(QCoreApplication::translate("Cli", "Kein Ausgabepfad angegeben."));
    return path;
}

QString facade_suffix(const Project& project)
{
    if (const auto size = project.facade_size_m())
        return QCoreApplication::translate("Cli", " – Fassade: %1 × %2 m").arg(num_text(size->first, 2), num_text(size->second, 2));
    return {};
}

void fail_if(const std::string& error)
{
    if (!error.empty())
        throw InputError(QString::fromStdString(error));
}

// "Foto hinzufügen…": another photograph of the plane, placed by its
// matching features (point pairs are set in the window); the line to report.
QString add_to_plane(Project& project, const QString& path, bool lens_profile, const QString& step_prefix)
{
    const QString name = QFileInfo(path).fileName();
    Progress::instance().show(step_prefix + QCoreApplication::translate("Cli", "Füge %1 hinzu …").arg(name));
    std::string reason;
    auto photo = read_photo_to_add(path.toStdString(), lens_profile, &reason);
    if (!photo) {
        throw InputError(reason.empty()
                             ? QCoreApplication::translate("Cli", "%1: Bild konnte nicht geladen werden.").arg(path)
                             : QCoreApplication::translate("Cli", "%1: Bild konnte nicht geladen werden: %2")
                                   .arg(path, QString::fromStdString(reason)));
    }
    const auto snapshot = mosaic_snapshot(project);
    if (!snapshot)
        throw InputError(QString::fromStdString(RECTIFY_FAILED_TEXT));
    MosaicOptions options;
    options.max_pixels = decoded_pixel_limit();
    MosaicChangeResult result = add_photo(*snapshot, std::move(*photo), options);
    if (!result.change)
        throw InputError(QCoreApplication::translate("Cli", "%1 hinzufügen: %2").arg(name, QString::fromStdString(result.refusal)));
    take_mosaic_change(project, std::move(*result.change));
    return QString::fromStdString(added_photo_status(project.added_photos.back(), project.added_photos.size() + 1));
}

// A photograph of the series as the lens fit of the others sees it.
struct SeriesPhoto {
    CameraKey camera;
    PhotoEdges edges;
};

// The edges of every photograph of a refined series, so that each refinement
// fits the lens from the edges of all photographs its camera took (absent
// where a photograph cannot be read: its own run says why).
std::vector<std::optional<SeriesPhoto>> series_edges(const QStringList& photos)
{
    std::vector<std::optional<SeriesPhoto>> out;
    for (int i = 0; i < photos.size(); ++i) {
        Progress::instance().show(QStringLiteral("[%1/%2] ").arg(i + 1).arg(photos.size()) +
                                  QCoreApplication::translate("Cli", "Suche Kanten in %1 …")
                                      .arg(QFileInfo(photos[i]).fileName()));
        const std::string path = photos[i].toStdString();
        const ImageRead read = read_image_file(path, decoded_pixel_limit());
        if (!read.ok()) {
            out.emplace_back();
            continue;
        }
        out.push_back(SeriesPhoto{camera_key(path, read.image.size()), find_photo_edges(read.image)});
    }
    return out;
}

// What a photograph's refinement takes from the series: its own edges, and
// the lens of its camera from the edges of all the series' photographs that
// camera took (fitted once a camera) or, where those support none, the
// edges themselves, so that its refinement says why.
struct FromSeries {
    std::optional<PhotoEdges> edges;
    std::optional<LensCorrection> lens;
    std::vector<PhotoEdges> same_camera;
};

std::vector<FromSeries> from_series(const std::vector<std::optional<SeriesPhoto>>& series)
{
    std::vector<FromSeries> out(series.size());
    std::vector<bool> done(series.size(), false);
    for (std::size_t first = 0; first < series.size(); ++first) {
        if (!series[first] || done[first])
            continue;
        std::vector<std::size_t> group;
        for (std::size_t i = first; i < series.size(); ++i)
            if (series[i] && series[i]->camera == series[first]->camera) {
                group.push_back(i);
                done[i] = true;
            }
        for (std::size_t i : group)
            out[i].edges = series[i]->edges;
        if (group.size() < 2)
            continue;
        std::vector<const std::vector<std::vector<cv::Point2d>>*> edges;
        for (std::size_t i : group)
            edges.push_back(&series[i]->edges.edges);
        const cv::Size size = series[first]->camera.size;
        const EdgeLensFit fit = fit_lens_from_photos(size, edges, {});
        const std::optional<LensCorrection> lens =
            fit.fit ? lens_of_fit(size, *fit.fit, static_cast<int>(group.size()), {}) : std::nullopt;
        for (std::size_t i : group) {
            if (lens) {
                out[i].lens = lens;
                continue;
            }
            for (std::size_t j : group)
                if (j != i)
                    out[i].same_camera.push_back(series[j]->edges);
        }
    }
    return out;
}

// One photograph from opening to the saved set; the lines to report.
// `series`: what the refinement takes from the series it belongs to.
QStringList rectify_one(const RectifyRequest& request, const QString& photo, const QString& output,
                        const QString& step_prefix, FromSeries series)
{
    Progress& progress = Progress::instance();
    const QString name = QFileInfo(photo).fileName();
    // The window asks before it replaces a file: here --force answers.
    if (!request.force) {
        for (const std::string& file : files_of_save(output.toStdString(), request.calibrated(), request.dxf,
                                                        request.cut))
            if (QFileInfo::exists(QString::fromStdString(file)))
                throw InputError(QCoreApplication::translate("Cli", "Die Datei gibt es schon: %1 (--force überschreibt sie).")
                                     .arg(QString::fromStdString(file)));
    }

    progress.show(step_prefix + QCoreApplication::translate("Cli", "Lade Bild %1 …").arg(name));
    std::string reason;
    std::optional<Project> loaded = Project::from_image(photo.toStdString(), &reason);
    if (!loaded) {
        throw InputError(reason.empty() ? QCoreApplication::translate("Cli", "Bild konnte nicht geladen werden.")
                                        : QCoreApplication::translate("Cli", "Bild konnte nicht geladen werden: %1")
                                              .arg(QString::fromStdString(reason)));
    }
    Project& project = *loaded;
    QStringList report;

    if (request.lens_profile) {
        const auto profile = lens_profile_for_photo(project.source_image_path, project.source_image.size());
        if (!profile)
            throw InputError(QCoreApplication::translate("Cli", "Kein Objektivprofil für dieses Foto: die EXIF-Angaben nennen "
                                            "keine Kamera mit Objektiv und Brennweite, die die "
                                            "Objektivdatenbank kennt."));
        fail_if(apply_lens_profile(project, *profile));
        report << QCoreApplication::translate("Cli", "Objektivprofil angewendet: %1").arg(QString::fromStdString(lens_profile_text(*profile)));
    }

    const cv::Mat& source = project.source_image;
    PointList corners = request.corners;
    std::optional<AutoRefinement> refinement;
    if (request.auto_refine) {
        // As "Automatisch verfeinern" after the fourth click: the corners and
        // the lens from the photograph's edges.
        progress.show(step_prefix + QCoreApplication::translate("Cli", "Verfeinere aus den Kanten des Fotos …"));
        if (series.lens && series.lens->original_size == source.size()) {
            // The camera's lens, as the refinement would fit it from the
            // series' edges: the clicks were given on the photograph itself.
            corners = convert_points(corners, nullptr, &*series.lens);
            project.lens_correction = std::move(series.lens);
        }
        take_corners(project, corners);
        AutoRefineOptions options;
        options.aspect = project.aspect_options();
        options.same_camera = std::move(series.same_camera);
        options.edges = std::move(series.edges);
        const LensCorrection* current = project.lens_correction ? &*project.lens_correction : nullptr;
        const AutoRefineResult refined = auto_refine(project.source_image, corners, {}, current, options);
        if (refined.status != AutoRefineStatus::Refined)
            throw InputError(QString::fromStdString(refined.message));
        if (refined.lens_changed)
            project.lens_correction = refined.lens;
        corners = refined.corners;
        refinement = AutoRefinement{refined.edges_used, refined.corner_sigma_px};
        QString said = QString::fromStdString(refined.message);
        if (!refined.warning.empty())
            said += QStringLiteral(" – ") + QString::fromStdString(refined.warning);
        report << said;
    }
    progress.show(step_prefix + QCoreApplication::translate("Cli", "Entzerre %1×%2 px …").arg(source.cols).arg(source.rows));
    take_corners(project, corners);
    project.auto_refinement = refinement;
    if (request.known_size_m) {
        // The window rectifies the clicked corners first and again with the
        // size; without work on it the second image alone is what remains.
        const auto [width, height] = *request.known_size_m;
        fail_if(rectify_with_known_size(project, width, height));
    } else {
        std::string refusal;
        auto rectified = rectify_project(project, &refusal);
        if (!rectified)
            throw InputError(refusal.empty() ? CoreText::tr(RECTIFY_FAILED_TEXT) : QString::fromStdString(refusal));
        project.take_rectification(std::move(*rectified));
        project.is_modified = true;
    }
    report << QCoreApplication::translate("Cli", "Entzerrt: %1×%2 px. %3.")
                  .arg(project.rectified_full.cols)
                  .arg(project.rectified_full.rows)
                  .arg(aspect_status_text(*project.aspect_estimate));
    for (const QString& added : request.added)
        report << add_to_plane(project, added, request.lens_profile, step_prefix);

    if (request.known_size_m) {
        report << QCoreApplication::translate("Cli", "Maße bekannt: %1 × %2 m – kalibriert (anisotrop): H=%3 V=%4 px/m")
                      .arg(num_text((*request.known_size_m)[0], 2), num_text((*request.known_size_m)[1], 2),
                           num_text(project.pixels_per_meter, 1), num_text(project.pixels_per_meter_v, 1));
    } else if (const auto& line = request.calibrate) {
        fail_if(calibrate_isotropic(project, line->p1, line->p2, line->length_m));
        report << QCoreApplication::translate("Cli", "Kalibriert: %1 px/m").arg(num_text(project.pixels_per_meter, 1)) +
                      facade_suffix(project);
    } else if (request.calibrate_h) {
        const ReferenceLine& h = *request.calibrate_h;
        const ReferenceLine& v = *request.calibrate_v;
        fail_if(calibrate_anisotropic(project, h.p1, h.p2, h.length_m, v.p1, v.p2, v.length_m));
        report << QCoreApplication::translate("Cli", "Kalibriert (anisotrop): H=%1 V=%2 px/m")
                          .arg(num_text(project.pixels_per_meter, 1), num_text(project.pixels_per_meter_v, 1)) +
                      facade_suffix(project);
    }

    project.model_scale = request.model_scale;
    project.export_dxf = request.dxf;
    project.export_drawing_svg = request.cut;
    progress.show(step_prefix + QCoreApplication::translate("Cli", "Speichere %1 …").arg(QFileInfo(output).fileName()));
    const SaveResult saved = project.save(output.toStdString());
    if (!saved.ok())
        throw InputError(QCoreApplication::translate("Cli", "Projekt konnte nicht gespeichert werden: %1")
                             .arg(QString::fromStdString(saved.error)));
    report << QCoreApplication::translate("Cli", "Gespeichert: %1").arg(QString::fromStdString(project.rectified_image_path));
    return report;
}

}  // namespace

int run_rectify(const RectifyRequest& request)
{
    const int count = static_cast<int>(request.photos.size());
    const bool into_folder = !request.output.isEmpty() && (count > 1 || QFileInfo(request.output).isDir());
    if (count > 1 && !request.output.isEmpty() && !QFileInfo(request.output).isDir())
        throw InputError(
            QCoreApplication::translate("Cli", "Bei mehreren Fotos nennt -o einen vorhandenen Ordner: %1").arg(request.output));

    QStringList outputs;
    std::set<std::string> taken;
    for (const QString& photo : request.photos) {
        outputs << output_for(photo, request.output, into_folder);
        if (!taken.insert(absolute_path(outputs.back().toStdString())).second)
            throw UsageError(QCoreApplication::translate("Cli", "Zwei Fotos ergäben dieselbe Ausgabedatei: %1").arg(outputs.back()));
    }

    // A series refined from its edges: one lens for each camera, from the
    // edges of all its photographs (a lens profile stays as it is).
    std::vector<FromSeries> series =
        request.auto_refine && !request.lens_profile && count > 1 ? from_series(series_edges(request.photos))
                                                                  : std::vector<FromSeries>{};
    int status = EXIT_DONE;
    for (int i = 0; i < count; ++i) {
        const QString prefix = count > 1 ? QStringLiteral("[%1/%2] ").arg(i + 1).arg(count) : QString();
        const QString label = count > 1 ? request.photos[i] + QStringLiteral(": ") : QString();
        const std::size_t n = static_cast<std::size_t>(i);
        try {
            for (const QString& line : rectify_one(request, request.photos[i], outputs[i], prefix,
                                                   n < series.size() ? std::move(series[n]) : FromSeries{}))
                print_line(label + line);
        } catch (const InputError& error) {
            // The others are still worth doing: a series stops for no single photograph.
            print_error(request.photos[i] + QStringLiteral(": ") + error_text(error));
            status = EXIT_BAD_INPUT;
        }
    }
    Progress::instance().clear();
    return status;
}

}  // namespace trevanox::cli
