// The drawing container: layers, element lookups, the hit test over layer
// states and drawing order, and reading and writing the drawing object.

#include <gtest/gtest.h>

#include "core/drawing/drawing_model.h"

using namespace trevanox;

namespace {

// Three layers (open, locked, hidden) with overlapping horizontal lines at y = 0.
struct LayeredDrawing {
    // The model holds the same shared pointers as the members below, so a test can change a layer
    // through the fixture and the model sees it at once.
    DrawingModel model;
    LayerPtr open, locked, hidden;
    ElementPtr bottom, on_locked, on_hidden, orphan;

    // The order of the add calls is the drawing order: the line on the open layer lies at the
    // bottom and the orphan on top. A hit test that ignored layer states would return the orphan.
    LayeredDrawing()
    {
        open = model.add_layer("Offen");
        locked = model.add_layer("Gesperrt");
        locked->locked = true;
        hidden = model.add_layer("Versteckt");
        hidden->visible = false;
        bottom = add(open->id);
        on_locked = add(locked->id);
        on_hidden = add(hidden->id);
        // No layer has this id. The model accepts the element all the same and keeps it.
        orphan = add("no-such-layer");
    }

    // All lines share the same geometry, so only drawing order and layer state can decide which of
    // them a test finds.
    ElementPtr add(const std::string& layer_id)
    {
        auto e = std::make_shared<LineElement>("", layer_id, 0, 0, 100, 0);
        model.add_element(e);
        return e;
    }
};

// Keeps the order, so comparing two results checks sequence as well as membership.
std::vector<std::string> ids(const std::vector<ElementPtr>& elements)
{
    std::vector<std::string> result;
    for (const ElementPtr& e : elements)
        result.push_back(e->id);
    return result;
}

}  // namespace

TEST(DrawingModel, DefaultLayers)
{
    const DrawingModel a = DrawingModel::create_default();
    ASSERT_EQ(a.layers.size(), 3u);
    const char* names[] = {"Fassade", "Öffnungen", "Gravuren"};
    const char* colors[] = {"#E6007E", "#0080FF", "#FF8000"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.layers[i]->name, names[i]);
        EXPECT_EQ(a.layers[i]->color, colors[i]);
        EXPECT_TRUE(a.layers[i]->visible);
        EXPECT_FALSE(a.layers[i]->locked);
    }
    EXPECT_TRUE(a.elements.empty());
    // Layer ids are created anew on each call; elements refer to layers by id, so two default
    // drawings must not share them.
    EXPECT_NE(DrawingModel::create_default().layers[0]->id, a.layers[0]->id);
    EXPECT_TRUE(DrawingModel().layers.empty());
}

TEST(DrawingModel, HitTestTakesTheTopmostElementOnAnOpenLayer)
{
    LayeredDrawing d;
    // Locked, hidden and orphaned elements lie above, yet the open one is found.
    EXPECT_EQ(d.model.hit_test(50, 2), d.bottom);
    // Added last, so it lies above the others and wins over the equally close bottom line.
    const ElementPtr top = d.add(d.open->id);
    EXPECT_EQ(d.model.hit_test(50, 2), top);
    // The point is 20 away from each line, outside the default tolerance but inside an explicit
    // one of 25.
    EXPECT_EQ(d.model.hit_test(50, 20), nullptr);
    EXPECT_EQ(d.model.hit_test(50, 20, 25.0), top);

    d.open->locked = true;  // the panel edits the shared record in place
    // With the open layer locked too, no line is left that may be picked, and the result is null.
    EXPECT_EQ(d.model.hit_test(50, 2), nullptr);
}

TEST(DrawingModel, VisibleElementsIncludeLockedButNotHiddenOrOrphaned)
{
    LayeredDrawing d;
    // Locked elements are still listed although hit_test passes over them; the two methods apply
    // different layer rules.
    EXPECT_EQ(ids(d.model.get_visible_elements()), ids({d.bottom, d.on_locked}));
    // Showing the layer brings back its line, but the orphan stays out because it has no layer
    // whose visibility could be asked.
    d.hidden->visible = true;
    EXPECT_EQ(ids(d.model.get_visible_elements()), ids({d.bottom, d.on_locked, d.on_hidden}));
}

TEST(DrawingModel, Lookups)
{
    LayeredDrawing d;
    // Shares the name but not the id. Lookup by name stops at the first layer, and elements are
    // gathered by id, so this one stays empty.
    const LayerPtr twin = d.model.add_layer("Offen", "#123456");
    EXPECT_EQ(d.model.get_layer(d.locked->id), d.locked);
    EXPECT_EQ(d.model.get_layer("x"), nullptr);
    EXPECT_EQ(d.model.get_layer_by_name("Offen"), d.open);  // the first of that name
    EXPECT_EQ(d.model.get_layer_by_name("offen"), nullptr);
    // Lookup by id pays no attention to layer state, so a hidden element is found.
    EXPECT_EQ(d.model.get_element(d.on_hidden->id), d.on_hidden);
    EXPECT_EQ(d.model.get_element("x"), nullptr);

    const ElementPtr second = d.add(d.open->id);
    EXPECT_EQ(ids(d.model.get_elements_for_layer(d.open->id)), ids({d.bottom, second}));
    EXPECT_TRUE(d.model.get_elements_for_layer(twin->id).empty());
}

TEST(DrawingModel, RemovingLayersAndElements)
{
    LayeredDrawing d;
    // A second line on the locked layer shows that removing a layer takes all of its elements with
    // it: 5 - 2 leaves 3.
    d.add(d.locked->id);
    d.model.remove_layer("unknown");
    EXPECT_EQ(d.model.layers.size(), 3u);
    EXPECT_EQ(d.model.elements.size(), 5u);

    d.model.remove_layer(d.locked->id);
    EXPECT_EQ(d.model.layers.size(), 2u);
    EXPECT_EQ(ids(d.model.elements), ids({d.bottom, d.on_hidden, d.orphan}));

    // The clone keeps the id of its source, so two elements now answer to the same id.
    auto duplicate = d.bottom->clone();
    d.model.add_element(duplicate);
    d.model.remove_element(d.bottom->id);  // every element with that identifier
    EXPECT_EQ(ids(d.model.elements), ids({d.on_hidden, d.orphan}));
    d.model.remove_element("unknown");
    EXPECT_EQ(d.model.elements.size(), 2u);

    // These calls also take the last layer away; the model itself does not insist on keeping one.
    d.model.remove_layer(d.open->id);
    d.model.remove_layer(d.hidden->id);
    EXPECT_TRUE(d.model.layers.empty());  // the last layer may go here
}

TEST(DrawingModel, JsonRoundTripKeepsOrderKindsAndOrphans)
{
    LayeredDrawing d;
    // The path and arc mix integers, fractions and segments of two and three entries, the details
    // a careless round trip would flatten.
    d.model.add_element(std::make_shared<PathElement>("", d.open->id, 1, 2,
                                                      std::vector<PathSegment>{{10, 2}, {10, 20.5, 0.5}}, false));
    d.model.add_element(std::make_shared<ArcElement>("", d.open->id, 5, 5, 2.5, 0, 360));
    const Json j = d.model.to_dict();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().key(), "layers");
    EXPECT_EQ(j["elements"].size(), 6u);

    // Goes through text rather than handing over the Json object, so number formatting and parsing
    // are covered too.
    const DrawingModel back = DrawingModel::from_dict(Json::parse(j.dump()));
    EXPECT_EQ(back.to_dict().dump(2), j.dump(2));
    ASSERT_NE(back.get_element(d.orphan->id), nullptr);  // kept though its layer is missing
    // Six elements less the hidden one and the orphan leave four.
    EXPECT_EQ(back.get_visible_elements().size(), 4u);
    // The path and the arc lie later on the open layer, but both are far from x = 50, so the
    // bottom line is found.
    EXPECT_EQ(back.hit_test(50, 0), back.elements[0]);
}

TEST(DrawingModel, ReadingDefaultsAndSkippedTypes)
{
    // Either list may be missing and is then read as empty.
    EXPECT_TRUE(DrawingModel::from_dict(Json::parse(R"({"layers": []})")).layers.empty());
    EXPECT_TRUE(DrawingModel::from_dict(Json::object()).elements.empty());

    // An element of unknown or absent type is skipped without an error, and its neighbours keep
    // their order. Reading and saving such a drawing therefore drops it.
    const DrawingModel m = DrawingModel::from_dict(Json::parse(R"({
        "layers": [{"id": "L", "name": "Fassade"}],
        "elements": [
            {"type": "line", "id": "first", "layer_id": "L", "x2": 10},
            {"type": "hatch", "id": "later-version"},
            {"id": "untyped"},
            {"type": "circle", "id": "second", "layer_id": "L", "radius": 3}
        ]})"));
    EXPECT_EQ(ids(m.elements), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(m.layers[0]->color, "#808080");
}

TEST(DrawingModel, MalformedDrawingsFailWithADescription)
{
    // The second field is a fragment that the error message must contain: the key at fault, and
    // for a bad list entry its zero-based index as well.
    const struct {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"([])", "Zeichnung"},
        {R"({"layers": {}})", "\"layers\""},
        {R"({"elements": "none"})", "\"elements\""},
        {R"({"layers": [5]})", "\"layers\"[0]"},
        {R"({"elements": [{"type": "line"}, 7]})", "\"elements\"[1]"},
        {R"({"elements": [{"type": "line", "x1": "12"}]})", "\"x1\""},
        {R"({"elements": [{"type": "polygon", "points": [[1, 2], [3]]}]})", "\"points\""},
        {R"({"layers": [{"locked": "nein"}]})", "\"locked\""},
    };
    for (const auto& c : cases) {
        // A case that does not throw is recorded and the loop goes on, so one run reports all
        // failing cases. Only FormatError counts as the expected failure.
        try {
            DrawingModel::from_dict(Json::parse(c.text));
            ADD_FAILURE() << "no failure for " << c.text;
        } catch (const FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
    }
}

TEST(DrawingModel, CloneSharesNothing)
{
    LayeredDrawing d;
    DrawingModel copy = d.model.clone();
    // Equal text means the copy keeps the ids too, so its elements still refer to its own layers.
    ASSERT_EQ(copy.to_dict().dump(), d.model.to_dict().dump());
    // One edit each to a layer record, an element and the layer list, since copying only the lists
    // of pointers would pass the last check and fail the first two.
    copy.layers[0]->name = "Anders";
    copy.elements[0]->translate(5, 5);
    copy.add_layer("Neu");
    EXPECT_EQ(d.open->name, "Offen");
    EXPECT_EQ(d.bottom->get_handles()[0].x, 0.0);
    EXPECT_EQ(d.model.layers.size(), 3u);
}
