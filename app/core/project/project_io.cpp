// Saving a project as a set of files sharing one stem (image, JSON, SVG) and
// reading it back from the JSON file.

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <cmath>
#include <cctype>
#include <cstring>
#include <future>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io/file_writer.h"
#include "core/io/image_codecs.h"
#include "core/format.h"
#include "core/io/image_io.h"
#include "core/io/json_reader.h"
#include "core/io/json_writer.h"
#include "core/io/paths.h"
#include "core/project/project.h"

#include "core/io/dxf_export.h"
#include "core/geometry/rectification.h"
#include "core/io/svg_export.h"
#include "version.h"
#include "core/text.h"

namespace trevanox {

namespace {

// The four corners ordered for the warp, as the doubles of their
// single-precision values.
Json ordered_corners_json(const PointList& corners)
{
    Json array = Json::array();
    if (corners.size() != 4)
        return array;
    for (const cv::Point2f& p : order_points(corners))
        array.push_back(Json::array({static_cast<double>(p.x), static_cast<double>(p.y)}));
    return array;
}

// The active image encoded for the extension of `path`; throws WriteError
// when no image writer knows that extension or the encoding fails.
std::vector<uchar> encode_image(const cv::Mat& image, const std::string& path)
{
    const std::string extension = extension_of(path);
    const std::string reason =
        CoreText::str(CoreText::tr("Das Bild kann nicht im Format der Dateiendung \"%1\" gespeichert werden: %2")
                          .arg(CoreText::q(extension), CoreText::q(path)));
    if (extension.size() < 2)
        throw WriteError(CoreText::str(
            CoreText::tr("Der Bildpfad hat keine Dateiendung, die ein Bildformat nennt: %1").arg(CoreText::q(path))));
    std::vector<uchar> bytes;
    try {
        if (!encode_image_bytes(extension, image, bytes, {cv::IMWRITE_PNG_COMPRESSION, 3}))
            throw WriteError(reason);
    } catch (const cv::Exception&) {
        throw WriteError(reason);
    }
    return bytes;
}

// An image the project names; absent (empty) when it cannot be read, for
// whatever reason.
cv::Mat read_image(const std::string& path)
{
    return read_image_file(path).image;
}

const Json* find_member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

// A whole decimal number with optional surrounding blanks and sign.
std::optional<int> parse_whole_number(const std::string& text)
{
    const auto blank = [](char c) { return c != '\0' && std::strchr(" \t\n\r\f\v", c) != nullptr; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    const bool plus = first < last && text[first] == '+';
    if (plus)
        ++first;
    if (first == last || text[first] == '+' || (plus && text[first] == '-'))
        return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + first, text.data() + last, value);
    if (ec != std::errc() || end != text.data() + last)
        return std::nullopt;
    return value;
}

// Whether `text` is a decimal number of any size, with optional surrounding
// blanks and sign: "0", " -5", "2.5", "+1e300", "1e999".
bool is_number_text(const std::string& text)
{
    const char* blanks = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return false;
    const char* begin = text.data() + first;
    const char* end = text.data() + text.find_last_not_of(blanks) + 1;
    if (*begin == '+' && end - begin > 1 && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    return stop == end && (ec == std::errc() || ec == std::errc::result_out_of_range);
}

// Line and column of a byte offset of `text`, for parse errors.
std::string position_in(const std::string& text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return CoreText::str(CoreText::tr("Zeile %1, Spalte %2").arg(line).arg(column));
}

// The file name of a stored path, in either notation: a project saved on
// another system names its files with that system's separators.
std::string stored_file_name(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stem_of(const std::string& file_name)
{
    const std::string extension = extension_of(file_name);
    return file_name.substr(0, file_name.size() - extension.size());
}

// The first of `candidates` that exists, or empty.
std::string first_existing(const std::vector<std::string>& candidates)
{
    for (const std::string& candidate : candidates)
        if (!candidate.empty() && is_existing_file(candidate))
            return candidate;
    return {};
}

Json parse_project_file(const std::string& json_path)
{
    std::string error;
    const std::optional<std::string> bytes = read_regular_file(json_path, MAX_PROJECT_FILE_BYTES, &error);
    if (!bytes)
        throw FormatError(error);
    const std::string& text = *bytes;
    // Bounded before parsing: deep nesting would exhaust the stack.
    if (const auto at = json_too_deep_at(text))
        throw FormatError(CoreText::str(CoreText::tr("Die Datei ist zu tief verschachtelt (%1): %2")
                                            .arg(CoreText::q(position_in(text, *at)), CoreText::q(json_path))));
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts the byte at which it stopped from 1.
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        throw FormatError(CoreText::str(CoreText::tr("Die Datei enthält kein gültiges JSON (%1): %2")
                                            .arg(CoreText::q(position_in(text, at)), CoreText::q(json_path))));
    } catch (const nlohmann::json::exception&) {
        throw FormatError(
            CoreText::str(CoreText::tr("Die Datei enthält kein gültiges JSON: %1").arg(CoreText::q(json_path))));
    }
}

// A scale so small that the facade would measure beyond any number a file
// can hold is refused at load, not at every later save.
double checked_scale(double ppm, const char* key)
{
    if (ppm < MIN_PIXELS_PER_METER)
        throw FormatError(CoreText::str(CoreText::tr("%1: Maßstab %2 Pixel pro Meter ist zu klein (mindestens %3)")
                                            .arg(CoreText::q(quoted(key)), CoreText::q(shortest(ppm)),
                                                 CoreText::q(shortest(MIN_PIXELS_PER_METER)))));
    if (!(ppm <= MAX_PIXELS_PER_METER))
        throw FormatError(CoreText::str(CoreText::tr("%1: Maßstab %2 Pixel pro Meter ist zu groß (höchstens %3)")
                                            .arg(CoreText::q(quoted(key)), CoreText::q(shortest(ppm)),
                                                 CoreText::q(shortest(MAX_PIXELS_PER_METER)))));
    return ppm;
}

// The scale a calibration set: the reference's pixel distance over its
// length. The file keeps the scale rounded to two decimals, and measurements
// made with the unrounded one would change when reopened; when the stored
// figure is that rounding, the unrounded scale is taken. Otherwise (points or
// length edited by hand, or set apart from the calibration) the stored figure
// stands as before.
double scale_from_reference(double stored, const PointList& points, double length_m)
{
    if (points.size() != 2 || !(length_m > 0))
        return stored;
    const double exact = distance(points[0], points[1]) / length_m;
    return std::isfinite(exact) && exact > 0 && round_to(exact, 2) == stored ? exact : stored;
}

// An added photograph's image, found like the first photograph: at the
// stored path (relative to the current folder), else beside the JSON. The
// stored text is kept unless the file had to be looked for.
void read_added_photo(MosaicPhoto& photo, const std::string& json_folder, LoadReport& found)
{
    std::string path;
    if (is_existing_file(photo.path)) {
        path = photo.path;
    } else {
        const std::string beside = resolve_against(json_folder, stored_file_name(photo.path));
        if (is_existing_file(beside)) {
            path = beside;
            photo.path = absolute_path(beside);
            found.photos_found.push_back(photo.path);
        } else {
            found.photos_missing.push_back(photo.path);
            return;
        }
    }
    photo.image = read_image(path);
    // Another picture under the photograph's name does not fit its homography.
    if (photo.image.empty() || photo.image.size() != photo.size) {
        photo.image = cv::Mat();
        found.photos_missing.push_back(photo.path);
    }
}

}  // namespace

int model_scale_from_json(const Json& value)
{
    if (value.is_null() || value.is_number())
        return 0;  // a bare number has no "1:" and is not taken as a scale
    if (!value.is_string())
        throw FormatError(CoreText::str(CoreText::tr("\"model_scale\": Text wie \"1:160\" erwartet, %1 gefunden")
                                            .arg(CoreText::q(json_kind_name(value)))));
    const std::string& text = value.get_ref<const std::string&>();
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return 0;
    const std::size_t next = text.find(':', colon + 1);
    const std::string number = text.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1);
    if (const auto whole = parse_whole_number(number); whole && *whole >= 1 && *whole <= MAX_MODEL_SCALE)
        return *whole;
    // A number that is no scale 1:N is refused; a text that is no number at all means none.
    if (is_number_text(number))
        throw FormatError(
            CoreText::str(CoreText::tr("\"model_scale\": Maßstab \"%1\" liegt außerhalb von 1:1 bis 1:%2 (ganze Zahlen)")
                              .arg(CoreText::q(text), QString::number(MAX_MODEL_SCALE))));
    return 0;
}

Json Project::_project_dict(const std::string& image_path) const
{
    const cv::Mat& image = active_image();
    const int w = image.cols;
    const int h = image.rows;

    Json d = Json::object();
    d["version"] = APP_VERSION;
    d["source_image_path"] = source_image_path;
    d["rectified_image_path"] = image_path;
    d["source_corners_original_px"] = to_json(corners);
    d["source_corners_ordered"] = ordered_corners_json(corners);
    if (lens_correction)
        d["lens_correction"] = lens_correction->to_dict();
    d["output_size_px"] = Json::array({w, h});
    if (!aspect_method.empty())
        d["aspect_method"] = aspect_method;
    if (known_size_m)
        d["known_size_m"] = Json::array({(*known_size_m)[0], (*known_size_m)[1]});
    if (focal_px)
        d["focal_px"] = *focal_px;
    if (auto_refinement)
        d["auto_refinement"] = auto_refinement->to_dict();
    if (!added_photos.empty())
        d["mosaic"] = mosaic_to_json(mosaic_offset, added_photos);
    d["is_cropped"] = is_cropped();
    if (crop_rect) {
        Json rect = Json::array();
        for (const Num& n : *crop_rect)
            rect.push_back(to_json(n));
        d["crop_rect_xywh"] = rect;
    }
    if (!measurements.empty()) {
        Json list = Json::array();
        for (const Measurement& m : measurements)
            list.push_back(m.to_dict());
        d["measurements"] = list;
    }
    if (pixels_per_meter > 0) {
        d["pixels_per_meter"] = round_to(pixels_per_meter, 2);
        d["reference_length_m"] = reference_length_m;
        d["reference_points_px"] = to_json(reference_points);
        d["facade_width_m"] = round_to(w / pixels_per_meter, 3);
        d["facade_height_m"] = round_to(h / ppm_v(), 3);
        d["calibration_mode"] = calibration_mode;
        if (is_anisotropic()) {
            d["pixels_per_meter_v"] = round_to(pixels_per_meter_v, 2);
            d["reference_length_m_v"] = reference_length_m_v;
            d["reference_points_v_px"] = to_json(reference_points_v);
        }
        if (model_scale > 0) {
            d["model_scale"] = "1:" + std::to_string(model_scale);
            d["model_width_mm"] = round_to(w / pixels_per_meter * 1000 / model_scale, 1);
            d["model_height_mm"] = round_to(h / ppm_v() * 1000 / model_scale, 1);
        }
    }
    d["export_dxf"] = export_dxf;
    if (export_drawing_svg)
        d["export_drawing_svg"] = true;
    d["drawing"] = drawing.to_dict();
    return d;
}

SaveResult Project::save(const std::string& output_path, const CancelCheck& cancelled)
{
    const cv::Mat& image = active_image();
    if (image.empty())
        return {SaveStatus::NothingToSave, CoreText::str(CoreText::tr("Es gibt kein entzerrtes Bild zum Speichern."))};
    if (output_path.empty())
        return {SaveStatus::Failed, CoreText::str(CoreText::tr("Kein Ausgabepfad angegeben."))};

    const std::string image_path = absolute_path(output_path);
    const std::string json_path = absolute_path(with_extension(output_path, ".json"));
    const std::string svg_path = absolute_path(with_extension(output_path, ".svg"));
    const std::string dxf_path = absolute_path(with_extension(output_path, ".dxf"));
    const bool with_dxf = export_dxf && pixels_per_meter > 0;
    const bool with_drawing_svg = export_drawing_svg && pixels_per_meter > 0;
    const std::string drawing_svg_path = absolute_path(cutting_svg_path(output_path));

    // Everything is put together in memory first, so a value that cannot be
    // written fails the save before any file is touched. The image encode
    // takes nearly all the time; the texts are made beside it, and a PNG is
    // encoded once for both the image file and the SVG's embedded image.
    StagedFiles files;
    try {
        auto encoding = std::async(std::launch::async, [&] { return encode_image(image, output_path); });
        std::string json_text;
        std::string dxf_text;
        std::string drawing_svg_text;
        try {
            json_text = write_json(_project_dict(image_path));
            if (with_dxf)
                dxf_text = build_project_dxf(*this, image_path);
            if (with_drawing_svg)
                drawing_svg_text = cutting_svg_document(*this);
        } catch (...) {
            encoding.wait();
            throw;
        }
        const std::vector<uchar> image_bytes = encoding.get();
        throw_if_cancelled(cancelled);
        std::string svg_text;
        if (pixels_per_meter > 0) {
            std::string extension = extension_of(output_path);
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const bool png_file = extension == ".png";
            svg_text = _svg_document(png_file ? &image_bytes : nullptr, stored_file_name(image_path));
        }

        for (const std::string* path : {&image_path, &json_path, &svg_path, &dxf_path, &drawing_svg_path})
            remove_save_leftovers(*path);
        const bool previous_set = is_existing_file(json_path);
        // The files are independent until the switch: written side by side.
        std::vector<std::pair<std::string, std::string_view>> contents;
        contents.emplace_back(image_path, std::string_view(reinterpret_cast<const char*>(image_bytes.data()),
                                                           image_bytes.size()));
        if (pixels_per_meter > 0)
            contents.emplace_back(svg_path, svg_text);
        if (with_dxf)
            contents.emplace_back(dxf_path, dxf_text);
        if (with_drawing_svg)
            contents.emplace_back(drawing_svg_path, drawing_svg_text);
        std::string error = files.stage_together(contents);
        // Files of the previous set (its JSON is there) that this save does
        // not write go with the switch: an old DXF or cutting template, or the
        // SVG of a project no longer calibrated, would hold what the project
        // no longer does. Files beside a new set are not the project's.
        if (error.empty() && previous_set) {
            if (!(pixels_per_meter > 0))
                files.stage_removal(svg_path);
            if (!with_dxf)
                files.stage_removal(dxf_path);
            if (!with_drawing_svg)
                files.stage_removal(drawing_svg_path);
        }
        // The JSON names the other files: switched last, it makes the new set the project.
        if (error.empty())
            error = files.stage(json_path, json_text);
        // The last moment to stop: the staged files are discarded on the way out.
        throw_if_cancelled(cancelled);
        if (error.empty())
            error = files.commit();
        if (!error.empty())
            return {SaveStatus::Failed, error};
    } catch (const std::exception& e) {
        return {SaveStatus::Failed, e.what()};
    }

    rectified_image_path = image_path;
    is_modified = false;
    return {SaveStatus::Saved, {}};
}

Project Project::load(const std::string& json_path, LoadReport* report, const CancelCheck& cancelled)
{
    recover_interrupted_save(json_path);
    const Json data = parse_project_file(json_path);
    if (!data.is_object())
        throw FormatError(CoreText::str(CoreText::tr("Die Projektdatei enthält kein JSON-Objekt, sondern: %1")
                                            .arg(CoreText::q(json_kind_name(data)))));

    try {
        Project project;

        LoadReport found;
        const std::string json_folder = folder_of(json_path);
        const std::string stored_source = string_member(data, "source_image_path", "");

        // Rectified image: the stored path (relative to the JSON's folder), or
        // the PNG beside the JSON when no path is stored. A stored path that
        // is gone (folder moved or renamed) is looked for beside the JSON.
        const std::string stored_rectified = string_member(data, "rectified_image_path", "");
        std::string rectified = stored_rectified.empty() ? with_extension(made_absolute(json_path), ".png")
                                                         : resolve_against(json_folder, stored_rectified);
        if (!stored_rectified.empty() && !is_existing_file(rectified)) {
            std::vector<std::string> beside = {resolve_against(json_folder, stored_file_name(stored_rectified)),
                                               with_extension(made_absolute(json_path), ".png")};
            const std::string source_name = stored_file_name(stored_source);
            if (!source_name.empty())
                beside.push_back(resolve_against(json_folder, stem_of(source_name) + "_rectified.png"));
            const std::string replacement = first_existing(beside);
            if (replacement.empty()) {
                found.rectified_missing = stored_rectified;
            } else {
                rectified = replacement;
                found.rectified_found = absolute_path(replacement);
            }
        }
        const bool cropped = bool_member(data, "is_cropped", false);
        throw_if_cancelled(cancelled);
        if (is_existing_file(rectified)) {
            cv::Mat image = read_image(rectified);
            if (!image.empty()) {
                (cropped ? project.rectified_cropped : project.rectified_full) = std::move(image);
                project.rectified_image_path = absolute_path(rectified);
            }
        }

        throw_if_cancelled(cancelled);
        // Source image, relative to the current folder; the text is kept as
        // stored unless the file had to be looked for beside the JSON.
        if (is_existing_file(stored_source)) {
            project.source_image = read_image(stored_source);
            project.source_image_path = stored_source;
        } else if (!stored_source.empty()) {
            const std::string beside = resolve_against(json_folder, stored_file_name(stored_source));
            if (is_existing_file(beside)) {
                project.source_image = read_image(beside);
                project.source_image_path = absolute_path(beside);
                found.source_found = project.source_image_path;
            } else {
                found.source_missing = stored_source;
            }
        }

        if (const Json* v = find_member(data, "source_corners_original_px"))
            project.corners = points_from_json(*v, quoted("source_corners_original_px"));

        project.aspect_method = string_member(data, "aspect_method", "");
        if (project.aspect_method != "" && project.aspect_method != "angles" && project.aspect_method != "exact")
            throw FormatError(CoreText::str(CoreText::tr("\"aspect_method\": \"angles\" oder \"exact\" erwartet, \"%1\" gefunden")
                                                .arg(CoreText::q(project.aspect_method))));
        if (const Json* v = find_member(data, "known_size_m")) {
            if (v->is_array() && v->size() != 2)
                throw FormatError(
                    CoreText::str(CoreText::tr("\"known_size_m\": zwei positive Zahlen erwartet, %1 Werte gefunden")
                                      .arg(QString::number(v->size()))));
            const Point size = point_from_json(*v, quoted("known_size_m"));
            if (!(size.x > 0) || !(size.y > 0) || !std::isfinite(size.x / size.y))
                throw FormatError(CoreText::str(CoreText::tr("\"known_size_m\": zwei positive Zahlen erwartet")));
            project.known_size_m = std::array<double, 2>{size.x, size.y};
            // The shape the known size gives; a present photograph rebuilds
            // the same, a missing one leaves this as the only word on it.
            AspectEstimate known;
            known.ratio = size.x / size.y;
            known.sigma = 0.0;
            known.source = AspectSource::Known;
            project.aspect_estimate = known;
        }
        if (const Json* v = find_member(data, "focal_px")) {
            if (!v->is_number() || !(v->get<double>() > 0) || !std::isfinite(v->get<double>()))
                throw FormatError(CoreText::str(CoreText::tr("\"focal_px\": eine positive Zahl erwartet")));
            project.focal_px = v->get<double>();
        }
        if (const Json* v = find_member(data, "auto_refinement"))
            project.auto_refinement = AutoRefinement::from_dict(*v);
        if (const Json* v = find_member(data, "lens_correction")) {
            project.lens_correction = LensCorrection::from_dict(*v);
            if (!project.source_image.empty() && !project.lens_correction->prepare(project.source_image.size()))
                throw FormatError(CoreText::str(CoreText::tr("\"lens_correction\": die Objektivkorrektur passt nicht zum Quellbild")));
        }

        if (const Json* v = find_member(data, "mosaic")) {
            mosaic_from_json(*v, project.mosaic_offset, project.added_photos);
            for (MosaicPhoto& photo : project.added_photos) {
                throw_if_cancelled(cancelled);
                read_added_photo(photo, json_folder, found);
            }
        }

        if (const Json* v = find_member(data, "crop_rect_xywh")) {
            if (!v->is_array() || v->size() != 4)
                throw FormatError(CoreText::str(
                    v->is_array()
                        ? CoreText::tr("\"crop_rect_xywh\": Liste von vier Zahlen erwartet, %1 Werte gefunden")
                              .arg(QString::number(v->size()))
                        : CoreText::tr("\"crop_rect_xywh\": Liste von vier Zahlen erwartet, %1 gefunden")
                              .arg(CoreText::q(json_kind_name(*v)))));
            CropRect rect;
            for (std::size_t i = 0; i < 4; ++i)
                rect[i] = coordinate_from_json((*v)[i], quoted("crop_rect_xywh"));
            project.crop_rect = rect;
        }

        const double ppm = num_member(data, "pixels_per_meter", Num(0));
        if (ppm > 0) {
            project.pixels_per_meter = checked_scale(ppm, "pixels_per_meter");
            if (const Json* v = find_member(data, "reference_points_px"))
                project.reference_points = points_from_json(*v, quoted("reference_points_px"));
            project.reference_length_m = num_member(data, "reference_length_m", Num(0));
            project.calibration_mode = string_member(data, "calibration_mode", CALIBRATION_ISOTROPIC);
            if (project.calibration_mode != CALIBRATION_ISOTROPIC &&
                project.calibration_mode != CALIBRATION_ANISOTROPIC)
                throw FormatError(CoreText::str(
                    CoreText::tr("\"calibration_mode\": \"isotropic\" oder \"anisotropic\" erwartet, \"%1\" gefunden")
                        .arg(CoreText::q(project.calibration_mode))));
            project.pixels_per_meter = scale_from_reference(project.pixels_per_meter, project.reference_points,
                                                            project.reference_length_m);
            if (project.is_anisotropic()) {
                const double ppm_v = num_member(data, "pixels_per_meter_v", Num(0));
                project.pixels_per_meter_v = ppm_v > 0 ? checked_scale(ppm_v, "pixels_per_meter_v") : ppm_v;
                project.reference_length_m_v = num_member(data, "reference_length_m_v", Num(0));
                if (const Json* v = find_member(data, "reference_points_v_px"))
                    project.reference_points_v = points_from_json(*v, quoted("reference_points_v_px"));
                if (project.pixels_per_meter_v > 0)
                    project.pixels_per_meter_v = scale_from_reference(
                        project.pixels_per_meter_v, project.reference_points_v, project.reference_length_m_v);
            }
        }

        if (const Json* v = find_member(data, "measurements")) {
            if (!v->is_array())
                throw FormatError(CoreText::str(
                    CoreText::tr("\"measurements\": Liste erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(*v)))));
            for (std::size_t i = 0; i < v->size(); ++i) {
                try {
                    project.measurements.push_back(Measurement::from_dict((*v)[i]));
                } catch (const FormatError& e) {
                    throw FormatError("\"measurements\"[" + std::to_string(i) + "]: " + e.what());
                }
            }
        }

        if (const Json* v = find_member(data, "model_scale"))
            project.model_scale = model_scale_from_json(*v);

        project.export_dxf = bool_member(data, "export_dxf", false);
        project.export_drawing_svg = bool_member(data, "export_drawing_svg", false);

        if (const Json* v = find_member(data, "drawing")) {
            try {
                project.drawing = DrawingModel::from_dict(*v);
            } catch (const FormatError& e) {
                throw FormatError(std::string("\"drawing\": ") + e.what());
            }
        }

        // The stored distances were rounded on writing and may come from
        // another program: they follow the points and the scale read here.
        project.update_measurement_distances();
        project.transform_matrix.reset();
        project.is_modified = false;
        throw_if_cancelled(cancelled);
        if (report)
            *report = found;
        return project;
    } catch (const nlohmann::json::exception& e) {
        // A value of an unexpected kind that a reader did not check itself.
        throw FormatError(
            CoreText::str(CoreText::tr("Ungültiger Wert in der Projektdatei: %1").arg(QString::fromUtf8(e.what()))));
    }
}

}  // namespace trevanox
