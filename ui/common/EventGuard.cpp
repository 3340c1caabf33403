/*
 * Sends exceptions caught by guarded() to one application-wide handler, or holds them back for an
 * action that wants to see them. handleException() stores the error in the innermost open
 * CaptureScope if that is still empty; otherwise it calls the handler, or logs when there is none
 * or it fails. propagateHandlerErrors() opens such a scope and rethrows the stored error once its
 * function has returned. The scope pointer and the handler are shared without a lock, so these
 * calls belong on one thread.
 */
#include "EventGuard.h"

#include "platform/db/DbError.h"

#include <QApplication>
#include <QDebug>
#include <QWidget>

namespace est03::ui {

namespace {
ExceptionHandler &handlerSlot()
{
    static ExceptionHandler handler;
    return handler;
}

// Innermost propagateHandlerErrors scope; errors are kept here while one is open.
struct CaptureScope
{
    std::exception_ptr error;
    CaptureScope *outer = nullptr;
};
CaptureScope *currentCapture = nullptr;
} // namespace

void propagateHandlerErrors(const std::function<void()> &fn)
{
    CaptureScope scope;
    scope.outer = currentCapture;
    currentCapture = &scope;
    try {
        fn();
    } catch (...) {
        // The scope dies with this call, so the pointer must go back before the exception leaves;
        // fn's own exception wins over a stored one.
        currentCapture = scope.outer;
        throw;
    }
    currentCapture = scope.outer;
    if (scope.error)
        std::rethrow_exception(scope.error);
}

void takeFocusAway(QWidget *window)
{
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (!focus)
        return;
    propagateHandlerErrors([focus] { focus->clearFocus(); });
}

void abortSilently()
{
    throw AbortError();
}

void setApplicationExceptionHandler(ExceptionHandler handler)
{
    handlerSlot() = std::move(handler);
}

const ExceptionHandler &applicationExceptionHandler()
{
    return handlerSlot();
}

QString exceptionMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const est03::db::DbError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido");
    }
}

void handleException(std::exception_ptr error)
{
    // A second error in the same scope is not stored: it goes on to the handler, or is dropped if
    // it is an AbortError.
    if (currentCapture) {
        if (!currentCapture->error) {
            currentCapture->error = error;
            return;
        }
    }
    try {
        std::rethrow_exception(error);
    } catch (const AbortError &) {
        return;
    } catch (...) {
    }
    const ExceptionHandler &handler = handlerSlot();
    if (handler) {
        try {
            handler(error);
            return;
        } catch (...) {
            // A failing handler must not take the event loop down with it.
            qCritical().noquote() << "exception handler failed:" << exceptionMessage(std::current_exception());
        }
    }
    qCritical().noquote() << "unhandled error:" << exceptionMessage(error);
}

} // namespace est03::ui
