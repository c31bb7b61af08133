/*
 * Finds OpenCV's imread and imencode at run time and calls them through function pointers. The
 * public functions all go through codecs(), whose first call loads the library and fills one
 * constant table that later calls share. A failed load is not retried: decoding then yields an
 * empty image and encoding false.
 */
#include "core/io/image_codecs.h"

#include <dlfcn.h>

#include <cstdio>

namespace trevanox {

namespace {

using ReadFunction = cv::Mat (*)(const std::string&, int);
using EncodeFunction = bool (*)(const std::string&, const cv::_InputArray&, std::vector<uchar>&,
                                const std::vector<int>&);

struct Codecs {
    ReadFunction read = nullptr;
    EncodeFunction encode = nullptr;
    std::string error;
};

// The library's functions by their exported names (the C++ names of
// cv::imread and cv::imencode as this compiler writes them). Loaded once, on
// whichever thread asks first, and never unloaded.
const Codecs& codecs()
{
    static const Codecs loaded = [] {
        Codecs c;
        // RTLD_NOW makes unresolved symbols fail here, with a reason, instead of at a later call.
        void* library = dlopen(TREVANOX_IMGCODECS_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // Reading dlerror() clears it, so the pointer is kept; std::string cannot take a null
            // one.
            const char* reason = dlerror();
            c.error = reason ? reason : TREVANOX_IMGCODECS_LIBRARY;
        } else {
            // Nothing checks these casts: the pointer types must match the parameters encoded in
            // the exported names.
            c.read = reinterpret_cast<ReadFunction>(
                dlsym(library, "_ZN2cv6imreadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEi"));
            c.encode = reinterpret_cast<EncodeFunction>(
                dlsym(library, "_ZN2cv8imencodeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_"
                               "InputArrayERSt6vectorIhSaIhEERKSB_IiSaIiEE"));
            // A pointer that was found stays usable: without imencode, reading still works
            // although the error is set.
            if (!c.read || !c.encode)
                c.error = std::string("imread or imencode missing in ") + TREVANOX_IMGCODECS_LIBRARY;
        }
        if (!c.error.empty())
            std::fprintf(stderr, "Bildcodecs nicht geladen: %s\n", c.error.c_str());
        return c;
    }();
    return loaded;
}

}  // namespace

cv::Mat decode_image_file(const std::string& path, int flags)
{
    const Codecs& c = codecs();
    return c.read ? c.read(path, flags) : cv::Mat();
}

bool encode_image_bytes(const std::string& extension, const cv::Mat& image, std::vector<uchar>& bytes,
                        const std::vector<int>& params)
{
    const Codecs& c = codecs();
    return c.encode && c.encode(extension, image, bytes, params);
}

std::optional<std::string> image_codecs_error()
{
    const Codecs& c = codecs();
    if (c.error.empty())
        return std::nullopt;
    return c.error;
}

}  // namespace trevanox
