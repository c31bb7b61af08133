// Long work (decoding, warping, encoding) runs on a pool thread while the
// window keeps painting: a busy cursor, the status text at once and a moving
// bar say that it works. The caller waits in a local event loop that leaves
// user input for later, so a click or key pressed meanwhile is handled only
// after the result has been applied, never in between.

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressBar>
#include <QPromise>
#include <QStatusBar>
#include <QThreadPool>
#include <exception>

#include "main_window.h"

namespace trevanox {

bool MainWindow::_refuse_while_busy()
{
    if (!is_busy())
        return false;
    _show_status(tr("Bitte warten – %1").arg(_busy_text));
    return true;
}

void MainWindow::_run_busy(const QString& text, const std::function<void()>& work)
{
    if (is_busy()) {
        // Only reached from within the wait (a timer, a queued call): the
        // work in progress is not interleaved with a second one's result.
        work();
        return;
    }
    _busy_text = text;
    const QString status_before = statusBar()->currentMessage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _show_status(text);
    if (!busy_bar_) {
        busy_bar_ = new QProgressBar(this);
        busy_bar_->setRange(0, 0);  // no known end: a moving bar
        busy_bar_->setMaximumWidth(160);
        busy_bar_->setTextVisible(false);
        statusBar()->addPermanentWidget(busy_bar_);
    }
    busy_bar_->show();
    emit work_started(text);

    std::exception_ptr error;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, &work, &error] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        promise->finish();
    });

    QEventLoop loop;
    QFutureWatcher<void> watcher;
    connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // Work that ended before the watcher listened still ends the wait; the
    // check comes after everything already queued, so the loop always turns once.
    QMetaObject::invokeMethod(
        &loop, [&] {
            if (future.isFinished())
                loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    future.waitForFinished();

    busy_bar_->hide();
    // The text said the work was running; the caller's result replaces it,
    // and where none follows (a failure shown in a box) the earlier text returns.
    if (statusBar()->currentMessage() == text)
        _show_status(status_before);
    QApplication::restoreOverrideCursor();
    _busy_text.clear();
    emit work_finished();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace trevanox
