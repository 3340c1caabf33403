#pragma once

#include <QString>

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
    } catch (const AbortError &) {
    } catch (...) {
        handleException(std::current_exception());
    }
}

// Text of an exception for messages and logs (DbError message, std::exception what()).
QString exceptionMessage(std::exception_ptr error);

} // namespace est03::ui
