#pragma once
// The command lines of the three commands, read into plain requests. Every
// mistake that shows on the command line alone (an unknown option, a value
// that is no number, too few corners, options that exclude each other)
// throws UsageError with a German sentence; files are not looked at here.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "core/io/print_tiling.h"
#include "core/number.h"

namespace trevanox::cli {

// Two points of the rectified image and their real distance.
struct ReferenceLine {
    Point p1;
    Point p2;
    double length_m = 0.0;
};

struct RectifyRequest {
    QStringList photos;
    PointList corners;  // four
    QStringList added;  // further photographs of the plane (--add), in their order
    std::optional<std::array<double, 2>> known_size_m;
    bool lens_profile = false;
    bool auto_refine = false;
    std::optional<ReferenceLine> calibrate;    // isotropic
    std::optional<ReferenceLine> calibrate_h;  // anisotropic, with calibrate_v
    std::optional<ReferenceLine> calibrate_v;
    int model_scale = 0;
    bool dxf = false;
    bool cut = false;
    bool force = false;
    QString output;  // empty: beside each photo
    bool help = false;

    bool calibrated() const { return known_size_m || calibrate || calibrate_h; }
};

struct ExportRequest {
    QString project;
    bool svg = false;
    bool dxf = false;
    bool cut = false;
    QString pdf;  // empty: no PDF
    PrintLayout layout;
    int scale = 0;  // 0: the project's model scale
    bool force = false;
    bool help = false;
};

struct InfoRequest {
    QString path;
    bool json = false;
    bool help = false;
};

// `arguments` are those after the command's name.
RectifyRequest parse_rectify(const QStringList& arguments);
ExportRequest parse_export(const QStringList& arguments);
InfoRequest parse_info(const QStringList& arguments);

// A list of `count` numbers separated by commas, for the option `option`
// ("--corners"): whole numbers stay whole, as clicked; decimals take a point.
// Coordinates lie within ±MAX_COORDINATE.
PointList parse_points(const QString& option, const QString& text, int count);

// A length in metres as the reference dialog takes it: 0.01 to 999.99 with at
// most two decimals.
double parse_reference_length(const QString& option, const QString& text);

}  // namespace trevanox::cli
