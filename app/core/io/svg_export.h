#pragma once
// The two SVG files of a project: the template (the rectified image at paper
// size with a frame and dimension texts, written by Project::_svg_document)
// and the cutting template (only the traced drawing, in millimetres).

#include <cstddef>
#include <string>

#include "core/project/project.h"

namespace trevanox {

// The template's page in user units (millimetres): the viewBox origin and the
// page size. The image keeps (0, 0) and its exact size inside it.
struct SvgPage {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// The longest image reference the template embeds, in bytes of its
// attribute value ("data:image/png;base64,..."). The XML parser most SVG
// readers are built on stops near 10,000,000 bytes ("Couldn't find end of
// Start Tag image"; the exact point shifts by a few kilobytes with what
// precedes it), so this keeps a margin. A longer embedding names the saved
// image file beside the SVG instead.
inline constexpr std::size_t SVG_MAX_EMBEDDED_BYTES = 9'900'000;

// `bytes` Base64-encoded (standard alphabet, padded), appended to `out`.
void append_base64(std::string& out, const unsigned char* bytes, std::size_t size);
inline std::size_t base64_size(std::size_t size) { return (size + 2) / 3 * 4; }

// A file name as a relative URL reference: every byte but letters, digits
// and "-._~" percent-encoded, so it is also safe inside an XML attribute.
std::string relative_url(const std::string& file_name);

// The smallest page in whole millimetres that holds an image of
// `svg_w` × `svg_h` at (0, 0), its frame and the two dimension texts.
SvgPage svg_template_page(double svg_w, double svg_h, const std::string& width_text, const std::string& height_text);

// The cutting template of a calibrated project: a page of the active image's
// size at the model scale, one Inkscape layer per visible drawing layer with
// its name and colour, every element a hairline path without fill (arcs as
// true elliptical arcs). Throws WriteError for an uncalibrated project or
// sizes that are not finite.
std::string cutting_svg_document(const Project& project);

// The cutting template's file for the image path P: "{stem}_zeichnung.svg"
// beside P, where {stem} is P's file name without its last extension.
std::string cutting_svg_path(const std::string& image_path);

}  // namespace trevanox
