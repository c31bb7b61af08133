/*
 * Gives layers and drawing elements their ids, carries layers to and from JSON, and finds the
 * handle under a point. An empty id asks for a generated one, while a given id is kept, so a layer
 * read back from its own JSON stays the same layer.
 */
#include "core/elements.h"

#include <QUuid>
#include <cmath>

namespace trevanox {

std::string new_uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

Layer::Layer(std::string id_, std::string name_, std::string color_, bool visible_, bool locked_)
    : id(id_.empty() ? new_uuid() : std::move(id_)),
      name(std::move(name_)),
      color(std::move(color_)),
      visible(visible_),
      locked(locked_)
{
}

Json Layer::to_dict() const
{
    Json d = Json::object();
    d["id"] = id;
    d["name"] = name;
    d["color"] = color;
    d["visible"] = visible;
    d["locked"] = locked;
    return d;
}

Layer Layer::from_dict(const Json& d)
{
    if (!d.is_object())
        throw FormatError("Ebene: Objekt erwartet, " + json_kind_name(d) + " gefunden");
    return Layer(string_member(d, "id", ""), string_member(d, "name", ""), string_member(d, "color", "#808080"),
                 bool_member(d, "visible", true), bool_member(d, "locked", false));
}

DrawingElement::DrawingElement(std::string id_, std::string layer_id_)
    : id(id_.empty() ? new_uuid() : std::move(id_)), layer_id(std::move(layer_id_))
{
}

// Takes the first handle in get_handles() order within reach, not the nearest; a distance equal to
// `tolerance` still counts. -1 means no hit.
int DrawingElement::hit_test_handle(double px, double py, double tolerance) const
{
    const std::vector<Handle> handles = get_handles();
    for (std::size_t i = 0; i < handles.size(); ++i)
        if (std::hypot(handles[i].x - px, handles[i].y - py) <= tolerance)
            return static_cast<int>(i);
    return -1;
}

}  // namespace trevanox
