#include "core/io/image_io.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <opencv2/imgcodecs.hpp>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "core/io/image_codecs.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Bytes the program holds per pixel of a photograph: the BGR image, the
// views' copies and the rectification, which is usually somewhat larger.
constexpr std::int64_t BYTES_PER_PIXEL = 16;
// The decoder's own limit; beyond it imread throws.
constexpr std::int64_t DECODER_PIXEL_LIMIT = std::int64_t(1) << 30;

std::int64_t physical_memory()
{
#if defined(_WIN32)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        return static_cast<std::int64_t>(status.ullTotalPhys);
    return 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return static_cast<std::int64_t>(pages) * page_size;
#endif
}

std::uint32_t big_endian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::uint32_t little_endian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// Reads `count` bytes at `offset`; false when the file is shorter.
bool read_at(QFile& file, qint64 offset, unsigned char* out, qint64 count)
{
    return file.seek(offset) && file.read(reinterpret_cast<char*>(out), count) == count;
}

std::optional<ImageHeader> jpeg_header(QFile& file)
{
    // Walk the segments up to the first start-of-frame marker.
    qint64 offset = 2;
    for (int segments = 0; segments < 10000; ++segments) {
        unsigned char marker[4];
        if (!read_at(file, offset, marker, 4) || marker[0] != 0xFF)
            return std::nullopt;
        const unsigned char type = marker[1];
        if (type == 0xFF) {  // fill byte
            ++offset;
            continue;
        }
        const bool start_of_frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
        if (start_of_frame) {
            unsigned char frame[5];
            if (!read_at(file, offset + 4, frame, 5))
                return std::nullopt;
            return ImageHeader{big_endian(frame + 3, 2), big_endian(frame + 1, 2)};
        }
        if (type == 0xD8 || (type >= 0xD0 && type <= 0xD7) || type == 0x01) {
            offset += 2;  // markers without a length
            continue;
        }
        if (type == 0xD9 || type == 0xDA)
            return std::nullopt;  // image data before any frame header
        offset += 2 + big_endian(marker + 2, 2);
    }
    return std::nullopt;
}

std::optional<ImageHeader> tiff_header(QFile& file, bool little)
{
    const auto number = [little](const unsigned char* p, int bytes) {
        return little ? little_endian(p, bytes) : big_endian(p, bytes);
    };
    unsigned char head[8];
    if (!read_at(file, 0, head, 8))
        return std::nullopt;
    const qint64 ifd = number(head + 4, 4);
    unsigned char count_bytes[2];
    if (!read_at(file, ifd, count_bytes, 2))
        return std::nullopt;
    const int count = static_cast<int>(number(count_bytes, 2));
    ImageHeader header;
    for (int i = 0; i < count; ++i) {
        unsigned char entry[12];
        if (!read_at(file, ifd + 2 + 12 * qint64(i), entry, 12))
            return std::nullopt;
        const std::uint32_t tag = number(entry, 2);
        const std::uint32_t type = number(entry + 2, 2);
        if (tag != 256 && tag != 257)
            continue;
        // SHORT or LONG, held in the entry's value field.
        const std::int64_t value = type == 3 ? number(entry + 8, 2) : type == 4 ? number(entry + 8, 4) : -1;
        if (value < 0)
            return std::nullopt;
        (tag == 256 ? header.width : header.height) = value;
    }
    if (header.width == 0 && header.height == 0)
        return std::nullopt;
    return header;
}

// The size in a PNM header ("P1" to "P6": width and height as the first two
// numbers after the magic, blanks and "#" comments between them) or a PAM
// header ("P7": "WIDTH" and "HEIGHT" lines before "ENDHDR").
std::optional<ImageHeader> pnm_header(QFile& file)
{
    constexpr qint64 HEADER_BYTES = 4096;
    const QByteArray head = file.read(HEADER_BYTES);
    if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '7')
        return std::nullopt;
    std::size_t at = 2;
    const auto size = static_cast<std::size_t>(head.size());
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    // The next word of the header, comments skipped; empty at its end.
    const auto word = [&]() -> std::string {
        for (;;) {
            while (at < size && blank(head[at]))
                ++at;
            if (at < size && head[at] == '#') {
                while (at < size && head[at] != '\n' && head[at] != '\r')
                    ++at;
                continue;
            }
            break;
        }
        const std::size_t start = at;
        while (at < size && !blank(head[at]) && head[at] != '#')
            ++at;
        return std::string(head.constData() + start, at - start);
    };
    const auto number = [](const std::string& text) -> std::optional<std::int64_t> {
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < 0)
            return std::nullopt;
        return value;
    };
    if (at < size && !blank(head[at]) && head[at] != '#')
        return std::nullopt;  // the magic is two characters
    if (head[1] != '7') {
        const auto width = number(word());
        const auto height = number(word());
        if (!width || !height)
            return std::nullopt;
        return ImageHeader{*width, *height};
    }
    ImageHeader header;
    for (std::string key = word(); !key.empty() && key != "ENDHDR"; key = word()) {
        if (key == "WIDTH" || key == "HEIGHT") {
            const auto value = number(word());
            if (!value)
                return std::nullopt;
            (key == "WIDTH" ? header.width : header.height) = *value;
        }
    }
    if (header.width == 0 && header.height == 0)
        return std::nullopt;
    return header;
}

// The size in a WebP file's first chunk: lossy ("VP8 "), lossless ("VP8L")
// or extended ("VP8X", the canvas).
std::optional<ImageHeader> webp_header(const unsigned char* head, qint64 got)
{
    if (got < 30)
        return std::nullopt;
    const unsigned char* chunk = head + 12;
    const unsigned char* data = head + 20;
    if (std::memcmp(chunk, "VP8 ", 4) == 0 && data[3] == 0x9D && data[4] == 0x01 && data[5] == 0x2A)
        return ImageHeader{little_endian(data + 6, 2) & 0x3FFF, little_endian(data + 8, 2) & 0x3FFF};
    if (std::memcmp(chunk, "VP8L", 4) == 0 && data[0] == 0x2F) {
        const std::uint32_t bits = little_endian(data + 1, 4);
        return ImageHeader{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (std::memcmp(chunk, "VP8X", 4) == 0)
        return ImageHeader{std::int64_t(little_endian(data + 4, 3)) + 1, std::int64_t(little_endian(data + 7, 3)) + 1};
    return std::nullopt;
}

// Whether the file starts like a photograph format the program reads: JPEG,
// PNG, TIFF, BMP, WebP or PNM. The image library picks its decoder by these
// bytes alone, and some of its other decoders abort the program on broken
// data, so nothing else reaches it. Its WebP and PNM decoders check more than
// the first bytes; when that check fails, the medical-image decoder, which
// looks for "DICM" at byte 128, is tried next, so those files must not carry
// that mark. The decoders of the other formats are chosen by the first bytes
// before it is asked.
constexpr std::size_t PHOTO_HEAD_BYTES = 132;

bool is_photo_format(const unsigned char* head, qint64 got)
{
    const auto starts = [&](const char* magic, std::size_t n, std::size_t at = 0) {
        return got >= qint64(at + n) && std::memcmp(head + at, magic, n) == 0;
    };
    if (starts("\xFF\xD8\xFF", 3) || starts("\x89PNG\r\n\x1a\n", 8) || starts("II*\0", 4) || starts("MM\0*", 4) ||
        starts("BM", 2))
        return true;
    const bool webp_or_pnm = (starts("RIFF", 4) && starts("WEBP", 4, 8)) ||
                             (got >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7');
    return webp_or_pnm && !starts("DICM", 4, 128);
}

}  // namespace

std::optional<ImageHeader> read_image_header(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    unsigned char head[30] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(head), sizeof head);
    if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageHeader{big_endian(head + 16, 4), big_endian(head + 20, 4)};
    if (got >= 4 && head[0] == 0xFF && head[1] == 0xD8)
        return jpeg_header(file);
    if (got >= 26 && head[0] == 'B' && head[1] == 'M') {
        const auto height = static_cast<std::int32_t>(little_endian(head + 22, 4));
        return ImageHeader{static_cast<std::int32_t>(little_endian(head + 18, 4)),
                           height < 0 ? -std::int64_t(height) : height};
    }
    if (got >= 8 && head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0)
        return tiff_header(file, true);
    if (got >= 8 && head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)
        return tiff_header(file, false);
    if (got >= 16 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return webp_header(head, got);
    if (got >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7')
        return file.seek(0) ? pnm_header(file) : std::nullopt;
    return std::nullopt;
}

std::int64_t decoded_pixel_limit()
{
    const std::int64_t memory = physical_memory();
    if (memory <= 0)
        return DECODER_PIXEL_LIMIT;
    // Half of the memory for the photograph and what is made from it.
    return std::clamp<std::int64_t>(memory / 2 / BYTES_PER_PIXEL, 1 << 20, DECODER_PIXEL_LIMIT);
}

namespace {

std::string too_large_text(std::int64_t width, std::int64_t height, std::int64_t pixel_limit)
{
    return CoreText::str(
        CoreText::tr("Das Bild ist zu groß: %1 × %2 Pixel, höchstens %3 Millionen Pixel sind möglich.")
            .arg(width)
            .arg(height)
            .arg(pixel_limit / 1000000));
}

}  // namespace

ImageRead read_image_file(const std::string& path, std::int64_t pixel_limit)
{
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists())
        return {{}, CoreText::str(CoreText::tr("Die Datei existiert nicht."))};
    if (!info.isFile())
        return {{}, CoreText::str(CoreText::tr("Das ist keine gewöhnliche Datei."))};
    if (pixel_limit <= 0)
        pixel_limit = decoded_pixel_limit();
    if (const auto header = read_image_header(path)) {
        // Header fields reach 2^32 - 1: compare without multiplying them.
        const bool too_large = header->width > 0 && header->height > 0 && header->height > pixel_limit / header->width;
        if (too_large)
            return {{}, too_large_text(header->width, header->height, pixel_limit)};
    }
    {
        QFile file(info.filePath());
        unsigned char head[PHOTO_HEAD_BYTES] = {};
        const qint64 got = file.open(QIODevice::ReadOnly) ? file.read(reinterpret_cast<char*>(head), sizeof head) : 0;
        if (!is_photo_format(head, got))
            return {};  // no photograph the program reads
    }
    try {
        cv::Mat image = decode_image_file(QFile::encodeName(info.filePath()).toStdString(), cv::IMREAD_COLOR);
        if (image.empty())
            return {};  // no reader knows the data: nothing more to say
        // A header that could not be read here holds the image to the limit once decoded.
        if (static_cast<std::int64_t>(image.total()) > pixel_limit)
            return {{}, too_large_text(image.cols, image.rows, pixel_limit)};
        return {std::move(image), {}};
    } catch (const cv::Exception&) {
        // The decoder refuses sizes beyond its own limit and broken data by throwing.
        return {{}, CoreText::str(CoreText::tr("Das Bild ist beschädigt oder zu groß."))};
    } catch (const std::bad_alloc&) {
        return {{}, CoreText::str(CoreText::tr("Nicht genug Arbeitsspeicher für das Bild."))};
    }
}

}  // namespace trevanox
