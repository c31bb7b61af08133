// The SVG template: a page of the facade's real size (or its size at the
// model scale) in millimetres, the rectified image stretched over it, a red
// frame and two red dimension texts just outside the page.

#include <QByteArray>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/file_writer.h"
#include "core/format.h"
#include "core/json_writer.h"
#include "core/project.h"

namespace trevanox {

std::string Project::_svg_document() const
{
    const cv::Mat& image = active_image();
    if (image.empty() || pixels_per_meter <= 0)
        throw WriteError("Die SVG-Vorlage braucht ein kalibriertes, entzerrtes Bild");

    const double width_m = image.cols / pixels_per_meter;
    const double height_m = image.rows / ppm_v();
    const bool model = model_scale > 0;
    const double svg_w = model ? width_m * 1000 / model_scale : width_m * 1000;
    const double svg_h = model ? height_m * 1000 / model_scale : height_m * 1000;
    if (!std::isfinite(svg_w) || !std::isfinite(svg_h))
        throw WriteError("Die Größe der SVG-Vorlage ist keine endliche Zahl");
    const std::string unit_label = model ? "mm Modellmass" : "mm Realmass";
    const double hw = svg_w / 2;
    const double hh = svg_h / 2;
    const double rx = svg_w + 2;

    std::vector<uchar> png;
    bool encoded = false;
    try {
        encoded = cv::imencode(".png", image, png);
    } catch (const cv::Exception&) {
        encoded = false;
    }
    if (!encoded)
        throw WriteError("Das Bild konnte für die SVG-Vorlage nicht als PNG kodiert werden");
    const QByteArray base64 =
        QByteArray::fromRawData(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()))
            .toBase64();

    const std::string w2 = fixed(svg_w, 2);
    const std::string h2 = fixed(svg_h, 2);
    const std::string rx2 = fixed(rx, 2);
    const std::string hh2 = fixed(hh, 2);
    const std::string lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")",
        R"(     width=")" + w2 + R"(mm" height=")" + h2 + R"(mm")",
        R"(     viewBox="0 0 )" + w2 + " " + h2 + R"(">)",
        R"(  <image x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(")",
        R"(         xlink:href="data:image/png;base64,)" + base64.toStdString() + R"("/>)",
        R"(  <rect x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(")",
        R"(        fill="none" stroke="#ff0000" stroke-width="0.5"/>)",
        R"(  <text x=")" + fixed(hw, 2) + R"(" y="-2" text-anchor="middle")",
        R"(        font-size="3" fill="#ff0000">)" + fixed(width_m, 2) + "m (" + fixed(svg_w, 1) + " " +
            unit_label + ")</text>",
        R"(  <text x=")" + rx2 + R"(" y=")" + hh2 + R"(" text-anchor="start")",
        R"(        font-size="3" fill="#ff0000")",
        R"(        transform="rotate(90,)" + rx2 + "," + hh2 + ")\">" + fixed(height_m, 2) + "m (" +
            fixed(svg_h, 1) + " " + unit_label + ")</text>",
        "</svg>",
    };
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += TEXT_LINE_END;
    }
    return text;
}

std::string Project::_save_svg(const std::string& svg_path) const
{
    try {
        return write_file_safely(svg_path, _svg_document());
    } catch (const WriteError& e) {
        return e.what();
    }
}

}  // namespace trevanox
