#include "work_pool.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace trevanox {

QThreadPool& work_pool()
{
    // One thread per core; a view's reduced copies run beside the work.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;  // lives as long as the program, like the global pool
        p->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

}  // namespace trevanox
