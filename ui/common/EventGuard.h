#pragma once

#include <QString>

class QWidget;

#include <exception>
#include <functional>
#include <utility>

namespace est03::ui {

// The silent stop: ends an action after the user has been told why. The guard discards it.
class AbortError : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abortSilently();

// The application's exception handler (installed by DBSync). Without one, the error is
// written to the log so that nothing is lost silently.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void setApplicationExceptionHandler(ExceptionHandler handler);
const ExceptionHandler &applicationExceptionHandler();

// Passes an escaped exception to the application's handler; AbortError is discarded.
void handleException(std::exception_ptr error);

// Runs an event handler so that nothing it throws reaches Qt's event loop.
template<typename F>
void guarded(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        handleException(std::current_exception());
    }
}

// Runs fn so that the first error raised by a guarded handler while fn runs (the abort
// included) leaves this call instead of going to the application's handler. This is how
// an action learns that the exit handler of the field it took the focus from failed.
void propagateHandlerErrors(const std::function<void()> &fn);

// Takes the focus away from the window's focused control, so that its exit handler runs
// now; an error there leaves this call. No control of the window has the focus afterwards.
void takeFocusAway(QWidget *window);

// Text of an exception for messages and logs (DbError message, std::exception what()).
QString exceptionMessage(std::exception_ptr error);

} // namespace est03::ui
