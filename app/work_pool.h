#pragma once
// The threads the window's long work runs on: opening, rectifying, saving
// and the views' reduced copies. They are kept apart from Qt's global pool,
// which the raster engine uses to paint large images in stripes: work of
// several seconds there would make every repaint wait until it ends.

class QThreadPool;

namespace trevanox {

QThreadPool& work_pool();

}  // namespace trevanox
