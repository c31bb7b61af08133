// The drawing toolbar and the creation tools: clicks in the rectified view
// become lines, rectangles, polygons, circles, arcs and window shapes on the
// active layer, with a dashed preview following the mouse.

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QStatusBar>
#include <QToolButton>
#include <cmath>

#include "core/drawing/elements.h"
#include "core/drawing/presets.h"
#include "image_viewport.h"
#include "ui_text.h"
#include "main_window.h"

namespace trevanox {

namespace {

double angle_about(const Point& centre, const Point& p)
{
    // cy - y rather than -(y - cy): a point level with the centre gives 0.0, not -0.0.
    return std::atan2(centre.y - p.y, p.x - centre.x) * 180.0 / M_PI;
}

// Counter-clockwise sweep from `start` to `end` in (0, 360]; a sweep of 0 is a full circle.
Num sweep(double start, double end)
{
    const double span = std::fmod(std::fmod(end - start, 360.0) + 360.0, 360.0);
    return span == 0.0 ? Num(360) : Num(span);
}

}  // namespace

void MainWindow::_setup_drawing_toolbar()
{
    draw_toolbar = addToolBar(QStringLiteral("Zeichnen"));
    draw_toolbar->setIconSize(QSize(20, 20));
    draw_action_group = new QActionGroup(this);
    draw_action_group->setExclusive(true);

    const auto add_tool = [this](const QString& text, const QString& key, const QString& tip) {
        QAction* action = draw_toolbar->addAction(text);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(key));
        action->setToolTip(tip);
        draw_action_group->addAction(action);
        return action;
    };
    act_select = add_tool(QStringLiteral("Auswahl"), QStringLiteral("V"), QStringLiteral("Auswahl (V)"));
    act_draw_line = add_tool(QStringLiteral("Linie"), QStringLiteral("L"), QStringLiteral("Linie zeichnen (L)"));
    act_draw_rect = add_tool(QStringLiteral("Rechteck"), QStringLiteral("T"), QStringLiteral("Rechteck zeichnen (T)"));
    act_draw_polygon = add_tool(QStringLiteral("Polygon"), QStringLiteral("P"), QStringLiteral("Polygon zeichnen (P)"));
    act_draw_circle = add_tool(QStringLiteral("Kreis"), QStringLiteral("O"), QStringLiteral("Kreis zeichnen (O)"));
    act_draw_arc = add_tool(QStringLiteral("Bogen"), QStringLiteral("B"), QStringLiteral("Bogen zeichnen (B)"));
    connect(act_select, &QAction::triggered, this, [this] { _set_draw_mode(MODE_SELECT); });
    connect(act_draw_line, &QAction::triggered, this, [this] { _set_draw_mode(MODE_DRAW_LINE); });
    connect(act_draw_rect, &QAction::triggered, this, [this] { _set_draw_mode(MODE_DRAW_RECT); });
    connect(act_draw_polygon, &QAction::triggered, this, &MainWindow::_on_polygon_action);
    connect(act_draw_circle, &QAction::triggered, this, [this] { _set_draw_mode(MODE_DRAW_CIRCLE); });
    connect(act_draw_arc, &QAction::triggered, this, [this] { _set_draw_mode(MODE_DRAW_ARC); });

    preset_tool_btn = new QToolButton(draw_toolbar);
    preset_tool_btn->setText(QStringLiteral("Form ▾"));
    preset_tool_btn->setToolTip(QStringLiteral("Architektonische Formen (Presets)"));
    preset_tool_btn->setPopupMode(QToolButton::InstantPopup);
    auto* preset_menu = new QMenu(preset_tool_btn);
    for (std::size_t i = 0; i < PRESETS.size(); ++i) {
        QAction* entry = preset_menu->addAction(QString::fromUtf8(PRESETS[i].name));
        entry->setData(static_cast<int>(i));
        connect(entry, &QAction::triggered, this, &MainWindow::_on_preset_selected);
    }
    preset_tool_btn->setMenu(preset_menu);
    draw_toolbar->addWidget(preset_tool_btn);

    _update_drawing_toolbar_state();
}

void MainWindow::_update_drawing_toolbar_state()
{
    const bool enabled = project && project->has_active_image();
    draw_toolbar->setEnabled(enabled);
    if (!enabled) {
        _uncheck_drawing_tool();
        return;
    }
    if (mode != MODE_IDLE)
        return;
    if (draw_action_group->checkedAction() || _suspended_tool) {
        _set_mode(MODE_IDLE);  // the pressed tool's mode, status text kept
    } else {
        act_select->setChecked(true);
        _set_draw_mode(MODE_SELECT);
    }
}

void MainWindow::_set_draw_mode(const QString& draw_mode)
{
    if (!project || !project->has_active_image())
        return;
    static const std::pair<const char*, const char*> texts[] = {
        {MODE_SELECT, "AUSWAHL: Klicke auf ein Element zum Selektieren."},
        {MODE_DRAW_LINE, "LINIE: Klicke Start- und Endpunkt."},
        {MODE_DRAW_RECT, "RECHTECK: Klicke zwei gegenüberliegende Ecken."},
        {MODE_DRAW_POLYGON, "POLYGON: Klicke Eckpunkte. Doppelklick/Enter zum Schließen."},
        {MODE_DRAW_CIRCLE, "KREIS: Klicke Mittelpunkt, dann Punkt auf der Kreislinie."},
        {MODE_DRAW_ARC, "BOGEN: Klicke Mittelpunkt, Startpunkt, Endpunkt."},
    };
    QString message;
    for (const auto& [id, text] : texts)
        if (draw_mode == QLatin1String(id))
            message = QString::fromUtf8(text);
    _set_mode(draw_mode, message);
}

std::string MainWindow::_get_active_layer_id() const
{
    return _active_layer_id();
}

bool MainWindow::_commit_element(const std::shared_ptr<DrawingElement>& element, const QString& completion)
{
    project->drawing.add_element(element);
    project->is_modified = true;
    _temp_points.clear();
    rectified_viewport->set_rubber_band(std::nullopt);
    if (mode == MODE_DRAW_POLYGON)
        _update_polygon_button_text();
    document->record_element_added(QStringLiteral("Element zeichnen"), *element);  // the views follow
    _show_status(completion);
    return true;
}

namespace {

// Drops the clicks of a refused element together with their preview, which
// would otherwise stay on screen until the next mouse move.
void refuse_element(MainWindow& window, const QString& reason)
{
    window._temp_points.clear();
    window.rectified_viewport->set_rubber_band(std::nullopt);
    window.statusBar()->showMessage(reason);
}

// The layer for a new element, or empty after telling the user why there is none.
std::string layer_for_new_element(MainWindow& window)
{
    if (const auto refusal = window._active_layer_refusal()) {
        refuse_element(window, *refusal);
        return {};
    }
    return window._get_active_layer_id();
}

}  // namespace

std::optional<QString> MainWindow::_active_layer_refusal() const
{
    const std::string id = _get_active_layer_id();
    const LayerPtr layer = id.empty() || !project ? nullptr : project->drawing.get_layer(id);
    if (!layer)
        return QStringLiteral("Kein aktiver Layer!");
    // An element on a layer that is not shown would be created unseen, and a
    // locked layer is closed to changes.
    const QString name = QString::fromStdString(layer->name);
    if (!layer->visible)
        return QStringLiteral("Ebene „%1“ ist ausgeblendet – erst einblenden (Auge) oder eine andere Ebene wählen.")
            .arg(name);
    if (layer->locked)
        return QStringLiteral("Ebene „%1“ ist gesperrt – erst entsperren oder eine andere Ebene wählen.").arg(name);
    return std::nullopt;
}

bool MainWindow::_drawing_click_allowed()
{
    if (const auto refusal = _active_layer_refusal()) {
        refuse_element(*this, *refusal);
        _update_polygon_button_text();
        return false;
    }
    return true;
}

void MainWindow::_handle_two_point_draw_click(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    if (_temp_points.size() == 1) {
        _show_status(QStringLiteral("Startpunkt gesetzt. Klicke Endpunkt."));
        return;
    }
    const std::string layer = layer_for_new_element(*this);
    if (layer.empty())
        return;
    const Point a = _temp_points[0];
    const Point b = _temp_points[1];
    std::shared_ptr<DrawingElement> element;
    if (mode == MODE_DRAW_LINE) {
        auto line = std::make_shared<LineElement>();
        line->x1 = a.x, line->y1 = a.y, line->x2 = b.x, line->y2 = b.y;
        element = line;
    } else {
        auto rect = std::make_shared<RectangleElement>();
        rect->x1 = a.x, rect->y1 = a.y, rect->x2 = b.x, rect->y2 = b.y;
        element = rect;
    }
    element->layer_id = layer;
    _commit_element(element, QStringLiteral("%1 erstellt. Klicke für nächstes Element.")
                                  .arg(element_type_text(element->element_type())));
}

void MainWindow::_handle_polygon_click(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    _show_status(QStringLiteral("Polygon: %1 Punkte. Enter/Doppelklick/Button zum Schließen (min. 3).")
                     .arg(_temp_points.size()));
    _update_polygon_button_text();
    _update_rubber_band(x, y);
}

void MainWindow::_finish_polygon()
{
    if (_temp_points.size() < 3) {
        _show_status(QStringLiteral("Polygon braucht mindestens 3 Punkte."));
        return;
    }
    const std::string layer = layer_for_new_element(*this);
    if (layer.empty()) {
        _update_polygon_button_text();
        return;
    }
    auto polygon = std::make_shared<PolygonElement>();
    polygon->layer_id = layer;
    polygon->points = _temp_points;
    _commit_element(polygon, QStringLiteral("Polygon erstellt. Klicke für nächstes Element."));
}

void MainWindow::_on_polygon_action()
{
    if (mode == MODE_DRAW_POLYGON && _temp_points.size() >= 3)
        _finish_polygon();
    else
        _set_draw_mode(MODE_DRAW_POLYGON);
}

void MainWindow::_update_polygon_button_text()
{
    if (!act_draw_polygon)
        return;
    if (mode == MODE_DRAW_POLYGON && _temp_points.size() >= 3)
        act_draw_polygon->setText(QStringLiteral("Schließen (%1)").arg(_temp_points.size()));
    else
        act_draw_polygon->setText(QStringLiteral("Polygon"));
}

void MainWindow::_handle_circle_click(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    if (_temp_points.size() == 1) {
        _show_status(QStringLiteral("Mittelpunkt gesetzt. Klicke Punkt auf der Kreislinie."));
        return;
    }
    const std::string layer = layer_for_new_element(*this);
    if (layer.empty())
        return;
    auto circle = std::make_shared<CircleElement>();
    circle->layer_id = layer;
    circle->cx = _temp_points[0].x;
    circle->cy = _temp_points[0].y;
    circle->radius = distance(_temp_points[0], _temp_points[1]);
    _commit_element(circle, QStringLiteral("Kreis erstellt. Klicke für nächstes Element."));
}

void MainWindow::_handle_arc_click(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    if (_temp_points.size() == 1) {
        _show_status(QStringLiteral("Mittelpunkt gesetzt. Klicke Startpunkt des Bogens."));
        return;
    }
    if (_temp_points.size() == 2) {
        _show_status(QStringLiteral("Startpunkt gesetzt. Klicke Endpunkt des Bogens."));
        return;
    }
    const std::string layer = layer_for_new_element(*this);
    if (layer.empty())
        return;
    const Point& c = _temp_points[0];
    auto arc = std::make_shared<ArcElement>();
    arc->layer_id = layer;
    arc->cx = c.x;
    arc->cy = c.y;
    arc->radius = distance(c, _temp_points[1]);
    const double start = angle_about(c, _temp_points[1]);
    arc->start_angle = start;
    arc->span_angle = sweep(start, angle_about(c, _temp_points[2]));
    _commit_element(arc, QStringLiteral("Bogen erstellt. Klicke für nächstes Element."));
}

void MainWindow::_handle_path_preset_click(int x, int y)
{
    _temp_points.push_back(Point{x, y});
    if (_temp_points.size() == 1) {
        _show_status(QStringLiteral("Erste Ecke gesetzt. Klicke die gegenüberliegende Ecke."));
        return;
    }
    const std::string layer = layer_for_new_element(*this);
    if (layer.empty())
        return;
    if (!_active_preset) {
        refuse_element(*this, QStringLiteral("Kein Preset gewählt!"));
        return;
    }
    const Point& a = _temp_points[0];
    const Point& b = _temp_points[1];
    const Num x1 = a.x <= b.x ? a.x : b.x, x2 = a.x <= b.x ? b.x : a.x;
    const Num y1 = a.y <= b.y ? a.y : b.y, y2 = a.y <= b.y ? b.y : a.y;
    _commit_element(_active_preset(layer, x1, y1, x2, y2),
                    QStringLiteral("Form erstellt. Klicke für nächste Form oder wähle anderes Werkzeug."));
}

void MainWindow::_on_preset_selected()
{
    const auto* entry = qobject_cast<QAction*>(sender());
    if (!entry)
        return;
    const int index = entry->data().toInt();
    if (index < 0 || index >= static_cast<int>(PRESETS.size()))
        return;
    _active_preset = PRESETS[index].function;
    _uncheck_drawing_tool();
    _set_mode(MODE_DRAW_PATH_PRESET,
              QStringLiteral("FORM: %1 – Klicke oben-links, dann unten-rechts.").arg(entry->text()));
}

void MainWindow::_update_rubber_band(int mx, int my)
{
    if (_temp_points.empty()) {
        rectified_viewport->set_rubber_band(std::nullopt);
        return;
    }
    RubberBand band;
    band.color = QColor(255, 255, 0);
    const std::string layer_id = _get_active_layer_id();
    if (!layer_id.empty() && project)
        if (const LayerPtr layer = project->drawing.get_layer(layer_id))
            band.color = QColor(QString::fromStdString(layer->color));

    const Point& p1 = _temp_points[0];
    const Point mouse{mx, my};
    const std::size_t n = _temp_points.size();
    if ((mode == MODE_DRAW_LINE || mode == MODE_DRAW_RECT || mode == MODE_DRAW_PATH_PRESET) && n == 1) {
        band.type = mode == MODE_DRAW_LINE ? RubberBand::Type::Line : RubberBand::Type::Rect;
        band.x1 = p1.x, band.y1 = p1.y, band.x2 = mx, band.y2 = my;
    } else if (mode == MODE_DRAW_POLYGON) {
        band.type = RubberBand::Type::Polygon;
        for (const Point& p : _temp_points)
            band.points.emplace_back(p.x, p.y);
        band.x_mouse = mx, band.y_mouse = my;
    } else if ((mode == MODE_DRAW_CIRCLE || mode == MODE_DRAW_ARC) && n == 1) {
        band.type = RubberBand::Type::Circle;
        band.cx = p1.x, band.cy = p1.y, band.radius = distance(p1, mouse);
    } else if (mode == MODE_DRAW_ARC && n == 2) {
        band.type = RubberBand::Type::Arc;
        band.cx = p1.x, band.cy = p1.y, band.radius = distance(p1, _temp_points[1]);
        band.start_angle = angle_about(p1, _temp_points[1]);
        band.span_angle = sweep(band.start_angle, angle_about(p1, mouse));
    } else {
        rectified_viewport->set_rubber_band(std::nullopt);
        return;
    }
    rectified_viewport->set_rubber_band(band);
}

}  // namespace trevanox
