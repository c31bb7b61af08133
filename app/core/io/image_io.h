#pragma once
// Reading images from outside data without ever letting the image library
// take the program down: the size in the file's header is checked against a
// limit derived from the machine's memory before anything is decoded, and
// every failure of the decoder becomes a German description.

#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core/mat.hpp>

namespace trevanox {

// Width and height as a file's header states them.
struct ImageHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The size stated in the header of a PNG, JPEG, BMP, TIFF, WebP or PNM file,
// read from its first bytes; absent for other formats or a header that cannot
// be read.
std::optional<ImageHeader> read_image_header(const std::string& path);

// The largest number of pixels the program decodes: the image, its
// rectification and the views' copies must fit into the machine's memory.
// Never above the decoder's own limit of 2^30 pixels.
std::int64_t decoded_pixel_limit();

// Outcome of reading an image: the 3-channel BGR image, or none with a German
// sentence saying why (empty when the data simply is no image it can read).
struct ImageRead {
    cv::Mat image;
    std::string error;
    bool ok() const { return !image.empty(); }
};

// Reads the image at `path` as 3-channel BGR. Reads only JPEG, PNG, TIFF,
// BMP, WebP and PNM files (by their first bytes, whatever the name). Refuses
// files that are not regular files (a FIFO would block forever), images larger than
// `pixel_limit` pixels (decoded_pixel_limit() when 0), and catches
// everything the decoder throws.
ImageRead read_image_file(const std::string& path, std::int64_t pixel_limit = 0);

}  // namespace trevanox
