#pragma once

#include <QGuiApplication>

#include <utility>

// The wait cursor over the whole application while a long task runs on the GUI
// thread (a simplification, a load, a save, an export): a large model keeps the
// window still for seconds. Restored when the guard goes, on every path, so a box
// that reports the outcome never opens under it.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Runs the task under the wait cursor and returns its result.
template <class Task>
auto whileBusy(Task&& task)
{
    BusyCursor busy;
    return std::forward<Task>(task)();
}
