#pragma once
// Layers and the drawing elements traced on them: line, rectangle, polygon,
// circle, arc and path. Coordinates are pixels of the active rectified image,
// x to the right, y downwards. Angles are degrees, counter-clockwise as seen
// on screen: the angle of (x, y) about (cx, cy) is atan2(-(y - cy), x - cx).

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <opencv2/core/matx.hpp>

#include "core/io/json_values.h"
#include "core/number.h"

namespace trevanox {

using Homography = cv::Matx33d;

// A fresh random version-4 UUID in its 36-character text form.
std::string new_uuid();

struct Layer {
    std::string id;  // a fresh UUID when constructed or read empty
    std::string name;
    std::string color = "#808080";
    bool visible = true;
    bool locked = false;

    Layer() : id(new_uuid()) {}
    Layer(std::string id_, std::string name_, std::string color_ = "#808080", bool visible_ = true,
          bool locked_ = false);

    Json to_dict() const;
    static Layer from_dict(const Json& d);  // never fails on missing keys
};

struct BoundingBox {
    double x_min, y_min, x_max, y_max;
};

struct Handle {
    double x, y;
};

// Raised by DrawingElement::from_dict for a "type" that names no element
// type; the drawing reader skips such entries.
class UnknownElementType : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DrawingElement {
public:
    std::string id;        // a fresh UUID when constructed or read empty
    std::string layer_id;  // never checked against the drawing's layers

    explicit DrawingElement(std::string id_ = {}, std::string layer_id_ = {});
    virtual ~DrawingElement() = default;

    virtual std::string element_type() const = 0;
    virtual Json to_dict() const = 0;
    virtual bool hit_test(double px, double py, double tolerance = 5.0) const = 0;
    // Whole-step moves of integer coordinates keep them integers.
    virtual void translate(Num dx, Num dy) = 0;
    virtual BoundingBox bounding_box() const = 0;
    virtual std::vector<Handle> get_handles() const = 0;
    // Index of the first handle within `tolerance` (Euclidean), -1 for none.
    virtual int hit_test_handle(double px, double py, double tolerance = 8.0) const;
    virtual void move_handle(int index, Num new_x, Num new_y) = 0;
    virtual void apply_homography(const Homography& h) = 0;
    // A deep copy with the same identifier.
    virtual std::shared_ptr<DrawingElement> clone() const = 0;

    // Builds the element that d["type"] names; UnknownElementType for any
    // other type text, FormatError for values of the wrong kind.
    static std::shared_ptr<DrawingElement> from_dict(const Json& d);

protected:
    DrawingElement(const DrawingElement&) = default;
    DrawingElement& operator=(const DrawingElement&) = default;
    Json common_dict() const;  // "type", "id", "layer_id"
};

// Base of the two elements given by two points (x1, y1) and (x2, y2): they
// share their JSON keys, their moves and their bounding box.
class TwoCornerElement : public DrawingElement {
public:
    Num x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;

    Json to_dict() const override;
    void translate(Num dx, Num dy) override;
    BoundingBox bounding_box() const override;

protected:
    TwoCornerElement(std::string id_, std::string layer_id_, Num x1_, Num y1_, Num x2_, Num y2_);
    // Builds a T from the common keys and "x1" … "y2" (integer 0 when missing).
    template <typename T>
    static std::shared_ptr<T> _read_corners(const Json& d);
};

class LineElement : public TwoCornerElement {
public:
    explicit LineElement(std::string id_ = {}, std::string layer_id_ = {}, Num x1_ = 0.0, Num y1_ = 0.0,
                         Num x2_ = 0.0, Num y2_ = 0.0);

    std::string element_type() const override { return "line"; }
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    std::vector<Handle> get_handles() const override;
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<LineElement> _from_dict(const Json& d);
};

// An axis-parallel rectangle between two opposite corners, in any order.
class RectangleElement : public TwoCornerElement {
public:
    explicit RectangleElement(std::string id_ = {}, std::string layer_id_ = {}, Num x1_ = 0.0, Num y1_ = 0.0,
                              Num x2_ = 0.0, Num y2_ = 0.0);

    std::string element_type() const override { return "rectangle"; }
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    std::vector<Handle> get_handles() const override;
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<RectangleElement> _from_dict(const Json& d);
};

class PolygonElement : public DrawingElement {
public:
    PointList points;  // closed implicitly from the last point to the first

    explicit PolygonElement(std::string id_ = {}, std::string layer_id_ = {}, PointList points_ = {});

    std::string element_type() const override { return "polygon"; }
    Json to_dict() const override;
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    void translate(Num dx, Num dy) override;
    BoundingBox bounding_box() const override;
    std::vector<Handle> get_handles() const override;
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<PolygonElement> _from_dict(const Json& d);
};

class CircleElement : public DrawingElement {
public:
    Num cx = 0.0, cy = 0.0, radius = 0.0;

    explicit CircleElement(std::string id_ = {}, std::string layer_id_ = {}, Num cx_ = 0.0, Num cy_ = 0.0,
                           Num radius_ = 0.0);

    std::string element_type() const override { return "circle"; }
    Json to_dict() const override;
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    void translate(Num dx, Num dy) override;
    BoundingBox bounding_box() const override;
    std::vector<Handle> get_handles() const override;
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<CircleElement> _from_dict(const Json& d);
};

// Circular arc from `start_angle` over `span_angle` degrees (positive:
// counter-clockwise as seen on screen).
class ArcElement : public DrawingElement {
public:
    Num cx = 0.0, cy = 0.0, radius = 0.0, start_angle = 0.0, span_angle = 90.0;

    explicit ArcElement(std::string id_ = {}, std::string layer_id_ = {}, Num cx_ = 0.0, Num cy_ = 0.0,
                        Num radius_ = 0.0, Num start_angle_ = 0.0, Num span_angle_ = 90.0);

    std::string element_type() const override { return "arc"; }
    Json to_dict() const override;
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    void translate(Num dx, Num dy) override;
    BoundingBox bounding_box() const override;  // the whole circle's box
    std::vector<Handle> get_handles() const override;  // centre, start point, end point
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<ArcElement> _from_dict(const Json& d);
};

// One path segment: [x, y] (straight) or [x, y, bulge], copied whole; always
// at least the two coordinates of its end point.
using PathSegment = std::vector<Num>;

// A chain of straight and arc segments from (start_x, start_y); segment i
// ends at vertex i+1. Arcs are given by their bulge (tangent of a quarter of
// the included angle; positive runs counter-clockwise as seen on screen).
class PathElement : public DrawingElement {
public:
    Num start_x = 0.0, start_y = 0.0;
    std::vector<PathSegment> segments;
    bool closed = true;  // a straight closing segment back to the start

    explicit PathElement(std::string id_ = {}, std::string layer_id_ = {}, Num start_x_ = 0.0, Num start_y_ = 0.0,
                         std::vector<PathSegment> segments_ = {}, bool closed_ = true);

    std::string element_type() const override { return "path"; }
    Json to_dict() const override;
    bool hit_test(double px, double py, double tolerance = 5.0) const override;
    void translate(Num dx, Num dy) override;
    BoundingBox bounding_box() const override;
    // The vertices, then one apex handle per arc segment in segment order.
    std::vector<Handle> get_handles() const override;
    void move_handle(int index, Num new_x, Num new_y) override;
    void apply_homography(const Homography& h) override;
    std::shared_ptr<DrawingElement> clone() const override;
    static std::shared_ptr<PathElement> _from_dict(const Json& d);

    struct SegmentRecord {
        double x1, y1, x2, y2, bulge;
    };
    // Vertex 0 is the start point, vertex i the end point of segment i-1.
    std::vector<Handle> _all_vertices() const;
    // One record per segment, then the straight closing record when closed
    // and there are at least two vertices.
    std::vector<SegmentRecord> _segment_pairs() const;
};

struct ArcGeometry {
    double cx, cy, radius, start_angle, span_angle;
};

double _point_to_line_distance(double px, double py, double x1, double y1, double x2, double y2);
// Apex of the arc from (x1, y1) to (x2, y2) with `bulge` (the chord midpoint
// for a straight or degenerate segment).
Handle _arc_midpoint(double x1, double y1, double x2, double y2, double bulge);
// Bulge of the arc from (x1, y1) to (x2, y2) whose apex is taken from (mx, my).
double _bulge_from_midpoint(double x1, double y1, double x2, double y2, double mx, double my);
// Centre, radius and angles of a bulge arc; absent when straight or degenerate.
std::optional<ArcGeometry> _arc_geometry(double x1, double y1, double x2, double y2, double bulge);

}  // namespace trevanox
