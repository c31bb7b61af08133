#pragma once
// A small writer of DXF R2010 (AC1024) text files: the header, the standard
// tables, the model and paper space blocks, the entities LINE, CIRCLE, ARC,
// LWPOLYLINE, TEXT and IMAGE (a referenced raster with its IMAGEDEF), and the
// objects a CAD program expects (root dictionary, groups, layouts, image
// dictionary and raster variables). All entities go to model space.
//
// Numbers are written locale-free with round-trip precision; texts as UTF-8,
// as R2010 files are. The document is collected in memory and turned into one
// string at the end; the caller writes it to disk.

#include <string>
#include <variant>
#include <vector>

namespace trevanox::dxf {

// AutoCAD Color Index values with a special meaning.
inline constexpr int COLOR_BYBLOCK = 0;
inline constexpr int COLOR_BYLAYER = 256;

// $INSUNITS values used here.
inline constexpr int UNITS_NONE = 0;
inline constexpr int UNITS_MILLIMETERS = 4;

// TEXT alignment (group codes 72 and 73).
enum class HAlign { Left = 0, Center = 1, Right = 2 };
enum class VAlign { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

// Layer and colour of an entity. A colour of 1..255 is written explicitly
// (group 62); COLOR_BYLAYER (or any value outside 0..256) writes none.
struct Props {
    std::string layer = "0";
    int color = COLOR_BYLAYER;
};

// One vertex of a lightweight polyline. The bulge belongs to the segment that
// starts at this vertex: tan(included angle / 4), positive counter-clockwise.
struct LwVertex {
    double x = 0.0;
    double y = 0.0;
    double start_width = 0.0;
    double end_width = 0.0;
    double bulge = 0.0;
};

class Document {
public:
    // A document with the layer "0" (colour 7) and millimetres as units.
    Document();

    void set_insunits(int units) { insunits_ = units; }
    // The area the initial view shows; without it the view is the unit square.
    void set_view(double min_x, double min_y, double max_x, double max_y);

    // Adds a layer; false, and nothing added, when a layer of that name exists
    // (compared case-insensitively, as DXF does) or the name is not a valid
    // DXF table name. A colour outside 1..255 becomes 7.
    bool add_layer(const std::string& name, int color = 7);
    bool has_layer(const std::string& name) const;

    // Whether DXF accepts `name` as a table name: not empty, no control
    // characters and none of < > / \ " : ; ? * | , = `
    static bool is_valid_name(const std::string& name);
    // Case-insensitive comparison of names, for any script (Unicode case folding).
    static bool same_name(const std::string& a, const std::string& b);

    void add_line(double x1, double y1, double x2, double y2, const Props& props = {});
    void add_circle(double cx, double cy, double radius, const Props& props = {});
    // Counter-clockwise from start_deg to end_deg.
    void add_arc(double cx, double cy, double radius, double start_deg, double end_deg,
                 const Props& props = {});
    void add_lwpolyline(std::vector<LwVertex> vertices, bool closed, const Props& props = {});
    // (x, y) is the insertion point for Left/Baseline and the alignment point
    // for every other alignment. Line breaks and other control characters in
    // `text` become blanks.
    void add_text(const std::string& text, double x, double y, double height, double rotation_deg = 0.0,
                  HAlign halign = HAlign::Left, VAlign valign = VAlign::Baseline, const Props& props = {});
    // A referenced raster image of width_px × height_px pixels whose lower-left
    // corner lies at (x, y) and which spans width × height drawing units.
    // False, and nothing added, when the path is empty or a size is not positive
    // and finite.
    bool add_image(const std::string& path, int width_px, int height_px, double x, double y, double width,
                   double height, const Props& props = {});

    std::size_t entity_count() const { return entities_.size(); }

    // The whole DXF file text, lines separated by "\n".
    std::string to_string() const;

private:
    struct Line {
        double x1, y1, x2, y2;
    };
    struct Circle {
        double cx, cy, radius;
    };
    struct Arc {
        double cx, cy, radius, start_deg, end_deg;
    };
    struct LwPolyline {
        std::vector<LwVertex> vertices;
        bool closed;
    };
    struct Text {
        std::string text;
        double x, y, height, rotation_deg;
        HAlign halign;
        VAlign valign;
    };
    struct Image {
        std::string path;
        int width_px, height_px;
        double x, y, width, height;
    };
    using Shape = std::variant<Line, Circle, Arc, LwPolyline, Text, Image>;
    struct Entity {
        Props props;
        Shape shape;
    };
    struct LayerRecord {
        std::string name;
        int color;
    };

    class Writer;

    int insunits_ = UNITS_MILLIMETERS;
    bool has_view_ = false;
    double view_[4] = {0.0, 0.0, 1.0, 1.0};
    std::vector<LayerRecord> layers_;
    std::vector<Entity> entities_;
};

}  // namespace trevanox::dxf
