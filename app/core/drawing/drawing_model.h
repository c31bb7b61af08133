#pragma once
// The drawing of a project: ordered layers and ordered elements. A later
// element is drawn over an earlier one and is found first by the hit test.

#include <memory>
#include <string>
#include <vector>

#include "core/drawing/elements.h"

namespace trevanox {

using LayerPtr = std::shared_ptr<Layer>;
using ElementPtr = std::shared_ptr<DrawingElement>;

class DrawingModel {
public:
    // Shared with the layers panel, which edits the records in place.
    std::vector<LayerPtr> layers;
    std::vector<ElementPtr> elements;

    static DrawingModel create_default();  // "Fassade", "Öffnungen", "Gravuren"

    // A deep copy: new layer records and new elements with the same identifiers.
    DrawingModel clone() const;

    LayerPtr add_layer(const std::string& name, const std::string& color = "#808080");
    void remove_layer(const std::string& layer_id);
    LayerPtr get_layer(const std::string& layer_id) const;
    LayerPtr get_layer_by_name(const std::string& name) const;
    void add_element(ElementPtr element);
    void remove_element(const std::string& element_id);
    ElementPtr get_element(const std::string& element_id) const;
    std::vector<ElementPtr> get_elements_for_layer(const std::string& layer_id) const;
    std::vector<ElementPtr> get_visible_elements() const;
    // The topmost element on a visible, unlocked layer within `tolerance`.
    ElementPtr hit_test(double px, double py, double tolerance = 5.0) const;

    Json to_dict() const;
    // Skips elements of unknown type; FormatError for anything else malformed.
    static DrawingModel from_dict(const Json& d);
};

}  // namespace trevanox
