/*
 * Builds the starting drawing with its three layers; each added layer goes to the end of `layers`,
 * and the caller gets the same shared object.
 */
#include "core/drawing_model.h"

namespace trevanox {

DrawingModel DrawingModel::create_default()
{
    DrawingModel model;
    model.add_layer("Fassade", "#808080");
    model.add_layer("Öffnungen", "#0080FF");
    model.add_layer("Gravuren", "#FF8000");
    return model;
}

LayerPtr DrawingModel::add_layer(const std::string& name, const std::string& color)
{
    auto layer = std::make_shared<Layer>(std::string(), name, color);
    layers.push_back(layer);
    return layer;
}

}  // namespace trevanox
