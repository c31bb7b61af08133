/*
 * Holds the drawing's layers and elements, with edits, lookups, the hit test and conversion to and
 * from JSON. Elements name their layer by identifier only, so the visibility filter and the hit
 * test first collect the identifiers of the suitable layers and then check the elements against
 * that set. Lookups return the stored pointers, so a change made through a result changes the
 * drawing. An element whose layer_id matches no layer is kept and written out, but is neither
 * listed as visible nor hit.
 */
#include "core/drawing/drawing_model.h"
#include "core/text.h"

#include <algorithm>
#include <unordered_set>

namespace trevanox {

// The names are translated once, here, and stored as plain text, so a later change of language
// leaves them as they are.
DrawingModel DrawingModel::create_default()
{
    DrawingModel model;
    // Magenta is rare on buildings: the lines stand out on light plaster,
    // brick and stone alike.
    model.add_layer(CoreText::str(CoreText::tr("Fassade")), "#E6007E");
    model.add_layer(CoreText::str(CoreText::tr("Öffnungen")), "#0080FF");
    model.add_layer(CoreText::str(CoreText::tr("Gravuren")), "#FF8000");
    return model;
}

// Layer ids and the elements' layer_id are carried over alike, so the links hold in the copy
// without remapping.
DrawingModel DrawingModel::clone() const
{
    DrawingModel copy;
    copy.layers.reserve(layers.size());
    for (const LayerPtr& layer : layers)
        copy.layers.push_back(std::make_shared<Layer>(*layer));
    copy.elements.reserve(elements.size());
    for (const ElementPtr& element : elements)
        copy.elements.push_back(element->clone());
    return copy;
}

LayerPtr DrawingModel::add_layer(const std::string& name, const std::string& color)
{
    // The empty id makes the Layer constructor create a new one.
    auto layer = std::make_shared<Layer>(std::string(), name, color);
    layers.push_back(layer);
    return layer;
}

void DrawingModel::remove_layer(const std::string& layer_id)
{
    std::erase_if(layers, [&](const LayerPtr& layer) { return layer->id == layer_id; });
    // The elements go with their layer; left behind, they would name a layer that is gone and
    // could no longer be shown or hit.
    std::erase_if(elements, [&](const ElementPtr& element) { return element->layer_id == layer_id; });
}

LayerPtr DrawingModel::get_layer(const std::string& layer_id) const
{
    const auto it = std::find_if(layers.begin(), layers.end(),
                                 [&](const LayerPtr& layer) { return layer->id == layer_id; });
    return it == layers.end() ? nullptr : *it;
}

LayerPtr DrawingModel::get_layer_by_name(const std::string& name) const
{
    const auto it =
        std::find_if(layers.begin(), layers.end(), [&](const LayerPtr& layer) { return layer->name == name; });
    return it == layers.end() ? nullptr : *it;
}

// The pointer is stored as given, not cloned, so the caller and the drawing share the element.
void DrawingModel::add_element(ElementPtr element)
{
    elements.push_back(std::move(element));
}

// An unknown id removes nothing.
void DrawingModel::remove_element(const std::string& element_id)
{
    std::erase_if(elements, [&](const ElementPtr& element) { return element->id == element_id; });
}

ElementPtr DrawingModel::get_element(const std::string& element_id) const
{
    const auto it = std::find_if(elements.begin(), elements.end(),
                                 [&](const ElementPtr& element) { return element->id == element_id; });
    return it == elements.end() ? nullptr : *it;
}

std::vector<ElementPtr> DrawingModel::get_elements_for_layer(const std::string& layer_id) const
{
    std::vector<ElementPtr> result;
    std::copy_if(elements.begin(), elements.end(), std::back_inserter(result),
                 [&](const ElementPtr& element) { return element->layer_id == layer_id; });
    return result;
}

std::vector<ElementPtr> DrawingModel::get_visible_elements() const
{
    std::unordered_set<std::string> shown;
    for (const LayerPtr& layer : layers)
        if (layer->visible)
            shown.insert(layer->id);
    std::vector<ElementPtr> result;
    // The copy walks the list from front to back, so the result keeps the drawing order.
    std::copy_if(elements.begin(), elements.end(), std::back_inserter(result),
                 [&](const ElementPtr& element) { return shown.contains(element->layer_id); });
    return result;
}

ElementPtr DrawingModel::hit_test(double px, double py, double tolerance) const
{
    // Locked layers are left out here, so a locked element on top does not block an unlocked one
    // beneath it.
    std::unordered_set<std::string> hittable;
    for (const LayerPtr& layer : layers)
        if (layer->visible && !layer->locked)
            hittable.insert(layer->id);
    // From the top of the drawing order down; the layer is checked first.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (hittable.contains((*it)->layer_id) && (*it)->hit_test(px, py, tolerance))
            return *it;
    return nullptr;
}

Json DrawingModel::to_dict() const
{
    // Made as an array from the start, so that an empty drawing is written as [] and not as null,
    // which from_dict would reject.
    Json layer_list = Json::array();
    for (const LayerPtr& layer : layers)
        layer_list.push_back(layer->to_dict());
    Json element_list = Json::array();
    for (const ElementPtr& element : elements)
        element_list.push_back(element->to_dict());
    Json d = Json::object();
    d["layers"] = std::move(layer_list);
    d["elements"] = std::move(element_list);
    return d;
}

namespace {

// The array under `key`, or an empty array when the key is missing.
const Json& array_member(const Json& d, const char* key)
{
    // Static because a reference to it is returned and has to outlive the call.
    static const Json empty = Json::array();
    const auto it = d.find(key);
    if (it == d.end())
        return empty;
    // Only a missing key counts as empty; a key that is present with another kind of value, null
    // included, is an error.
    if (!it->is_array())
        throw FormatError(CoreText::str(CoreText::tr("Zeichnung: \"%1\": Liste erwartet, %2 gefunden")
                                            .arg(QString::fromLatin1(key), CoreText::q(json_kind_name(*it)))));
    return *it;
}

// What was wrong with entry `index` of the list `key`.
std::string entry_error(const char* key, std::size_t index, const char* what)
{
    // The three texts go into one arg call, so a "%1" inside the error text is not replaced in
    // turn. The index counts from 0.
    return CoreText::str(CoreText::tr("Zeichnung: \"%1\"[%2]: %3")
                             .arg(QString::fromLatin1(key), QString::number(index), QString::fromUtf8(what)));
}

}  // namespace

// Builds a local model, so an error part way through leaves the caller with no half-read drawing.
DrawingModel DrawingModel::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError(
            CoreText::str(CoreText::tr("Zeichnung: Objekt erwartet, %1 gefunden").arg(CoreText::q(json_kind_name(d)))));
    DrawingModel model;
    const Json& layer_list = array_member(d, "layers");
    for (std::size_t i = 0; i < layer_list.size(); ++i) {
        try {
            model.layers.push_back(std::make_shared<Layer>(Layer::from_dict(layer_list[i])));
        } catch (const FormatError& e) {
            throw FormatError(entry_error("layers", i, e.what()));
        }
    }
    const Json& element_list = array_member(d, "elements");
    // i is the position in the JSON list. Once an entry has been skipped it runs ahead of the
    // position in model.elements, but error messages still point at the right entry in the file.
    for (std::size_t i = 0; i < element_list.size(); ++i) {
        try {
            model.elements.push_back(DrawingElement::from_dict(element_list[i]));
        } catch (const UnknownElementType&) {
            // An entry of a type this program does not know is left out; the rest is read.
        } catch (const FormatError& e) {
            throw FormatError(entry_error("elements", i, e.what()));
        }
    }
    return model;
}

}  // namespace trevanox
