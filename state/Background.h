#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ovl {

namespace detail {

template <class Result> struct Outcome {
    std::optional<Result> value;
    std::exception_ptr error;
};
template <> struct Outcome<void> {
    std::exception_ptr error;
};

template <class Result> QCoro::Task<Result> awaitOutcome(QFuture<Outcome<Result>> future)
{
    Outcome<Result> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.value);
}

} // namespace detail

// Runs blocking `work` on the thread pool and resumes the awaiting task on its own
// thread with the result, or with the very exception the work threw (the pool itself
// would hand back only a wrapped one). The work must touch no application state.
//
// Await it from a variable (`auto work = inBackground(…); co_await std::move(work);`):
// GCC 12 destroys a temporary with captures twice when it stands in a co_await
// statement. Not a coroutine itself: the work is moved straight into the pool, never kept in a
// coroutine frame.
template <class Work> QCoro::Task<std::invoke_result_t<Work>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work>;
    QFuture<detail::Outcome<Result>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                return detail::Outcome<Result>{};
            } else {
                return detail::Outcome<Result>{work(), nullptr};
            }
        } catch (...) {
            detail::Outcome<Result> failed;
            failed.error = std::current_exception();
            return failed;
        }
    });
    return detail::awaitOutcome<Result>(std::move(future));
}

namespace detail {

template <class Result, class Done>
QCoro::Task<> deliver(QPointer<QObject> receiver, QCoro::Task<Result> work, Done done)
{
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await std::move(work);
            if (receiver)
                done();
        } else {
            Result result = co_await std::move(work);
            if (receiver)
                done(std::move(result));
        }
    } catch (const std::exception& error) {
        qWarning("Ombrivel: work in the background failed: %s", error.what());
    }
}

} // namespace detail

// The same for code that is no coroutine: `done` gets the result on the calling thread,
// unless `receiver` is gone by then. Work that throws is logged and `done` not called.
template <class Work, class Done> void inBackground(QObject* receiver, Work work, Done done)
{
    detail::deliver(QPointer<QObject>(receiver), inBackground(std::move(work)), std::move(done));
}

} // namespace ovl
