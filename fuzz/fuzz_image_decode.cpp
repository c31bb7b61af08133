// Fuzz target: the bytes of an image file, read the way the program reads
// photographs and rectified images. Nothing may crash or throw; the limit is
// kept small so that the fuzzer does not spend its time on huge images.

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "core/io/image_io.h"

using namespace trevanox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath("bild");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    (void)read_image_header(path.toStdString());
    const ImageRead read = read_image_file(path.toStdString(), std::int64_t(1) << 22);
    if (read.ok() && (read.image.type() != CV_8UC3 || read.image.total() > (std::size_t(1) << 22)))
        std::abort();
    return 0;
}
