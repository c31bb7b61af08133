// The SVG template: the rectified image at the facade's real size (or its
// size at the model scale) in millimetres, stretched over exactly that area
// at (0, 0), a red frame and two red dimension texts beside it. The page
// extends past the image just far enough that the texts and the frame's
// stroke lie on it.

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/file_writer.h"
#include "core/format.h"
#include "core/json_writer.h"
#include "core/project.h"
#include "core/svg_export.h"

namespace trevanox {

namespace {

// The texts are 3 mm high. Their width is not known without the viewer's
// font, so it is taken generously: no common sans-serif font advances more
// than 0.7 em per character on average over digits, letters and blanks.
constexpr double FONT_SIZE = 3.0;
constexpr double ADVANCE_PER_CHARACTER = 0.7 * FONT_SIZE;
constexpr double ASCENT = 1.0 * FONT_SIZE;   // accents included
constexpr double DESCENT = 0.3 * FONT_SIZE;
constexpr double FRAME_HALF_STROKE = 0.25;
constexpr double PAGE_PADDING = 1.0;

std::size_t code_points(const std::string& text)
{
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

double text_length(const std::string& text)
{
    return static_cast<double>(code_points(text)) * ADVANCE_PER_CHARACTER;
}

}  // namespace

SvgPage svg_template_page(double svg_w, double svg_h, const std::string& width_text, const std::string& height_text)
{
    const double hw = svg_w / 2;
    const double hh = svg_h / 2;
    const double rx = svg_w + 2;
    const double half_width_text = text_length(width_text) / 2;
    // The width text is centred on hw with its baseline at y = -2; the height
    // text starts at (rx, hh) and runs downwards, its glyphs' tops to the right.
    const double left = std::min({-FRAME_HALF_STROKE, hw - half_width_text, rx - DESCENT});
    const double top = std::min({-FRAME_HALF_STROKE, -2 - ASCENT, hh});
    const double right = std::max({svg_w + FRAME_HALF_STROKE, hw + half_width_text, rx + ASCENT});
    const double bottom = std::max({svg_h + FRAME_HALF_STROKE, -2 + DESCENT, hh + text_length(height_text)});
    // Whole millimetres, so the page size and the viewBox read the same numbers.
    SvgPage page;
    page.x = std::floor(left - PAGE_PADDING);
    page.y = std::floor(top - PAGE_PADDING);
    page.width = std::ceil(right + PAGE_PADDING) - page.x;
    page.height = std::ceil(bottom + PAGE_PADDING) - page.y;
    return page;
}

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

    const std::string width_text = fixed(width_m, 2) + "m (" + fixed(svg_w, 1) + " " + unit_label + ")";
    const std::string height_text = fixed(height_m, 2) + "m (" + fixed(svg_h, 1) + " " + unit_label + ")";
    const SvgPage page = svg_template_page(svg_w, svg_h, width_text, height_text);
    const std::string page_w = fixed(page.width, 2);
    const std::string page_h = fixed(page.height, 2);

    const std::string w2 = fixed(svg_w, 2);
    const std::string h2 = fixed(svg_h, 2);
    const std::string rx2 = fixed(rx, 2);
    const std::string hh2 = fixed(hh, 2);
    const std::string lines[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")",
        R"(     width=")" + page_w + R"(mm" height=")" + page_h + R"(mm")",
        R"(     viewBox=")" + fixed(page.x, 2) + " " + fixed(page.y, 2) + " " + page_w + " " + page_h + R"(">)",
        // "none": an anisotropic scale stretches the image to the page instead
        // of keeping its pixel aspect inside it.
        R"(  <image x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(" preserveAspectRatio="none")",
        R"(         xlink:href="data:image/png;base64,)" + base64.toStdString() + R"("/>)",
        R"(  <rect x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(")",
        R"(        fill="none" stroke="#ff0000" stroke-width="0.5"/>)",
        R"(  <text x=")" + fixed(hw, 2) + R"(" y="-2" text-anchor="middle")",
        R"(        font-size="3" fill="#ff0000">)" + width_text + "</text>",
        R"(  <text x=")" + rx2 + R"(" y=")" + hh2 + R"(" text-anchor="start")",
        R"(        font-size="3" fill="#ff0000")",
        R"(        transform="rotate(90,)" + rx2 + "," + hh2 + ")\">" + height_text + "</text>",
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
