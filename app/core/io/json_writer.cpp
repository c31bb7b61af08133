/*
 * Turns a JSON value into indented text by walking it recursively and appending to a single
 * string. Two things travel down with the recursion: the depth, which sets the indentation, and a
 * readable path to the current value, which is used only in error texts. Keys and string values
 * share one escaping routine that also checks their UTF-8. A value that can't be written throws
 * WriteError from wherever the walk stands, and the text built so far is lost with the writer.
 */
#include "core/io/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/format.h"
#include "core/text.h"

namespace trevanox {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], 0 when invalid.
std::size_t utf8_sequence_length(const std::string& text, std::size_t i)
{
    // char may be signed, and then bytes from 0x80 up would be negative and the comparisons below
    // would go wrong.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    // The high bits of the lead byte give the length, the remaining bits start the code point. For
    // C3 A9, C3 gives length 2 and code 3, and the loop then forms (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A continuation byte without a lead (0x80 to 0xBF), or a byte from 0xF8 up.
        return 0;
    }
    // A sequence cut off by the end of the text must be refused before the loop reads its bytes.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // which is below 0x80, and is refused as overlong. Entries 0 and 1 only fill the table.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;  // overlong form, beyond Unicode, or a surrogate
    return length;
}

// How error texts name a value: "measurements"[0]."dist_px", or "Wert" for the top level.
std::string named(const std::string& where)
{
    return where.empty() ? CoreText::str(CoreText::tr("Wert")) : where;
}

// Holds the text of one document. value() picks the routine for each kind, and object() and
// array() call value() again for their contents with depth + 1 and an extended path.
class Writer {
public:
    std::string out;

    void value(const Json& v, int depth, const std::string& where)
    {
        switch (v.type()) {
        case Json::value_t::object:
            object(v, depth, where);
            break;
        case Json::value_t::array:
            array(v, depth, where);
            break;
        case Json::value_t::string:
            string(v.get_ref<const std::string&>(), where);
            break;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::null:
            out += "null";
            break;
        case Json::value_t::number_integer:
            integer(v.get<std::int64_t>());
            break;
        case Json::value_t::number_unsigned:
            integer(v.get<std::uint64_t>());
            break;
        case Json::value_t::number_float: {
            const double d = v.get<double>();
            // JSON has no notation for infinities or NaN, so they have to be caught before
            // anything is appended.
            if (!std::isfinite(d))
                throw WriteError(
                    CoreText::str(CoreText::tr("%1 ist keine endliche Zahl (%2) und kann nicht gespeichert werden")
                                      .arg(CoreText::q(named(where)), CoreText::q(shortest(d)))));
            out += shortest(d);
            break;
        }
        default:
            throw WriteError(CoreText::str(CoreText::tr("%1 hat eine Art, die in JSON nicht geschrieben werden kann")
                                               .arg(CoreText::q(named(where)))));
        }
    }

private:
    void newline(int depth)
    {
        // Starts a new line at the given level: depth 2 gives the line end and four spaces. The
        // containers pass depth + 1 for their contents and depth for the closing bracket, which
        // lines it up with the line that opened it.
        out += TEXT_LINE_END;
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void object(const Json& v, int depth, const std::string& where)
    {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += '{';
        bool first = true;
        // Json is an ordered type, so members are written in the order they were inserted.
        for (const auto& [key, member] : v.items()) {
            if (!first)
                out += ',';
            first = false;
            newline(depth + 1);
            // Inside "measurements"[0] the key dist_px gives "measurements"[0]."dist_px". At the
            // top level there is no leading dot.
            const std::string member_where = (where.empty() ? "" : where + ".") + "\"" + key + "\"";
            string(key, member_where);
            out += ": ";
            value(member, depth + 1, member_where);
        }
        newline(depth);
        out += '}';
    }

    void array(const Json& v, int depth, const std::string& where)
    {
        if (v.empty()) {
            out += "[]";
            return;
        }
        out += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(depth + 1);
            // named() supplies a word for an empty path, so an element of a top-level array is
            // reported as "Wert"[0] without the quotes, not as a bare [0].
            value(v[i], depth + 1, named(where) + "[" + std::to_string(i) + "]");
        }
        newline(depth);
        out += ']';
    }

    // A template, so that unsigned values above the int64 maximum are written without a signed
    // conversion.
    template <typename I>
    void integer(I n)
    {
        // A 64-bit integer takes at most 20 characters, so to_chars can't run out of room and its
        // error code may be ignored. It writes no terminating zero, hence the append up to `end`.
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
        (void)ec;
        out.append(buf, end);
    }

    void string(const std::string& text, const std::string& where)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out += '"';
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                // The whole sequence is copied and skipped at once, so the loop always resumes at
                // the start of a character and never in the middle of one.
                const std::size_t length = utf8_sequence_length(text, i);
                if (length == 0)
                    throw WriteError(CoreText::str(CoreText::tr("%1 enthält Text, der kein gültiges UTF-8 ist")
                                                       .arg(CoreText::q(named(where)))));
                out.append(text, i, length);
                i += length;
                continue;
            }
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // JSON forbids raw control characters in strings. Those without a short form get
                // four hex digits: 0x1F has the halves 1 and f, which follow the fixed 00.
                if (c < 0x20) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0x0F];
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
        }
        out += '"';
    }
};

}  // namespace

std::string write_json(const Json& value)
{
    Writer writer;
    writer.value(value, 0, "");
    // `out` is a member, so without the move the return would copy the whole text.
    return std::move(writer.out);
}

}  // namespace trevanox
