/*
 * Collects layers, a view and entities in a Document and turns them into DXF text on request.
 * to_string builds a Writer over the document; its constructor runs plan, which gives out every
 * handle, and run then appends the sections to one string. The two steps meet through the handle
 * members: layers_ and entities_ of the Writer run parallel to the document's vectors and are
 * matched by index, so the document must not change in between. The section methods build on a few
 * shared helpers, which end in tag, the one place where a code and its value are put into the
 * output.
 */
#include "core/io/dxf_writer.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/format.h"

namespace trevanox::dxf {

namespace {

// Characters AutoCAD refuses in symbol table names.
constexpr std::string_view INVALID_NAME_CHARACTERS = "<>/\\\":;?*|,=`";

bool is_finite_positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// A DXF value is one line: control characters would break the tag structure.
std::string one_line(const std::string& text)
{
    std::string out = text;
    // Bytes are tested as unsigned, because where char is signed the bytes of a UTF-8 umlaut are
    // negative and would count as below 0x20. Each control byte becomes one blank, so a "\r\n"
    // leaves two.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return out;
}

// Takes the lowest hex digit first and puts each next one in front: 26 gives 'A' (26 % 16 = 10),
// then 1, so "1A". The do-while makes 0 come out as "0" and not as an empty string.
std::string hex_handle(unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return out;
}

// The key of an image in ACAD_IMAGE_DICT: the file's stem, made a valid name.
std::string image_name(const std::string& path)
{
    // Only the last extension goes: "plans/site.v2.png" gives "site.v2", and "a;b.png" gives "a_b"
    // after the loop.
    std::string stem = QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    for (char& c : stem)
        if (static_cast<unsigned char>(c) < 0x20 || INVALID_NAME_CHARACTERS.find(c) != std::string_view::npos)
            c = '_';
    // A name such as ".png" has nothing before its last dot, and a dictionary key must not be
    // empty.
    return stem.empty() ? std::string("IMAGE") : stem;
}

}  // namespace

Document::Document()
{
    // header, block and entity_begin refer to layer "0" by name, so its record is there before any
    // add_layer call. Adding "0" again is refused as a duplicate.
    layers_.push_back({"0", 7});
}

void Document::set_view(double min_x, double min_y, double max_x, double max_y)
{
    // One NaN or infinite bound makes the whole call void; a view set earlier stays as it was.
    if (!(std::isfinite(min_x) && std::isfinite(min_y) && std::isfinite(max_x) && std::isfinite(max_y)))
        return;
    // The corners may come in any order: (10, 5) and (0, 0) are stored as 0, 0, 10, 5. vport_table
    // relies on this when it subtracts the minimum from the maximum.
    view_[0] = std::min(min_x, max_x);
    view_[1] = std::min(min_y, max_y);
    view_[2] = std::max(min_x, max_x);
    view_[3] = std::max(min_y, max_y);
    has_view_ = true;
}

bool Document::is_valid_name(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        // The cast lets bytes from 0x80 up pass, so names with non-ASCII letters in UTF-8 are
        // valid.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        if (INVALID_NAME_CHARACTERS.find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool Document::same_name(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool Document::has_layer(const std::string& name) const
{
    return std::any_of(layers_.begin(), layers_.end(),
                       [&](const LayerRecord& layer) { return same_name(layer.name, name); });
}

bool Document::add_layer(const std::string& name, int color)
{
    if (!is_valid_name(name) || has_layer(name))
        return false;
    layers_.push_back({name, (color >= 1 && color <= 255) ? color : 7});
    return true;
}

// Line, circle, arc and polyline data are stored as given, without range checks; a non-finite
// number turns into 0 only when num writes it. The position in entities_ is also the order of
// output.
void Document::add_line(double x1, double y1, double x2, double y2, const Props& props)
{
    entities_.push_back({props, Line{x1, y1, x2, y2}});
}

void Document::add_circle(double cx, double cy, double radius, const Props& props)
{
    entities_.push_back({props, Circle{cx, cy, radius}});
}

void Document::add_arc(double cx, double cy, double radius, double start_deg, double end_deg, const Props& props)
{
    entities_.push_back({props, Arc{cx, cy, radius, start_deg, end_deg}});
}

void Document::add_lwpolyline(std::vector<LwVertex> vertices, bool closed, const Props& props)
{
    entities_.push_back({props, LwPolyline{std::move(vertices), closed}});
}

void Document::add_text(const std::string& text, double x, double y, double height, double rotation_deg,
                        HAlign halign, VAlign valign, const Props& props)
{
    // The text is cleaned here, on the way in, so write can pass it to tag as it is.
    entities_.push_back({props, Text{one_line(text), x, y, height, rotation_deg, halign, valign}});
}

bool Document::add_image(const std::string& path, int width_px, int height_px, double x, double y, double width,
                         double height, const Props& props)
{
    // The position is checked too, since num would otherwise write a non-finite one as 0 and move
    // the image. Pixel counts above 0 are needed later, when write divides the width and height by
    // them.
    if (path.empty() || width_px <= 0 || height_px <= 0 || !is_finite_positive(width) ||
        !is_finite_positive(height) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    entities_.push_back({props, Image{one_line(path), width_px, height_px, x, y, width, height}});
    return true;
}

// Serialises one document. Every handle is assigned before the first tag is
// written, so that owners, reactors and pointers may refer forwards.
class Document::Writer {
public:
    // Holds the document by reference, so it must outlive the Writer. plan runs in the constructor
    // body, when next_ and the handle members are already initialised.
    explicit Writer(const Document& doc) : doc_(doc) { plan(); }

    // To be called once per Writer, as it moves the finished text out. The order of the sections
    // is the one DXF prescribes, and OBJECTS may point back to entities written before it.
    std::string run()
    {
        header();
        classes();
        tables();
        blocks();
        entities();
        objects();
        tag(0, "EOF");
        return std::move(out_);
    }

private:
    // image_def and reactor stay empty for every shape but an image; image_objects uses the empty
    // image_def to tell them apart.
    struct EntityHandles {
        std::string own, image_def, reactor;
    };

    const Document& doc_;
    std::string out_;
    // Starts at 1 because handle 0 means "no object": the tables and the root dictionary name "0"
    // as their owner.
    unsigned next_ = 1;

    std::string root_, groups_, layouts_, image_dict_, image_vars_;
    std::string t_vport_, t_ltype_, t_layer_, t_style_, t_view_, t_ucs_, t_appid_, t_dimstyle_, t_block_record_;
    std::string vport_active_, lt_byblock_, lt_bylayer_, lt_continuous_, style_standard_, appid_acad_,
        dimstyle_standard_;
    // One handle per entry of doc_.layers_, at the same index.
    std::vector<std::string> layers_;
    std::string br_model_, br_paper_, block_model_, endblk_model_, block_paper_, endblk_paper_;
    std::string layout_model_, layout_paper_;
    // One element per entry of doc_.entities_, at the same index, whatever the shape.
    std::vector<EntityHandles> entities_;
    // One key per image only, in entity order, so its index is not the entity index.
    std::vector<std::string> image_names_;
    bool has_images_ = false;

    std::string take() { return hex_handle(next_++); }

    // Gives 27 fixed handles first, 1 to 1B. With just layer "0" and one image, the layer gets 1C,
    // the image 1D, its definition 1E, its reactor 1F, the image dictionary 20 and the raster
    // variables 21, which leaves 22 for $HANDSEED.
    void plan()
    {
        root_ = take();
        groups_ = take();
        layouts_ = take();
        // A new handle member has to be listed here as well; otherwise it stays empty and its tags
        // are written without a handle.
        for (std::string* h : {&t_vport_, &t_ltype_, &t_layer_, &t_style_, &t_view_, &t_ucs_, &t_appid_,
                               &t_dimstyle_, &t_block_record_, &vport_active_, &lt_byblock_, &lt_bylayer_,
                               &lt_continuous_, &style_standard_, &appid_acad_, &dimstyle_standard_, &br_model_,
                               &br_paper_, &block_model_, &endblk_model_, &block_paper_, &endblk_paper_,
                               &layout_model_, &layout_paper_})
            *h = take();
        for (std::size_t i = 0; i < doc_.layers_.size(); ++i)
            layers_.push_back(take());
        for (const Entity& e : doc_.entities_) {
            EntityHandles h;
            h.own = take();
            if (const auto* image = std::get_if<Image>(&e.shape)) {
                h.image_def = take();
                h.reactor = take();
                has_images_ = true;
                // Dictionary keys must be unique: house, house_2, ...
                std::string name = image_name(image->path);
                // The suffix is always added to the unchanged base, so a third "house" becomes
                // "house_3" and not "house_2_3". Names are compared without regard to case:
                // "House.png" after "house.jpg" gets the key "House_2".
                const std::string base = name;
                for (int n = 2; std::any_of(image_names_.begin(), image_names_.end(),
                                            [&](const std::string& other) { return same_name(other, name); });
                     ++n)
                    name = base + "_" + std::to_string(n);
                image_names_.push_back(name);
            }
            // Pushed for every entity, outside the image branch, so that the indices keep matching
            // the document.
            entities_.push_back(h);
        }
        // The image dictionary and raster variables get handles only if an image exists; objects
        // tests the same flag before it refers to them.
        if (has_images_) {
            image_dict_ = take();
            image_vars_ = take();
        }
    }

    // ---- tags ----------------------------------------------------------

    void tag(int code, std::string_view value)
    {
        // Codes are right-aligned to three characters: 0 becomes "  0", 70 becomes " 70", 330
        // stays. The value ends at the line feed, so it must not contain one; texts are therefore
        // cleaned or checked before they get here.
        std::string c = std::to_string(code);
        if (c.size() < 3)
            out_.append(3 - c.size(), ' ');
        out_ += c;
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void tag(int code, const std::string& value) { tag(code, std::string_view(value)); }
    // Without this overload a string literal would convert equally well to std::string and to
    // std::string_view, and the call would be ambiguous.
    void tag(int code, const char* value) { tag(code, std::string_view(value)); }
    void int_tag(int code, long long value) { tag(code, std::to_string(value)); }
    // Non-finite values cannot be read by any DXF reader; they are written as 0.
    void num(int code, double value) { tag(code, shortest(std::isfinite(value) ? value : 0.0)); }
    // DXF puts the y of a point at the code of x plus 10 and z at plus 20, so code 11 writes 11
    // and 21, and point3 adds 31.
    void point(int code, double x, double y)
    {
        num(code, x);
        num(code + 10, y);
    }
    void point3(int code, double x, double y, double z = 0.0)
    {
        point(code, x, y);
        num(code + 20, z);
    }
    void header_var(const char* name) { tag(9, name); }

    // ---- HEADER --------------------------------------------------------

    void header()
    {
        tag(0, "SECTION");
        tag(2, "HEADER");
        header_var("$ACADVER");
        tag(1, "AC1024");
        header_var("$ACADMAINTVER");
        int_tag(70, 6);
        header_var("$DWGCODEPAGE");
        tag(3, "ANSI_1252");
        header_var("$INSBASE");
        point3(10, 0.0, 0.0);
        header_var("$TEXTSIZE");
        num(40, 2.5);
        header_var("$TEXTSTYLE");
        tag(7, "Standard");
        header_var("$CLAYER");
        tag(8, "0");
        header_var("$CELTYPE");
        tag(6, "ByLayer");
        header_var("$CECOLOR");
        int_tag(62, COLOR_BYLAYER);
        header_var("$DIMSTYLE");
        tag(2, "Standard");
        // Lengths are shown as decimals with four places and angles as decimal degrees with two,
        // counted counter-clockwise from the x axis.
        header_var("$LUNITS");
        int_tag(70, 2);
        header_var("$LUPREC");
        int_tag(70, 4);
        header_var("$AUNITS");
        int_tag(70, 0);
        header_var("$AUPREC");
        int_tag(70, 2);
        header_var("$ANGBASE");
        num(50, 0.0);
        header_var("$ANGDIR");
        int_tag(70, 0);
        header_var("$HANDSEED");
        // The next free handle, which must lie above every handle in the file. This holds because
        // plan has taken all of them before; a take() during writing would hand out the seed
        // itself.
        tag(5, hex_handle(next_));
        header_var("$TILEMODE");
        int_tag(70, 1);
        header_var("$MEASUREMENT");
        int_tag(70, doc_.insunits_ == UNITS_MILLIMETERS ? 1 : 0);
        header_var("$INSUNITS");
        int_tag(70, doc_.insunits_);
        tag(0, "ENDSEC");
    }

    // ---- CLASSES -------------------------------------------------------

    void dxf_class(const char* dxf_name, const char* cpp_name, const char* app, int flags, bool is_entity)
    {
        tag(0, "CLASS");
        tag(1, dxf_name);
        tag(2, cpp_name);
        tag(3, app);
        int_tag(90, flags);
        int_tag(91, 0);
        int_tag(280, 0);
        // 1 marks a class whose instances stand in ENTITIES, 0 one whose instances stand in
        // OBJECTS.
        int_tag(281, is_entity ? 1 : 0);
    }

    // Declares the types written later that are not built into the format. The list is fixed, so
    // the image classes are declared even in a drawing without images.
    void classes()
    {
        tag(0, "SECTION");
        tag(2, "CLASSES");
        dxf_class("LAYOUT", "AcDbLayout", "ObjectDBX Classes", 0, false);
        dxf_class("RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, false);
        dxf_class("IMAGE", "AcDbRasterImage", "ISM", 2175, true);
        dxf_class("IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, false);
        dxf_class("IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, false);
        tag(0, "ENDSEC");
    }

    // ---- TABLES --------------------------------------------------------

    void table_begin(const char* name, const std::string& handle, std::size_t count)
    {
        tag(0, "TABLE");
        tag(2, name);
        tag(5, handle);
        tag(330, "0");
        tag(100, "AcDbSymbolTable");
        int_tag(70, static_cast<long long>(count));
    }

    // The common start of a table record, whose owner is the table itself. The caller goes on with
    // the tags of the given subclass, beginning with the name.
    void record_begin(const char* type, const std::string& handle, const std::string& owner, const char* subclass)
    {
        tag(0, type);
        tag(5, handle);
        tag(330, owner);
        tag(100, "AcDbSymbolTableRecord");
        tag(100, subclass);
    }

    void vport_table()
    {
        table_begin("VPORT", t_vport_, 1);
        record_begin("VPORT", vport_active_, t_vport_, "AcDbViewportTableRecord");
        // The reserved name of the viewport configuration shown when the drawing is opened.
        tag(2, "*Active");
        int_tag(70, 0);
        const double aspect = 1.5;
        double cx = 0.5, cy = 0.5, height = 1.0;
        if (doc_.has_view_) {
            // The view is fitted into a window of aspect 1.5 with 5 % to spare. For an area from
            // (0, 0) to (300, 100) the centre is (150, 50), and the width decides: 300 / 1.5 = 200
            // exceeds 100, so the height is 210 and the visible width 315.
            const double w = doc_.view_[2] - doc_.view_[0];
            const double h = doc_.view_[3] - doc_.view_[1];
            cx = (doc_.view_[0] + doc_.view_[2]) / 2.0;
            cy = (doc_.view_[1] + doc_.view_[3]) / 2.0;
            height = std::max(h, w / aspect) * 1.05;
            // An area shrunk to a point has height 0, which no viewport can show; the centre is
            // kept and the height becomes 1.
            if (!(height > 0.0))
                height = 1.0;
        }
        point(10, 0.0, 0.0);  // lower-left and upper-right corner on the screen
        point(11, 1.0, 1.0);
        point(12, cx, cy);  // view centre
        point(13, 0.0, 0.0);  // snap base
        point(14, 10.0, 10.0);  // snap spacing
        point(15, 10.0, 10.0);  // grid spacing
        point3(16, 0.0, 0.0, 1.0);  // view direction
        point3(17, 0.0, 0.0, 0.0);  // view target
        num(40, height);
        num(41, aspect);
        num(42, 50.0);
        num(43, 0.0);
        num(44, 0.0);
        num(50, 0.0);
        num(51, 0.0);
        int_tag(71, 0);
        int_tag(72, 1000);
        int_tag(73, 1);
        int_tag(74, 3);
        int_tag(75, 0);
        int_tag(76, 0);
        int_tag(77, 0);
        int_tag(78, 0);
        int_tag(281, 0);
        int_tag(65, 1);
        tag(0, "ENDTAB");
    }

    void linetype(const std::string& handle, const char* name)
    {
        record_begin("LTYPE", handle, t_ltype_, "AcDbLinetypeTableRecord");
        tag(2, name);
        int_tag(70, 0);
        tag(3, "");
        int_tag(72, 65);
        // No dash elements and a pattern length of 0 describe a continuous line, so the three
        // standard linetypes differ only in name.
        int_tag(73, 0);
        num(40, 0.0);
    }

    void ltype_table()
    {
        table_begin("LTYPE", t_ltype_, 3);
        linetype(lt_byblock_, "ByBlock");
        linetype(lt_bylayer_, "ByLayer");
        linetype(lt_continuous_, "Continuous");
        tag(0, "ENDTAB");
    }

    void layer_table()
    {
        table_begin("LAYER", t_layer_, doc_.layers_.size());
        for (std::size_t i = 0; i < doc_.layers_.size(); ++i) {
            record_begin("LAYER", layers_[i], t_layer_, "AcDbLayerTableRecord");
            tag(2, doc_.layers_[i].name);
            int_tag(70, 0);
            int_tag(62, doc_.layers_[i].color);
            tag(6, "Continuous");
            // -3 is the lineweight "default".
            int_tag(370, -3);
        }
        tag(0, "ENDTAB");
    }

    void style_table()
    {
        table_begin("STYLE", t_style_, 1);
        record_begin("STYLE", style_standard_, t_style_, "AcDbTextStyleTableRecord");
        tag(2, "Standard");
        int_tag(70, 0);
        num(40, 0.0);  // no fixed height
        num(41, 1.0);  // width factor
        num(50, 0.0);  // oblique angle
        int_tag(71, 0);
        num(42, 2.5);  // last height used
        tag(3, "arial.ttf");
        tag(4, "");
        tag(0, "ENDTAB");
    }

    void tables()
    {
        tag(0, "SECTION");
        tag(2, "TABLES");
        vport_table();
        ltype_table();
        layer_table();
        style_table();
        // VIEW and UCS have no records, but their tables are still written, with count 0.
        table_begin("VIEW", t_view_, 0);
        tag(0, "ENDTAB");
        table_begin("UCS", t_ucs_, 0);
        tag(0, "ENDTAB");

        table_begin("APPID", t_appid_, 1);
        record_begin("APPID", appid_acad_, t_appid_, "AcDbRegAppTableRecord");
        tag(2, "ACAD");
        int_tag(70, 0);
        tag(0, "ENDTAB");

        table_begin("DIMSTYLE", t_dimstyle_, 1);
        tag(100, "AcDbDimStyleTable");
        tag(0, "DIMSTYLE");
        tag(105, dimstyle_standard_);  // DIMSTYLE records carry their handle in 105
        tag(330, t_dimstyle_);
        tag(100, "AcDbSymbolTableRecord");
        tag(100, "AcDbDimStyleTableRecord");
        tag(2, "Standard");
        int_tag(70, 0);
        tag(0, "ENDTAB");

        table_begin("BLOCK_RECORD", t_block_record_, 2);
        block_record(br_model_, "*Model_Space", layout_model_);
        block_record(br_paper_, "*Paper_Space", layout_paper_);
        tag(0, "ENDTAB");
        tag(0, "ENDSEC");
    }

    // Ties a space to its layout: the record points to the layout with 340, and layout points back
    // with its last 330. Both sides must name the same pair.
    void block_record(const std::string& handle, const char* name, const std::string& layout)
    {
        record_begin("BLOCK_RECORD", handle, t_block_record_, "AcDbBlockTableRecord");
        tag(2, name);
        tag(340, layout);
        int_tag(70, 0);
        int_tag(280, 1);
        int_tag(281, 0);
    }

    // ---- BLOCKS --------------------------------------------------------

    void block(const std::string& handle, const std::string& end_handle, const std::string& owner, const char* name)
    {
        tag(0, "BLOCK");
        tag(5, handle);
        tag(330, owner);
        tag(100, "AcDbEntity");
        tag(8, "0");
        tag(100, "AcDbBlockBegin");
        tag(2, name);
        int_tag(70, 0);
        point3(10, 0.0, 0.0);
        tag(3, name);
        tag(1, "");
        tag(0, "ENDBLK");
        tag(5, end_handle);
        tag(330, owner);
        tag(100, "AcDbEntity");
        tag(8, "0");
        tag(100, "AcDbBlockEnd");
    }

    void blocks()
    {
        tag(0, "SECTION");
        tag(2, "BLOCKS");
        block(block_model_, endblk_model_, br_model_, "*Model_Space");
        block(block_paper_, endblk_paper_, br_paper_, "*Paper_Space");
        tag(0, "ENDSEC");
    }

    // ---- ENTITIES ------------------------------------------------------

    void entity_begin(const char* type, const std::string& handle, const Props& props, const char* subclass)
    {
        tag(0, type);
        tag(5, handle);
        // The owner is the block record of model space, which is what places the entity there.
        tag(330, br_model_);
        tag(100, "AcDbEntity");
        // The name is not looked up among the layers; a LAYER record for it exists only if the
        // caller has added one. An empty name falls back to "0".
        tag(8, props.layer.empty() ? std::string("0") : one_line(props.layer));
        // 0 (COLOR_BYBLOCK) is written too. COLOR_BYLAYER needs no tag, because an entity without
        // group 62 takes the colour of its layer.
        if (props.color >= 0 && props.color <= 255)
            int_tag(62, props.color);
        tag(100, subclass);
    }

    void write(const Line& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("LINE", h.own, p, "AcDbLine");
        point3(10, s.x1, s.y1);
        point3(11, s.x2, s.y2);
    }

    void write(const Circle& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("CIRCLE", h.own, p, "AcDbCircle");
        point3(10, s.cx, s.cy);
        num(40, s.radius);
    }

    void write(const Arc& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("ARC", h.own, p, "AcDbCircle");
        point3(10, s.cx, s.cy);
        num(40, s.radius);
        // An arc is a circle with two angles: centre and radius belong under AcDbCircle, the
        // angles under AcDbArc, so the marker must stand between them.
        tag(100, "AcDbArc");
        num(50, s.start_deg);
        num(51, s.end_deg);
    }

    void write(const LwPolyline& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("LWPOLYLINE", h.own, p, "AcDbPolyline");
        int_tag(90, static_cast<long long>(s.vertices.size()));
        int_tag(70, s.closed ? 1 : 0);
        // Code 10 starts a new vertex, so the widths and the bulge must follow the point they
        // belong to. The number of vertices has been announced in group 90.
        for (const LwVertex& v : s.vertices) {
            point(10, v.x, v.y);
            num(40, v.start_width);
            num(41, v.end_width);
            num(42, v.bulge);
        }
    }

    void write(const Text& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("TEXT", h.own, p, "AcDbText");
        point3(10, s.x, s.y);
        num(40, s.height);
        tag(1, s.text);
        num(50, s.rotation_deg);
        // For any alignment but Left/Baseline the reader places the text by the second point,
        // group 11. Left/Middle writes 72 = 0 and 73 = 2 and so needs that point, although its
        // horizontal part is the default.
        const bool aligned = s.halign != HAlign::Left || s.valign != VAlign::Baseline;
        // The enum values are the group code values themselves, so HAlign and VAlign must not be
        // renumbered.
        int_tag(72, static_cast<int>(s.halign));
        if (aligned)
            point3(11, s.x, s.y);
        // The subclass marker comes a second time on purpose: the vertical alignment 73 belongs to
        // the second AcDbText part.
        tag(100, "AcDbText");
        int_tag(73, static_cast<int>(s.valign));
    }

    void write(const Image& s, const Props& p, const EntityHandles& h)
    {
        entity_begin("IMAGE", h.own, p, "AcDbRasterImage");
        int_tag(90, 0);
        point3(10, s.x, s.y);
        // The two vectors give the size of one pixel, not of the image: 200 units over 1000 pixels
        // make 0.2. The reader multiplies them by the pixel counts in group 13.
        point3(11, s.width / s.width_px, 0.0);  // one pixel along the image's rows
        point3(12, 0.0, s.height / s.height_px);  // one pixel upwards along its columns
        point(13, s.width_px, s.height_px);
        tag(340, h.image_def);
        int_tag(70, 3);  // show the image, also when not aligned with the screen
        int_tag(280, 0);  // no clipping
        int_tag(281, 50);  // brightness
        int_tag(282, 50);  // contrast
        int_tag(283, 0);  // fade
        tag(360, h.reactor);
        int_tag(71, 1);  // rectangular clip boundary ...
        int_tag(91, 2);  // ... of two corners, in pixel coordinates
        // Pixel centres lie on whole numbers, so the outer edges are half a pixel further out:
        // 1000 × 500 pixels are clipped from (-0.5, -0.5) to (999.5, 499.5).
        point(14, -0.5, -0.5);
        point(14, s.width_px - 0.5, s.height_px - 0.5);
        int_tag(290, 0);
    }

    void entities()
    {
        tag(0, "SECTION");
        tag(2, "ENTITIES");
        for (std::size_t i = 0; i < doc_.entities_.size(); ++i) {
            const Entity& e = doc_.entities_[i];
            // Picks the write overload for the stored shape at compile time; a type added to Shape
            // does not compile until it has its own write.
            std::visit([&](const auto& shape) { write(shape, e.props, entities_[i]); }, e.shape);
        }
        tag(0, "ENDSEC");
    }

    // ---- OBJECTS -------------------------------------------------------

    void dictionary_begin(const std::string& handle, const std::string& owner)
    {
        tag(0, "DICTIONARY");
        tag(5, handle);
        tag(330, owner);
        tag(100, "AcDbDictionary");
        int_tag(281, 1);
    }

    void entry(const std::string& name, const std::string& handle)
    {
        tag(3, name);
        tag(350, handle);
    }

    // The object has two parts, and the same code means different things in each: 70 holds plot
    // flags under AcDbPlotSettings and layout flags under AcDbLayout. A tag must therefore stay
    // below its own marker.
    void layout(const std::string& handle, const char* name, int flags, int tab_order,
                const std::string& block_record)
    {
        tag(0, "LAYOUT");
        tag(5, handle);
        tag(330, layouts_);
        tag(100, "AcDbPlotSettings");
        tag(1, "");
        tag(2, "none_device");
        tag(4, "");
        tag(6, "");
        num(40, 0.0);
        num(41, 0.0);
        num(42, 0.0);
        num(43, 0.0);
        num(44, 420.0);  // paper size (A3 landscape)
        num(45, 297.0);
        num(46, 0.0);
        num(47, 0.0);
        num(48, 0.0);
        num(49, 0.0);
        num(140, 0.0);
        num(141, 0.0);
        num(142, 1.0);
        num(143, 1.0);
        int_tag(70, 0);
        int_tag(72, 1);  // millimetres
        int_tag(73, 0);
        int_tag(74, 5);
        tag(7, "");
        int_tag(75, 16);
        num(147, 1.0);
        num(148, 0.0);
        num(149, 0.0);
        tag(100, "AcDbLayout");
        tag(1, name);
        int_tag(70, flags);
        int_tag(71, tab_order);
        point(10, 0.0, 0.0);  // limits
        // The limits repeat the paper size given in groups 44 and 45 above; change them together.
        point(11, 420.0, 297.0);
        point3(12, 0.0, 0.0);  // insertion base
        point3(14, 0.0, 0.0);  // extents
        point3(15, 0.0, 0.0);
        num(146, 0.0);
        point3(13, 0.0, 0.0);  // UCS origin and axes
        point3(16, 1.0, 0.0);
        point3(17, 0.0, 1.0);
        int_tag(76, 0);
        tag(330, block_record);
    }

    void objects()
    {
        tag(0, "SECTION");
        tag(2, "OBJECTS");
        // The root dictionary has to be the first object of the section, as readers start from it
        // to find all others.
        dictionary_begin(root_, "0");
        entry("ACAD_GROUP", groups_);
        entry("ACAD_LAYOUT", layouts_);
        if (has_images_) {
            entry("ACAD_IMAGE_DICT", image_dict_);
            entry("ACAD_IMAGE_VARS", image_vars_);
        }
        dictionary_begin(groups_, root_);
        dictionary_begin(layouts_, root_);
        entry("Model", layout_model_);
        entry("Layout1", layout_paper_);
        layout(layout_model_, "Model", 1, 0, br_model_);
        layout(layout_paper_, "Layout1", 1, 1, br_paper_);
        if (has_images_)
            image_objects();
        tag(0, "ENDSEC");
    }

    void image_objects()
    {
        tag(0, "DICTIONARY");
        tag(5, image_dict_);
        tag(330, root_);
        tag(100, "AcDbDictionary");
        int_tag(281, 1);
        // Counts images while i counts entities: for line, image, line, image, the entities 1 and
        // 3 take the names 0 and 1.
        std::size_t n = 0;
        for (std::size_t i = 0; i < doc_.entities_.size(); ++i)
            if (!entities_[i].image_def.empty())
                entry(image_names_[n++], entities_[i].image_def);

        tag(0, "RASTERVARIABLES");
        tag(5, image_vars_);
        tag(102, "{ACAD_REACTORS");
        tag(330, root_);
        tag(102, "}");
        tag(330, root_);
        tag(100, "AcDbRasterVariables");
        int_tag(90, 0);
        int_tag(70, 0);  // no image frame
        int_tag(71, 1);  // high display quality
        int_tag(72, doc_.insunits_ == UNITS_MILLIMETERS ? 1 : 0);

        for (std::size_t i = 0; i < doc_.entities_.size(); ++i) {
            const auto* image = std::get_if<Image>(&doc_.entities_[i].shape);
            if (!image)
                continue;
            const EntityHandles& h = entities_[i];
            // The objects of an image refer to each other in a ring: the entity names the
            // definition and the reactor, the definition lists the reactor, and the reactor points
            // back to the entity. All these handles come from the same EntityHandles.
            tag(0, "IMAGEDEF");
            tag(5, h.image_def);
            tag(102, "{ACAD_REACTORS");
            tag(330, image_dict_);
            tag(330, h.reactor);
            tag(102, "}");
            tag(330, image_dict_);
            tag(100, "AcDbRasterImageDef");
            int_tag(90, 0);
            tag(1, image->path);
            point(10, image->width_px, image->height_px);
            point(11, 1.0, 1.0);  // default size of one pixel
            int_tag(280, 1);  // loaded
            int_tag(281, 0);  // no resolution unit

            tag(0, "IMAGEDEF_REACTOR");
            tag(5, h.reactor);
            tag(330, h.own);
            tag(100, "AcDbRasterImageDefReactor");
            int_tag(90, 2);
            tag(330, h.own);
        }
    }
};

std::string Document::to_string() const
{
    // Each call makes a new Writer, so handles start at 1 again, and an unchanged document gives
    // the same text every time.
    return Writer(*this).run();
}

}  // namespace trevanox::dxf
