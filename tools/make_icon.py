#!/usr/bin/env python3
"""Draws icons/icon.png: a facade seen in perspective (a trapezoid with
windows) turning into an upright rectangle. Run once; the PNG is committed."""
import cv2
import numpy as np

S = 256
SS = 4  # supersampling for smooth edges
img = np.zeros((S * SS, S * SS, 4), np.uint8)


def P(x, y):
    return (int(round(x * SS)), int(round(y * SS)))


def poly(points, color, thickness=None):
    pts = np.array([P(x, y) for x, y in points], np.int32)
    if thickness is None:
        cv2.fillPoly(img, [pts], color, cv2.LINE_AA)
    else:
        cv2.polylines(img, [pts], True, color, thickness * SS, cv2.LINE_AA)


# rounded dark tile
r = 40
tile = (43, 43, 43, 255)
cv2.rectangle(img, P(r, 8), P(S - r, S - 8), tile, -1)
cv2.rectangle(img, P(8, r), P(S - 8, S - r), tile, -1)
for cx, cy in [(r, r), (S - r, r), (r, S - r), (S - r, S - r)]:
    cv2.circle(img, P(cx, cy), (r - 8) * SS, tile, -1, cv2.LINE_AA)

# left: facade in perspective (BGR colours)
trap = [(28, 70), (104, 92), (104, 170), (28, 196)]
poly(trap, (90, 140, 200, 255))
poly(trap, (40, 200, 255, 255), 3)
for row in range(2):
    for col in range(2):
        x0 = 40 + col * 32
        shrink = (x0 - 28) / 76.0
        top = 70 + 22 * shrink + 18 + row * 42
        bot = top + 26 - 8 * shrink
        poly([(x0, top), (x0 + 18, top + 5), (x0 + 18, bot - 2), (x0, bot)], (60, 60, 60, 255))

# arrow
cv2.arrowedLine(img, P(114, 132), P(146, 132), (230, 230, 230, 255), 6 * SS, cv2.LINE_AA, 0, 0.45)

# right: the same facade rectified
rect = [(156, 76), (230, 76), (230, 188), (156, 188)]
poly(rect, (90, 140, 200, 255))
poly(rect, (80, 220, 80, 255), 3)
for row in range(2):
    for col in range(2):
        x0 = 168 + col * 32
        y0 = 92 + row * 48
        poly([(x0, y0), (x0 + 20, y0), (x0 + 20, y0 + 30), (x0, y0 + 30)], (60, 60, 60, 255))

# corner markers on the trapezoid, as the user clicks them
for (x, y), c in zip(trap, [(0, 255, 0), (0, 255, 255), (255, 0, 0), (255, 0, 255)]):
    cv2.circle(img, P(x, y), 7 * SS, (255, 255, 255, 255), -1, cv2.LINE_AA)
    cv2.circle(img, P(x, y), 5 * SS, c + (255,), -1, cv2.LINE_AA)

small = cv2.resize(img, (S, S), interpolation=cv2.INTER_AREA)
cv2.imwrite("icons/icon.png", small)
