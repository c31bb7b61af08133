// Long work (decoding, warping, encoding) runs on a pool thread while the
// window keeps painting: a busy cursor, the status text at once and a moving
// bar say that it works. The caller waits in a local event loop. Meanwhile
// the window takes no other input: clicks, keys and shortcuts are dropped,
// so nothing changes the project under the work; only "Abbrechen" beside the
// bar and Escape reach it, and they ask work that can stop to stop.

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QShortcutEvent>
#include <QStatusBar>
#include <QThreadPool>
#include <exception>
#include <utility>

#include "main_window.h"
#include "work_pool.h"

namespace trevanox {

// Installed on the application while work runs: user input goes nowhere but
// to the cancel button, and Escape cancels.
class BusyInputGuard : public QObject {
public:
    explicit BusyInputGuard(MainWindow& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken as a key press: no shortcut fires, the press comes here.
            event->accept();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                window_.cancel_work();
            return true;
        case QEvent::Shortcut:
            if (static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape))
                window_.cancel_work();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            // The top-level window passes the event on to its widgets; there
            // it stops, but for the cancel button.
            return watched->isWidgetType() && watched != window_.cancel_button();
        default:
            return false;
        }
    }

private:
    MainWindow& window_;
};

bool MainWindow::_refuse_while_busy()
{
    if (!is_busy())
        return false;
    _show_status(tr("Bitte warten – %1").arg(_busy_text));
    return true;
}

bool MainWindow::cancel_requested() const
{
    return _cancel_flag && _cancel_flag->load();
}

CancelCheck MainWindow::cancel_check() const
{
    if (!_cancel_flag)
        return {};
    return [flag = _cancel_flag] { return flag->load(); };
}

void MainWindow::cancel_work()
{
    if (!is_busy() || _busy_stop == Stop::Never || !_cancel_flag || _cancel_flag->exchange(true))
        return;
    cancel_button_->setEnabled(false);
    _show_status(tr("Breche ab – %1").arg(_busy_text));
}

void MainWindow::_ensure_busy_widgets()
{
    if (busy_bar_)
        return;
    busy_bar_ = new QProgressBar(this);
    busy_bar_->setRange(0, 0);  // no known end: a moving bar
    busy_bar_->setMaximumWidth(160);
    busy_bar_->setTextVisible(false);
    busy_bar_->hide();
    statusBar()->addPermanentWidget(busy_bar_);
    cancel_button_ = new QPushButton(tr("Abbrechen"), this);
    cancel_button_->setToolTip(tr("Die laufende Arbeit abbrechen (Esc)"));
    cancel_button_->setFocusPolicy(Qt::NoFocus);
    cancel_button_->hide();
    connect(cancel_button_, &QPushButton::clicked, this, &MainWindow::cancel_work);
    statusBar()->addPermanentWidget(cancel_button_);
    input_guard_ = new BusyInputGuard(*this);
}

void MainWindow::_run_busy(const QString& text, const std::function<void()>& work, Stop stop)
{
    if (is_busy()) {
        // Only reached from within the wait (a timer, a queued call): the
        // work in progress is not interleaved with a second one's result.
        work();
        return;
    }
    _ensure_busy_widgets();
    _busy_text = text;
    _busy_stop = stop;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    _cancel_flag = flag;
    const QString status_before = statusBar()->currentMessage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _show_status(text);
    busy_bar_->show();
    cancel_button_->setEnabled(true);
    cancel_button_->setVisible(stop != Stop::Never);
    qApp->installEventFilter(input_guard_);
    emit work_started(text);

    std::exception_ptr error;
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    const std::function<void()> hook = before_work_hook;
    work_pool().start([promise, &work, &error, &hook] {
        try {
            if (hook)
                hook();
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
    loop.exec();
    future.waitForFinished();

    qApp->removeEventFilter(input_guard_);
    busy_bar_->hide();
    cancel_button_->hide();
    const bool cancelled = flag->load();
    _cancel_flag.reset();
    // Work asked to stop that stopped, or whose result is dropped: the
    // caller keeps everything as it was.
    bool stopped = false;
    if (cancelled && error) {
        try {
            std::rethrow_exception(error);
        } catch (const Cancelled&) {
            stopped = true;
        } catch (...) {
        }
    }
    if (cancelled && stop == Stop::DropResult)
        stopped = true;
    // The text said the work was running; the caller's result replaces it,
    // and where none follows (a failure shown in a box) the earlier text returns.
    const QString current = statusBar()->currentMessage();
    if (stopped)
        _show_status(tr("Abgebrochen: %1").arg(text));
    else if (current == text || current == tr("Breche ab – %1").arg(text))
        _show_status(status_before);
    QApplication::restoreOverrideCursor();
    _busy_text.clear();
    _busy_stop = Stop::Never;
    emit work_finished();
    // A recovery copy due meanwhile follows once the caller has applied the result.
    if (std::exchange(_recovery_deferred, false))
        QMetaObject::invokeMethod(this, &MainWindow::_update_recovery, Qt::QueuedConnection);
    if (stopped)
        throw Cancelled{};
    if (error)
        std::rethrow_exception(error);
}

void MainWindow::_with_busy_indicator(bool large, const std::function<void()>& work)
{
    if (!large || is_busy()) {
        work();
        return;
    }
    // The work runs here, on the GUI thread: cursor and bar are shown (and
    // painted) before it and go after it.
    _ensure_busy_widgets();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_bar_->show();
    statusBar()->repaint();
    try {
        work();
    } catch (...) {
        busy_bar_->hide();
        QApplication::restoreOverrideCursor();
        throw;
    }
    busy_bar_->hide();
    QApplication::restoreOverrideCursor();
}

}  // namespace trevanox
