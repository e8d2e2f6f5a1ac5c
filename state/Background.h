#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ovl {

// Runs blocking `work` on the thread pool and resumes the awaiting task on its own
// thread with the result, or with the very exception the work threw (the pool itself
// would hand back only a wrapped one). The work must touch no application state.
template <class Work> auto inBackground(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    if constexpr (std::is_void_v<Result>) {
        std::exception_ptr error = co_await QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                work();
                return std::exception_ptr();
            } catch (...) {
                return std::current_exception();
            }
        });
        if (error)
            std::rethrow_exception(error);
    } else {
        struct Outcome {
            std::optional<Result> value;
            std::exception_ptr error;
        };
        Outcome outcome = co_await QtConcurrent::run([work = std::move(work)]() mutable {
            try {
                return Outcome{work(), nullptr};
            } catch (...) {
                return Outcome{std::nullopt, std::current_exception()};
            }
        });
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        co_return std::move(*outcome.value);
    }
}

} // namespace ovl
