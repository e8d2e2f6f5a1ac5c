#pragma once

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace ovl::test {

// Runs the task on and keeps its result where the test can wait for it.
template <class T> QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await std::move(task);
}

template <class T> std::shared_ptr<std::optional<T>> started(QCoro::Task<T> task)
{
    auto out = std::make_shared<std::optional<T>>();
    keepResult(std::move(task), out);
    return out;
}

} // namespace ovl::test
