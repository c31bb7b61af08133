// Fuzz target: the drawing's JSON, read by DrawingModel::from_dict. What it
// accepts must be written again, and the written text must read back to
// itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/drawing/drawing_model.h"
#include "core/io/json_reader.h"
#include "core/io/json_writer.h"

using namespace trevanox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto json = parse_json_quietly(text);
    if (!json)
        return 0;
    std::string written;
    try {
        written = write_json(DrawingModel::from_dict(*json).to_dict());
    } catch (const FormatError&) {
        return 0;
    } catch (const WriteError& e) {
        std::fprintf(stderr, "read but not writable: %s\n", e.what());
        std::abort();
    }
    try {
        const std::string again = write_json(DrawingModel::from_dict(Json::parse(written)).to_dict());
        if (again != written) {
            std::fprintf(stderr, "not stable:\n%s\n---\n%s\n", written.c_str(), again.c_str());
            std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "written drawing does not read back: %s\n", e.what());
        std::abort();
    }
    return 0;
}
