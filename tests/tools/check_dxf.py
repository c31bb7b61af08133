#!/usr/bin/python3
"""Strict check of a DXF file with ezdxf, for the C++ tests.

Usage: check_dxf.py FILE

Reads FILE, audits it and prints one JSON object on stdout:
  {"ok": bool, "problems": [...], "version": ..., "insunits": ...,
   "layers": [{"name", "color"}], "entities": [...]}
"ok" is false when the file cannot be read or the audit finds errors or
repairs anything (a repair may drop entities). Each entity lists its type,
layer and colour and the values of its kind; arcs and bulged polyline
segments also give the point halfway along the arc, as ezdxf computes it, so
that a test can see to which side an arc bends.
Exit codes: 0 checked (see "ok"), 3 ezdxf is not installed.
"""

import json
import math
import sys

try:
    import ezdxf
    from ezdxf.math import Vec2, bulge_to_arc
except ImportError:
    print(json.dumps({"ok": False, "problems": ["ezdxf not installed"]}))
    sys.exit(3)


def xy(v):
    return [float(v[0]), float(v[1])]


def arc_midpoint(center, radius, start_rad, end_rad):
    span = (end_rad - start_rad) % (2 * math.pi)
    if span == 0.0:
        span = 2 * math.pi
    mid = start_rad + span / 2
    return [center[0] + radius * math.cos(mid), center[1] + radius * math.sin(mid)]


def describe(e):
    d = {"type": e.dxftype(), "layer": e.dxf.layer,
         "color": e.dxf.color if e.dxf.hasattr("color") else None}
    t = e.dxftype()
    if t == "LINE":
        d["start"] = xy(e.dxf.start)
        d["end"] = xy(e.dxf.end)
    elif t == "CIRCLE":
        d["center"] = xy(e.dxf.center)
        d["radius"] = e.dxf.radius
    elif t == "ARC":
        d["center"] = xy(e.dxf.center)
        d["radius"] = e.dxf.radius
        d["start_angle"] = e.dxf.start_angle
        d["end_angle"] = e.dxf.end_angle
        d["mid"] = arc_midpoint(d["center"], e.dxf.radius, math.radians(e.dxf.start_angle),
                                math.radians(e.dxf.end_angle))
    elif t == "LWPOLYLINE":
        points = [list(p) for p in e.get_points(format="xyseb")]
        d["closed"] = bool(e.closed)
        d["points"] = points
        apexes = []
        n = len(points)
        for i, p in enumerate(points):
            if p[4] == 0.0:
                continue
            if i + 1 < n:
                q = points[i + 1]
            elif e.closed:
                q = points[0]
            else:
                continue
            center, start, end, radius = bulge_to_arc(Vec2(p[0], p[1]), Vec2(q[0], q[1]), p[4])
            apexes.append({"vertex": i, "apex": arc_midpoint(center, radius, start, end)})
        d["apexes"] = apexes
    elif t == "TEXT":
        d["text"] = e.dxf.text
        d["height"] = e.dxf.height
        d["rotation"] = e.dxf.rotation
        d["halign"] = e.dxf.halign
        d["valign"] = e.dxf.valign
        d["insert"] = xy(e.dxf.insert)
        d["align_point"] = xy(e.dxf.align_point) if e.dxf.hasattr("align_point") else None
    elif t == "IMAGE":
        d["insert"] = xy(e.dxf.insert)
        d["u_pixel"] = xy(e.dxf.u_pixel)
        d["v_pixel"] = xy(e.dxf.v_pixel)
        d["image_size"] = xy(e.dxf.image_size)
        image_def = e.image_def
        d["filename"] = image_def.dxf.filename if image_def is not None else None
        d["def_size"] = xy(image_def.dxf.image_size) if image_def is not None else None
        reactor = e.doc.entitydb.get(e.dxf.image_def_reactor_handle) if e.dxf.hasattr(
            "image_def_reactor_handle") else None
        d["reactor_ok"] = reactor is not None and reactor.dxf.image_handle == e.dxf.handle
    return d


def main():
    path = sys.argv[1]
    result = {"ok": True, "problems": []}
    try:
        doc = ezdxf.readfile(path)
    except Exception as exc:  # a broken file is a finding, not a crash
        print(json.dumps({"ok": False, "problems": ["read: %s" % exc]}))
        return 0
    auditor = doc.audit()
    if auditor.has_errors or auditor.has_fixes:
        result["ok"] = False
        result["problems"] += ["error: %s" % err.message for err in auditor.errors]
        result["problems"] += ["fix: %s" % fix.message for fix in auditor.fixes]
    result["version"] = doc.dxfversion
    result["insunits"] = doc.header.get("$INSUNITS")
    # ezdxf adds "Defpoints" to every document it loads; leave it out.
    result["layers"] = [{"name": layer.dxf.name, "color": layer.dxf.color} for layer in doc.layers
                        if layer.dxf.name != "Defpoints"]
    result["entities"] = [describe(e) for e in doc.modelspace()]
    image_dict = doc.rootdict.get("ACAD_IMAGE_DICT")
    result["image_defs"] = len(image_dict) if image_dict is not None else 0
    print(json.dumps(result, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
