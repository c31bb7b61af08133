// trevanox-cli info: what the program sees in a photograph (size, focal
// length, lens profile) or in a project (corners, the shape and how sure it
// is, scale, facade size, measurements), as text or as JSON.

#include <QCoreApplication>
#include <QFileInfo>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/lens/lens_profiles.h"
#include "core/project/rectify_flow.h"
#include "shape_text.h"
#include "ui_text.h"

namespace trevanox::cli {

namespace {

// Width comes before height: OpenCV's cols is the horizontal extent, so a matrix of 3000 rows and
// 4000 columns reads "4000 × 3000 px". An empty matrix would read "0 × 0 px", which is why
// project_info tests for empty images first and writes "fehlt" instead.
QString size_text(const cv::Mat& image)
{
    return QStringLiteral("%1 × %2 px").arg(image.cols).arg(image.rows);
}

// The coordinates go through the JSON serializer rather than num_text, so no number of decimals is
// fixed here and a corner is not rounded to one.
QString point_text(const Point& p)
{
    const auto number = [](Num n) { return QString::fromStdString(to_json(n).dump()); };
    return QStringLiteral("(%1, %2)").arg(number(p.x), number(p.y));
}

// These keys are part of the JSON output that scripts read, so they stay untranslated and must not
// change with the interface language. The switch has no default, which lets a compiler warn about
// a new enumerator; Plain and any value outside the list fall through to the last return.
const char* source_key(AspectSource source)
{
    switch (source) {
    case AspectSource::Lifted:
        return "lifted";
    case AspectSource::Angles:
        return "angles";
    case AspectSource::AssumedFocal:
        return "assumed_focal";
    case AspectSource::GivenFocal:
        return "given_focal";
    case AspectSource::Known:
        return "known";
    case AspectSource::Plain:
        break;
    }
    return "plain";
}

// Only "angles" and "exact" have a text of their own. Every other value, the empty string
// included, reads as the guarded estimate. The JSON output treats this differently: there only the
// empty string becomes "guarded", and an unknown method is passed on unchanged.
QString method_text(const std::string& method)
{
    if (method == "angles")
        return QCoreApplication::translate("Cli", "Winkelverhältnis (Bild eines anderen Programms)");
    if (method == "exact")
        return QCoreApplication::translate("Cli", "exakte Schätzung ohne Absicherung (Bild einer früheren Version)");
    return QCoreApplication::translate("Cli", "abgesicherte Schätzung");
}

void print_json(const Json& value)
{
    print_line(QString::fromStdString(write_json(value)));
}

// Loads the photograph, looks up its EXIF data and lens profile, then reports either as JSON or as
// text. A photograph that cannot be loaded ends in an InputError, which main turns into
// EXIT_BAD_INPUT; missing EXIF data or a missing profile is a normal result.
int photo_info(const InfoRequest& request)
{
    Progress::instance().show(QCoreApplication::translate("Cli", "Lade Bild %1 …").arg(QFileInfo(request.path).fileName()));
    std::string reason;
    const std::optional<Project> loaded = Project::from_image(request.path.toStdString(), &reason);
    // The loader may fail without giving a reason; then the sentence ends without the colon and
    // the placeholder.
    if (!loaded)
        throw InputError((reason.empty() ? QCoreApplication::translate("Cli", "Bild konnte nicht geladen werden.")
                                         : QCoreApplication::translate("Cli", "Bild konnte nicht geladen werden: %1")
                                               .arg(QString::fromStdString(reason))));
    const Project& photo = *loaded;
    const cv::Size size = photo.source_image.size();
    const auto exif = read_lens_exif(photo.source_image_path);
    // The profile lookup needs the EXIF data, so without it there is no profile either, and the
    // optional is not dereferenced.
    const auto profile = exif ? find_lens_profile(*exif, size) : std::nullopt;
    // The progress text goes before the first line of the result is printed.
    Progress::instance().clear();

    if (request.json) {
        Json d = Json::object();
        d["photo"] = photo.source_image_path;
        d["size_px"] = Json::array({size.width, size.height});
        // A value that is not known gets no key at all, instead of null, an empty string or 0. A
        // reader of the JSON must therefore test for each key's presence; a focal length of 0
        // counts as not given.
        if (exif) {
            if (!exif->camera_maker.empty())
                d["camera_maker"] = exif->camera_maker;
            if (!exif->camera_model.empty())
                d["camera_model"] = exif->camera_model;
            if (!exif->lens_model.empty())
                d["lens_model"] = exif->lens_model;
            if (exif->focal_mm > 0)
                d["focal_mm"] = exif->focal_mm;
            if (exif->focal_35mm > 0)
                d["focal_35mm"] = exif->focal_35mm;
        }
        if (photo.focal_px)
            d["focal_px"] = *photo.focal_px;
        // The profile is only reported here, not applied to the photograph. Building a
        // LensCorrection from it gives the object the same to_dict form as "lens_correction" has
        // in a project's output.
        if (profile)
            d["lens_profile"] = LensCorrection::profile(size, profile->coefficients, profile->camera, profile->lens,
                                                        profile->focal_mm)
                                    .to_dict();
        print_json(d);
        return EXIT_DONE;
    }

    print_line(QCoreApplication::translate("Cli", "Foto: %1").arg(QString::fromStdString(photo.source_image_path)));
    print_line(QCoreApplication::translate("Cli", "Größe: %1").arg(size_text(photo.source_image)));
    if (exif && !(exif->camera_maker + exif->camera_model).empty()) {
        // Most models repeat their maker's name: "Canon EOS 5D Mark II".
        const QString maker = QString::fromStdString(exif->camera_maker);
        const QString model = QString::fromStdString(exif->camera_model);
        // An empty maker counts as a prefix, so the model then stands alone. With an empty model,
        // the maker and the joining space remain, and trimmed() removes that space. The comparison
        // is case-sensitive: a maker written differently in the model is put in front of it.
        print_line(QCoreApplication::translate("Cli", "Kamera: %1")
                       .arg(model.startsWith(maker) ? model : (maker + QLatin1Char(' ') + model).trimmed()));
    }
    if (exif && !exif->lens_model.empty())
        print_line(QCoreApplication::translate("Cli", "Objektiv: %1").arg(QString::fromStdString(exif->lens_model)));
    // The line is assembled from up to three parts: the real focal length, the 35 mm equivalent
    // and the focal length in pixels. Each later part brings its separator only if something
    // already stands before it, so a photograph with nothing but focal_px starts directly with the
    // pixel value. If all three are absent, the empty string becomes "unbekannt" below.
    QString focal = exif && exif->focal_mm > 0 ? num_text(exif->focal_mm, 1) + QStringLiteral(" mm") : QString();
    if (exif && exif->focal_35mm > 0)
        focal += (focal.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QCoreApplication::translate("Cli", "Kleinbild %1 mm").arg(num_text(exif->focal_35mm, 1));
    if (photo.focal_px)
        focal += (focal.isEmpty() ? QString() : QStringLiteral(" – ")) +
                 QCoreApplication::translate("Cli", "%1 px im Foto").arg(num_text(*photo.focal_px, 1));
    print_line(QCoreApplication::translate("Cli", "Brennweite: %1").arg(focal.isEmpty() ? QCoreApplication::translate("Cli", "unbekannt") : focal));
    print_line(QCoreApplication::translate("Cli", "Objektivprofil: %1")
                   .arg(profile ? QString::fromStdString(lens_profile_text(*profile))
                                : QCoreApplication::translate("Cli", "keines gefunden")));
    return EXIT_DONE;
}

// Reports on a saved project. Loading and rebuilding come first and are shared; after that the
// JSON branch returns early and the rest prints text. A value added to one form has to be added to
// the other by hand.
int project_info(const InfoRequest& request)
{
    Progress::instance().show(QCoreApplication::translate("Cli", "Lade Projekt %1 …").arg(QFileInfo(request.path).fileName()));
    LoadReport report;
    // An optional, so that the project can be created inside the try block and still live after
    // it.
    std::optional<Project> loaded;
    try {
        loaded.emplace(Project::load(request.path.toStdString(), &report));
    } catch (const FormatError& error) {
        throw InputError(QCoreApplication::translate("Cli", "Projekt konnte nicht geladen werden: %1").arg(error_text(error)));
    }
    Project& p = *loaded;
    // Runs before anything is read from p for the report. The result says whether the stored image
    // fits the rebuilt estimate; it appears as "image_matches" in the JSON and as a remark after
    // the estimate in the text.
    const bool canvas_matches = rebuild_loaded_homography(p);
    Progress::instance().clear();
    const auto facade = p.facade_size_m();
    const cv::Mat& image = p.active_image();

    if (request.json) {
        Json d = Json::object();
        d["project"] = absolute_path(request.path.toStdString());
        d["source_image_path"] = p.source_image_path;
        // The path is reported even when the photograph could not be found, but its size needs the
        // pixels. The same holds for the rectified image below.
        if (!p.source_image.empty())
            d["source_size_px"] = Json::array({p.source_image.cols, p.source_image.rows});
        d["rectified_image_path"] = p.rectified_image_path;
        if (!image.empty())
            d["output_size_px"] = Json::array({image.cols, image.rows});
        d["is_cropped"] = p.is_cropped();
        d["corners"] = to_json(p.corners);
        if (p.lens_correction)
            d["lens_correction"] = p.lens_correction->to_dict();
        if (p.aspect_estimate) {
            Json a = Json::object();
            a["ratio"] = p.aspect_estimate->ratio;
            if (p.aspect_estimate->sigma)
                a["sigma"] = *p.aspect_estimate->sigma;
            a["source"] = source_key(p.aspect_estimate->source);
            a["uncertain"] = p.aspect_estimate->uncertain();
            a["method"] = p.aspect_method.empty() ? "guarded" : p.aspect_method;
            a["image_matches"] = canvas_matches;
            d["aspect"] = a;
        }
        if (p.known_size_m)
            d["known_size_m"] = Json::array({(*p.known_size_m)[0], (*p.known_size_m)[1]});
        // Without a calibration these keys are left out, so no scale or length in metres appears
        // that has no basis. The vertical values are added only if they differ in kind from the
        // horizontal ones, that is, for an anisotropic calibration.
        if (p.is_calibrated()) {
            d["calibration_mode"] = p.calibration_mode;
            d["pixels_per_meter"] = p.pixels_per_meter;
            d["reference_length_m"] = p.reference_length_m;
            if (p.is_anisotropic()) {
                d["pixels_per_meter_v"] = p.ppm_v();
                d["reference_length_m_v"] = p.reference_length_m_v;
            }
            if (facade)
                d["facade_size_m"] = Json::array({facade->first, facade->second});
            // Metres to millimetres at the model's scale: a facade of 12 × 8 m at 1:100 gives 12 *
            // 1000 / 100 = 120 mm by 80 mm. The test for a scale above 0 also keeps the division
            // from dividing by zero.
            if (p.model_scale > 0 && facade)
                d["model_size_mm"] = Json::array(
                    {facade->first * 1000 / p.model_scale, facade->second * 1000 / p.model_scale});
        }
        // Outside the calibration block on purpose of the output: a chosen scale is reported even
        // if the project is not calibrated, as a string such as "1:100".
        if (p.model_scale > 0)
            d["model_scale"] = "1:" + std::to_string(p.model_scale);
        Json list = Json::array();
        for (const Measurement& m : p.measurements) {
            Json entry = Json::object();
            entry["label"] = m.label;
            entry["dist_px"] = m.dist_px;
            // The pixel length is always present, the length in metres only with a calibration.
            // The uncertainty also needs exactly two points, since distance_sigma_m works on one
            // pair, and it may still return nothing. Unlike the text output, the JSON gives it
            // however small it is.
            if (p.is_calibrated()) {
                entry["dist_m"] = m.dist_m;
                if (m.points.size() == 2)
                    if (const auto sigma = p.distance_sigma_m(m.points[0], m.points[1]))
                        entry["sigma_m"] = *sigma;
            }
            list.push_back(entry);
        }
        d["measurements"] = list;
        print_json(d);
        return EXIT_DONE;
    }

    print_line(QCoreApplication::translate("Cli", "Projekt: %1").arg(QString::fromStdString(absolute_path(request.path.toStdString()))));
    print_line(QCoreApplication::translate("Cli", "Foto: %1 (%2)")
                   .arg(QString::fromStdString(p.source_image_path),
                        p.source_image.empty() ? QCoreApplication::translate("Cli", "fehlt") : size_text(p.source_image)));
    // If the project holds no path for the rectified image, the load report supplies the one that
    // was missed, so the user can see which file to look for.
    print_line(QCoreApplication::translate("Cli", "Entzerrtes Bild: %1 (%2)")
                   .arg(QString::fromStdString(p.rectified_image_path.empty() ? report.rectified_missing
                                                                              : p.rectified_image_path),
                        image.empty() ? QCoreApplication::translate("Cli", "fehlt")
                                      : size_text(image) + (p.is_cropped() ? QCoreApplication::translate("Cli", ", Crop") : QString())));
    QStringList corners;
    for (const Point& corner : p.corners)
        corners << point_text(corner);
    print_line(QCoreApplication::translate("Cli", "Ecken: %1").arg(corners.isEmpty() ? QCoreApplication::translate("Cli", "keine") : corners.join(' ')));
    if (p.lens_correction) {
        const LensCorrection& lens = *p.lens_correction;
        // The order of the tests matters: a profile is recognised by its model first, then a fit
        // by its number of photographs, and whatever is left is described as straightened lines.
        print_line(lens.model == LENS_MODEL_PROFILE
                       ? QCoreApplication::translate("Cli", "Objektivkorrektur: Profil %1")
                             .arg(QString::fromStdString(lens_profile_text({lens.camera, lens.lens, lens.focal_mm})))
                   : lens.photos >= 2
                       ? QCoreApplication::translate("Cli", "Objektivkorrektur: aus den Kanten von %1 Fotos, k1 = %2")
                             .arg(lens.photos)
                             .arg(num_text(lens.k1, 3))
                       : QCoreApplication::translate("Cli", "Objektivkorrektur: begradigte Linien, k1 = %1").arg(num_text(lens.k1, 3)));
        // The uncertainty of the centre is printed only for a fit from at least two photographs.
        // The first arg call fills %1 to %3 in one pass, leaving %4 for the number of photographs.
        if (lens.optical_center && lens.photos >= 2)
            print_line(QCoreApplication::translate("Cli", "Optische Mitte: (%1, %2) ± %3 px, aus den Kanten von %4 Fotos")
                           .arg(num_text(lens.center.x, 1), num_text(lens.center.y, 1),
                                num_text(lens.center_sigma_px, 1))
                           .arg(lens.photos));
        else if (lens.optical_center)
            print_line(QCoreApplication::translate("Cli", "Optische Mitte: (%1, %2) px, aus den Kanten des Fotos")
                           .arg(num_text(lens.center.x, 1), num_text(lens.center.y, 1)));
    }
    if (p.aspect_estimate)
        print_line(QCoreApplication::translate("Cli", "Seitenverhältnis: %1").arg(aspect_value_text(*p.aspect_estimate)));
    // A known size replaces the estimate, so the method is not named then. The remark about an
    // image that does not match is added in both cases.
    print_line(QCoreApplication::translate("Cli", "Schätzung: %1")
                   .arg(p.known_size_m ? QCoreApplication::translate("Cli", "keine, die Maße sind bekannt") : method_text(p.aspect_method)) +
               (canvas_matches ? QString()
                               : QCoreApplication::translate("Cli", " – das gespeicherte Bild passt zu keiner Schätzung")));
    if (p.known_size_m)
        print_line(QCoreApplication::translate("Cli", "Maße bekannt: %1 × %2 m")
                       .arg(num_text((*p.known_size_m)[0], 2), num_text((*p.known_size_m)[1], 2)));
    if (!p.is_calibrated()) {
        print_line(QCoreApplication::translate("Cli", "Maßstab: nicht kalibriert"));
    } else if (p.is_anisotropic()) {
        print_line(QCoreApplication::translate("Cli", "Maßstab: H %1 px/m, V %2 px/m (anisotrop; Referenz H %3 m, V %4 m)")
                       .arg(num_text(p.pixels_per_meter, 1), num_text(p.ppm_v(), 1),
                            num_text(p.reference_length_m, 2), num_text(p.reference_length_m_v, 2)));
    } else {
        print_line(QCoreApplication::translate("Cli", "Maßstab: %1 px/m (isotrop; Referenz %2 m)")
                       .arg(num_text(p.pixels_per_meter, 1), num_text(p.reference_length_m, 2)));
    }
    if (facade)
        print_line(QCoreApplication::translate("Cli", "Fassade: %1 × %2 m").arg(num_text(facade->first, 2), num_text(facade->second, 2)));
    if (p.model_scale > 0)
        print_line(QCoreApplication::translate("Cli", "Modellmaßstab: 1:%1").arg(p.model_scale) +
                   (facade ? QCoreApplication::translate("Cli", " (Vorlage %1 × %2 mm)")
                                 .arg(num_text(facade->first * 1000 / p.model_scale, 1),
                                      num_text(facade->second * 1000 / p.model_scale, 1))
                           : QString()));
    print_line(QCoreApplication::translate("Cli", "Messungen: %1").arg(p.measurements.size()));
    for (const Measurement& m : p.measurements) {
        // Without a calibration only the pixel length means anything, so dist_m and dist_cm are
        // not touched.
        if (!p.is_calibrated()) {
            print_line(QCoreApplication::translate("Cli", "  %1: %2 px").arg(QString::fromStdString(m.label), num_text(m.dist_px, 1)));
            continue;
        }
        const auto sigma = m.points.size() == 2 ? p.distance_sigma_m(m.points[0], m.points[1]) : std::nullopt;
        // Below 0.0005 m, half a millimetre, the uncertainty would round to zero at three
        // decimals: 0.0004 would read "± 0.000" and suggest an exact length. It is left out then,
        // while 0.0006 is shown as 0.001.
        const QString metres = sigma && *sigma >= 0.0005
                                   ? num_text(m.dist_m, 3) + QStringLiteral(" ± ") + num_text(*sigma, 3)
                                   : num_text(m.dist_m, 3);
        // All three values go in with a single arg call, so a label that itself contains something
        // like "%2" is not taken for a placeholder.
        print_line(QCoreApplication::translate("Cli", "  %1: %2 m (%3 cm)").arg(QString::fromStdString(m.label), metres,
                                                             num_text(m.dist_cm, 1)));
    }
    return EXIT_DONE;
}

}  // namespace

// The file name's extension alone decides, in any letter case: "Haus.JSON" is read as a project.
// Everything else, including a name without an extension, is treated as a photograph and fails in
// photo_info if it cannot be loaded as one.
int run_info(const InfoRequest& request)
{
    if (QFileInfo(request.path).suffix().toLower() == QLatin1String("json"))
        return project_info(request);
    return photo_info(request);
}

}  // namespace trevanox::cli
