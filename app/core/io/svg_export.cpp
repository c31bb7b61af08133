// The SVG template: the rectified image at the facade's real size (or its
// size at the model scale) in millimetres, stretched over exactly that area
// at (0, 0), a red frame and two red dimension texts beside it. The page
// extends past the image just far enough that the texts and the frame's
// stroke lie on it.

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/io/file_writer.h"
#include "core/io/image_codecs.h"
#include "core/format.h"
#include "core/io/json_writer.h"
#include "core/project/project.h"
#include "core/io/svg_export.h"
#include "core/text.h"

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

void append_base64(std::string& out, const unsigned char* bytes, std::size_t size)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t start = out.size();
    out.resize(start + base64_size(size));
    char* o = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
        *o++ = alphabet[v >> 18];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = alphabet[(v >> 6) & 63];
        *o++ = alphabet[v & 63];
    }
    if (i < size) {
        const bool two = i + 1 < size;
        const unsigned v = unsigned(bytes[i]) << 16 | (two ? unsigned(bytes[i + 1]) << 8 : 0u);
        *o++ = alphabet[v >> 18];
        *o++ = alphabet[(v >> 12) & 63];
        *o++ = two ? alphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

std::string relative_url(const std::string& file_name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url;
    for (const char c : file_name) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            url += c;
        } else {
            url += '%';
            url += hex[b >> 4];
            url += hex[b & 15];
        }
    }
    return url;
}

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

std::string Project::_svg_document(const std::vector<uchar>* png, const std::string& image_file) const
{
    const cv::Mat& image = active_image();
    if (image.empty() || pixels_per_meter <= 0)
        throw WriteError(CoreText::str(CoreText::tr("Die SVG-Vorlage braucht ein kalibriertes, entzerrtes Bild")));

    const double width_m = image.cols / pixels_per_meter;
    const double height_m = image.rows / ppm_v();
    const bool model = model_scale > 0;
    const double svg_w = model ? width_m * 1000 / model_scale : width_m * 1000;
    const double svg_h = model ? height_m * 1000 / model_scale : height_m * 1000;
    if (!std::isfinite(svg_w) || !std::isfinite(svg_h))
        throw WriteError(CoreText::str(CoreText::tr("Die Größe der SVG-Vorlage ist keine endliche Zahl")));
    const std::string unit_label = model ? "mm Modellmass" : "mm Realmass";
    const double hw = svg_w / 2;
    const double hh = svg_h / 2;
    const double rx = svg_w + 2;

    std::vector<uchar> own_png;
    if (!png) {
        bool encoded = false;
        try {
            encoded = encode_image_bytes(".png", image, own_png, {cv::IMWRITE_PNG_COMPRESSION, 3});
        } catch (const cv::Exception&) {
            encoded = false;
        }
        if (!encoded)
            throw WriteError(CoreText::str(CoreText::tr("Das Bild konnte für die SVG-Vorlage nicht als PNG kodiert werden")));
        png = &own_png;
    }
    static constexpr std::string_view data_prefix = "data:image/png;base64,";
    const bool embedded =
        image_file.empty() || data_prefix.size() + base64_size(png->size()) <= SVG_MAX_EMBEDDED_BYTES;

    const std::string width_text = fixed(width_m, 2) + "m (" + fixed(svg_w, 1) + " " + unit_label + ")";
    const std::string height_text = fixed(height_m, 2) + "m (" + fixed(svg_h, 1) + " " + unit_label + ")";
    const SvgPage page = svg_template_page(svg_w, svg_h, width_text, height_text);
    const std::string page_w = fixed(page.width, 2);
    const std::string page_h = fixed(page.height, 2);

    const std::string w2 = fixed(svg_w, 2);
    const std::string h2 = fixed(svg_h, 2);
    const std::string rx2 = fixed(rx, 2);
    const std::string hh2 = fixed(hh, 2);
    // The text is put together in one buffer of its final size: the embedded
    // image is most of it.
    const std::string head[] = {
        R"(<?xml version="1.0" encoding="UTF-8"?>)",
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")",
        R"(     width=")" + page_w + R"(mm" height=")" + page_h + R"(mm")",
        R"(     viewBox=")" + fixed(page.x, 2) + " " + fixed(page.y, 2) + " " + page_w + " " + page_h + R"(">)",
        // "none": an anisotropic scale stretches the image to the page instead
        // of keeping its pixel aspect inside it.
        R"(  <image x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(" preserveAspectRatio="none")",
    };
    const std::string tail[] = {
        R"(  <rect x="0" y="0" width=")" + w2 + R"(" height=")" + h2 + R"(")",
        R"(        fill="none" stroke="#ff0000" stroke-width="0.5"/>)",
        R"(  <text x=")" + fixed(hw, 2) + R"(" y="-2" text-anchor="middle")",
        R"(        font-size="3" fill="#ff0000">)" + width_text + "</text>",
        R"(  <text x=")" + rx2 + R"(" y=")" + hh2 + R"(" text-anchor="start")",
        R"(        font-size="3" fill="#ff0000")",
        R"(        transform="rotate(90,)" + rx2 + "," + hh2 + ")\">" + height_text + "</text>",
        "</svg>",
    };
    const std::string_view image_open = R"(         xlink:href=")";
    const std::string_view image_close = R"("/>)";
    const std::string line_end = TEXT_LINE_END;
    const std::string href = embedded ? std::string() : relative_url(image_file);
    std::size_t size = image_open.size() + image_close.size() + line_end.size() +
                       (embedded ? data_prefix.size() + base64_size(png->size()) : href.size());
    for (const std::string& line : head)
        size += line.size() + line_end.size();
    for (const std::string& line : tail)
        size += line.size() + line_end.size();

    std::string text;
    text.reserve(size);
    for (const std::string& line : head)
        text.append(line).append(line_end);
    text.append(image_open);
    if (embedded) {
        text.append(data_prefix);
        append_base64(text, png->data(), png->size());
    } else {
        text.append(href);
    }
    text.append(image_close).append(line_end);
    for (const std::string& line : tail)
        text.append(line).append(line_end);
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
