// Fuzz target: a project file as text, loaded beside a small image. A file
// that loads must also be savable: the JSON, the SVG template, the DXF and
// the cutting template are all built in memory, and none may fail.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>

#include "core/io/dxf_export.h"
#include "core/io/json_writer.h"
#include "core/project/project.h"
#include "core/io/svg_export.h"

using namespace trevanox;

namespace {

// A folder with the images a project may name: "bild.png" and "quelle.png".
const QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    static const bool images = [] {
        const cv::Mat image(12, 16, CV_8UC3, cv::Scalar(30, 90, 150));
        return cv::imwrite(dir.filePath("bild.png").toStdString(), image) &&
               cv::imwrite(dir.filePath("quelle.png").toStdString(), image);
    }();
    (void)images;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = folder().filePath("projekt.json");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    Project project;
    try {
        project = Project::load(path.toStdString());
    } catch (const FormatError&) {
        return 0;  // refused with a message: fine
    }
    if (!project.has_active_image())
        project.rectified_full = cv::Mat(12, 16, CV_8UC3, cv::Scalar(30, 90, 150));
    const std::string image_path = folder().filePath("bild.png").toStdString();
    try {
        write_json(project._project_dict(image_path));
        if (project.pixels_per_meter > 0) {
            (void)project._svg_document();
            (void)build_project_dxf(project, image_path);
            (void)cutting_svg_document(project);
        }
    } catch (const std::exception& e) {
        // A project that loads but cannot be saved.
        std::fprintf(stderr, "loaded but not savable: %s\n", e.what());
        std::abort();
    }
    return 0;
}
