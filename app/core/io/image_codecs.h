#pragma once
// OpenCV's image codecs pull in about 120 shared libraries (GDAL, HDF5,
// OpenEXR …) that would all be loaded before the window can show. The program
// loads them on the first image it reads or writes instead; these two calls
// are the only way the program reaches the codecs.

#include <optional>
#include <string>
#include <vector>

#include <opencv2/core/mat.hpp>

namespace trevanox {

// As cv::imread: the decoded image, empty when no reader knows the data or the
// codecs cannot be loaded. Throws what cv::imread throws.
cv::Mat decode_image_file(const std::string& path, int flags);

// As cv::imencode: false when the encoding fails or the codecs cannot be
// loaded. Throws what cv::imencode throws.
bool encode_image_bytes(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
                        const std::vector<int>& params);

// Why the codecs could not be loaded; nothing once they are (loads them).
std::optional<std::string> image_codecs_error();

}  // namespace trevanox
