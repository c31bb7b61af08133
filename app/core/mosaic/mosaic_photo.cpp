/*
 * Reads a photograph from disk and carries the added photographs and the mosaic offset to and from
 * the project's JSON. Writing goes from mosaic_to_json through MosaicPhoto::to_dict down to the
 * homography rows; reading takes the same path through small checked readers that throw
 * FormatError naming the member at fault. Pixels are not stored, so a photograph read from JSON
 * has an empty image until a caller fills it. The two point functions map through a photograph's
 * homography or its inverse.
 */
#include "core/mosaic/mosaic_photo.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <utility>

#include "core/format.h"
#include "core/io/image_io.h"
#include "core/lens/lens_correction.h"
#include "core/text.h"

namespace trevanox {

namespace {

std::string quoted(const char* key)
{
    return std::string("\"") + key + "\"";
}

// The pointer refers into `object` and is valid only while that lives. Null means the key is
// absent; whatever value a present key has is left to the caller to check.
const Json* find_member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json& required_member(const Json& object, const char* key, const std::string& where)
{
    const Json* v = find_member(object, key);
    if (!v)
        throw FormatError(CoreText::str(CoreText::tr("%1: %2 fehlt").arg(CoreText::q(where), CoreText::q(quoted(key)))));
    return *v;
}

// A whole number within [low, high].
int whole_from_json(const Json& value, const std::string& what, int low, int high)
{
    const Num n = num_from_json(value, what);
    // The range test comes before the cast, so the cast to int cannot overflow.
    if (!n.is_integer() || n.value() < low || n.value() > high)
        throw FormatError(CoreText::str(CoreText::tr("%1: ganze Zahl von %2 bis %3 erwartet, %4 gefunden")
                                            .arg(CoreText::q(what), QString::number(low), QString::number(high),
                                                 CoreText::q(shortest(n.value())))));
    return static_cast<int>(n.value());
}

std::pair<int, int> whole_pair(const Json& value, const std::string& what, int low, int high)
{
    if (!value.is_array() || value.size() != 2)
        throw FormatError(CoreText::str(CoreText::tr("%1: zwei ganze Zahlen erwartet").arg(CoreText::q(what))));
    return {whole_from_json(value[0], what, low, high), whole_from_json(value[1], what, low, high)};
}

Json homography_to_json(const Homography& h)
{
    Json rows = Json::array();
    for (int r = 0; r < 3; ++r)
        rows.push_back(Json::array({h(r, 0), h(r, 1), h(r, 2)}));
    return rows;
}

Homography homography_from_json(const Json& value, const std::string& what)
{
    if (!value.is_array() || value.size() != 3)
        throw FormatError(CoreText::str(CoreText::tr("%1: drei Zeilen mit je drei Zahlen erwartet").arg(CoreText::q(what))));
    Homography h;
    for (int r = 0; r < 3; ++r) {
        const Json& row = value[r];
        if (!row.is_array() || row.size() != 3)
            throw FormatError(CoreText::str(CoreText::tr("%1: drei Zeilen mit je drei Zahlen erwartet").arg(CoreText::q(what))));
        for (int c = 0; c < 3; ++c) {
            h(r, c) = num_from_json(row[c], what);
            if (!std::isfinite(h(r, c)))
                throw FormatError(CoreText::str(CoreText::tr("%1: nur endliche Zahlen erlaubt").arg(CoreText::q(what))));
        }
    }
    // The determinant must be non-zero because the map is inverted later, as in plane_to_photo;
    // the negated comparison also refuses a NaN determinant, which large finite entries can
    // produce.
    if (!(std::abs(cv::determinant(h)) > 0.0))
        throw FormatError(CoreText::str(CoreText::tr("%1: die Abbildung ist nicht umkehrbar").arg(CoreText::q(what))));
    return h;
}

}  // namespace

std::optional<MosaicPhoto> MosaicPhoto::from_image(const std::string& path, std::string* reason)
{
    ImageRead read = read_image_file(path);
    if (!read.ok()) {
        if (reason)
            *reason = read.error;
        return std::nullopt;
    }
    MosaicPhoto photo;
    photo.image = std::move(read.image);
    // Taken from the photograph's image, as read.image has been moved from.
    photo.size = photo.image.size();
    const QFileInfo info(QString::fromStdString(path));
    // canonicalFilePath resolves links and gives an empty string when the file does not exist; the
    // cleaned absolute path then takes its place.
    QString absolute = info.canonicalFilePath();
    if (absolute.isEmpty())
        absolute = QDir::cleanPath(info.absoluteFilePath());
    photo.path = QDir::toNativeSeparators(absolute).toStdString();
    return photo;
}

cv::Size MosaicPhoto::working_size() const
{
    // Qualified because the member's own name hides the free function here.
    return trevanox::working_size(size, lens_correction);
}

// The lens correction and the point pairs are left out when absent, and from_dict takes the
// missing members as none. The residual is rounded to three decimals, so 0.73456 comes back as
// 0.735: reading does not restore it exactly.
Json MosaicPhoto::to_dict() const
{
    Json d = Json::object();
    d["path"] = path;
    d["size_px"] = Json::array({size.width, size.height});
    d["homography"] = homography_to_json(homography);
    if (lens_correction)
        d["lens_correction"] = lens_correction->to_dict();
    d["matches"] = matches;
    d["residual_px"] = round_to(residual_px, 3);
    if (!photo_points.empty()) {
        d["photo_points_px"] = to_json(photo_points);
        d["plane_points_px"] = to_json(plane_points);
    }
    return d;
}

// The order of reading matters: the size comes before the lens correction, which is prepared for
// it. Path, size and homography are required; matches and residual keep their defaults when
// absent, and unknown members are ignored.
MosaicPhoto MosaicPhoto::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(
            CoreText::str(CoreText::tr("Foto: Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    MosaicPhoto photo;
    photo.path = string_from_json(required_member(d, "path", CoreText::str(CoreText::tr("Foto"))), quoted("path"));
    const auto [w, h] = whole_pair(required_member(d, "size_px", CoreText::str(CoreText::tr("Foto"))), quoted("size_px"), 1, kMaxWarpSide);
    photo.size = cv::Size(w, h);
    photo.homography = homography_from_json(required_member(d, "homography", CoreText::str(CoreText::tr("Foto"))), quoted("homography"));
    if (const Json* v = find_member(d, "lens_correction")) {
        photo.lens_correction = LensCorrection::from_dict(*v);
        if (!photo.lens_correction->prepare(photo.size))
            throw FormatError(CoreText::str(CoreText::tr("\"lens_correction\": die Objektivkorrektur passt nicht zum Foto %1")
                                                .arg(CoreText::q(photo.path))));
    }
    if (const Json* v = find_member(d, "matches"))
        photo.matches = whole_from_json(*v, quoted("matches"), 0, 1 << 30);
    if (const Json* v = find_member(d, "residual_px")) {
        photo.residual_px = num_from_json(*v, quoted("residual_px"));
        // The negated comparison refuses NaN as well as negative values; infinity needs its own
        // test.
        if (!(photo.residual_px >= 0.0) || !std::isfinite(photo.residual_px))
            throw FormatError(CoreText::str(CoreText::tr("\"residual_px\": eine Zahl ab 0 erwartet")));
    }
    const Json* photo_points = find_member(d, "photo_points_px");
    const Json* plane_points = find_member(d, "plane_points_px");
    if (photo_points || plane_points) {
        if (!photo_points || !plane_points)
            throw FormatError(CoreText::str(CoreText::tr("\"photo_points_px\" und \"plane_points_px\" gehören zusammen")));
        photo.photo_points = points_from_json(*photo_points, quoted("photo_points_px"));
        photo.plane_points = points_from_json(*plane_points, quoted("plane_points_px"));
        // Four pairs are the least that fix a homography: it has eight degrees of freedom and each
        // pair gives two equations.
        if (photo.photo_points.size() != photo.plane_points.size() || photo.photo_points.size() < 4)
            throw FormatError(CoreText::str(
                CoreText::tr("\"photo_points_px\", \"plane_points_px\": gleich viele Punkte erwartet, mindestens 4")));
    }
    return photo;
}

PointList photo_to_plane(const PointList& points, const Homography& photo_homography)
{
    return transform_points(points, photo_homography);
}

// The homography must be invertible; homography_from_json refuses one that is not.
PointList plane_to_photo(const PointList& points, const Homography& photo_homography)
{
    return transform_points(points, photo_homography.inv());
}

Json mosaic_to_json(cv::Point offset, const std::vector<MosaicPhoto>& photos)
{
    Json d = Json::object();
    d["offset_px"] = Json::array({offset.x, offset.y});
    Json list = Json::array();
    // The list order is the order in which the photographs are laid into the mosaic, so it has to
    // survive the round trip.
    for (const MosaicPhoto& photo : photos)
        list.push_back(photo.to_dict());
    d["photos"] = std::move(list);
    return d;
}

// Everything is read into locals first, and `offset` and `photos` are assigned at the end, so a
// FormatError leaves the caller's values as they were.
void mosaic_from_json(const Json& value, cv::Point& offset, std::vector<MosaicPhoto>& photos)
{
    if (!value.is_object())
        throw FormatError(CoreText::str(
            CoreText::tr("\"mosaic\": Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(value)))));
    // mosaic_layout never gives a negative offset, so the range starts at 0.
    const auto [x, y] = whole_pair(required_member(value, "offset_px", "\"mosaic\""), "\"mosaic\" \"offset_px\"", 0,
                                   kMaxWarpSide);
    const Json& list = required_member(value, "photos", "\"mosaic\"");
    if (!list.is_array())
        throw FormatError(CoreText::str(
            CoreText::tr("\"mosaic\" \"photos\": Liste erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(list)))));
    std::vector<MosaicPhoto> read;
    for (std::size_t i = 0; i < list.size(); ++i) {
        try {
            read.push_back(MosaicPhoto::from_dict(list[i]));
        } catch (const FormatError& e) {
            // Prefixes the zero-based list index: an error in the third photograph begins with
            // "mosaic" "photos"[2].
            throw FormatError("\"mosaic\" \"photos\"[" + std::to_string(i) + "]: " + e.what());
        }
    }
    offset = cv::Point(x, y);
    photos = std::move(read);
}

}  // namespace trevanox
